#pragma once
// PngLibrary: the libpng functions the tool writes PNG files with, loaded the first time one is
// written, so a job that makes no image (ls, get, call, stream...) loads no image library.

#include <png.h>

#include <QString>

struct PngLibrary {
    decltype(&::png_create_write_struct) create_write_struct;
    decltype(&::png_create_info_struct) create_info_struct;
    decltype(&::png_destroy_write_struct) destroy_write_struct;
    decltype(&::png_set_write_fn) set_write_fn;
    decltype(&::png_get_io_ptr) get_io_ptr;
    decltype(&::png_get_error_ptr) get_error_ptr;
    decltype(&::png_set_longjmp_fn) set_longjmp_fn; // behind png_jmpbuf()
    decltype(&::png_longjmp) longjmp;
    decltype(&::png_set_compression_level) set_compression_level;
    decltype(&::png_set_IHDR) set_IHDR;
    decltype(&::png_write_info) write_info;
    decltype(&::png_write_row) write_row;
    decltype(&::png_write_end) write_end;
};

// The library, loaded on the first call and kept; nullptr when it cannot be loaded, with the
// loader's reason in *error.
const PngLibrary *pngLibrary(QString *error);
