#include "pnglibrary.h"

#include "loadedfunctions.h"

namespace {
#define TRAKEYE_TEXT(number) #number
#define TRAKEYE_NUMBER_TEXT(number) TRAKEYE_TEXT(number)

// By the soname of the headers the tool was built with ("libpng16.so.16").
LoadedFunctions<PngLibrary> load()
{
    LoadedFunctions<PngLibrary> loaded;
    void *library = loaded.open("libpng" TRAKEYE_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." TRAKEYE_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM));
    if (!library)
        return loaded;
    auto take = [&](auto &function, const char *name) { loaded.take(function, library, "libpng", name); };
    PngLibrary &f = loaded.functions;
    take(f.create_write_struct, "png_create_write_struct");
    take(f.create_info_struct, "png_create_info_struct");
    take(f.destroy_write_struct, "png_destroy_write_struct");
    take(f.set_write_fn, "png_set_write_fn");
    take(f.get_io_ptr, "png_get_io_ptr");
    take(f.get_error_ptr, "png_get_error_ptr");
    take(f.set_longjmp_fn, "png_set_longjmp_fn");
    take(f.longjmp, "png_longjmp");
    take(f.set_compression_level, "png_set_compression_level");
    take(f.set_IHDR, "png_set_IHDR");
    take(f.write_info, "png_write_info");
    take(f.write_row, "png_write_row");
    take(f.write_end, "png_write_end");
    return loaded;
}
} // namespace

const PngLibrary *pngLibrary(QString *error)
{
    static const LoadedFunctions<PngLibrary> loaded = load();
    return loaded.usable(error);
}
