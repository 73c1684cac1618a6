#include "pnglibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace {
struct Loaded {
    PngLibrary functions{};
    bool complete = false;
    QString error;
};

#define TRAKEYE_TEXT(number) #number
#define TRAKEYE_NUMBER_TEXT(number) TRAKEYE_TEXT(number)

// By the soname of the headers the tool was built with ("libpng16.so.16").
Loaded load()
{
    Loaded loaded;
    void *library = dlopen("libpng" TRAKEYE_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." TRAKEYE_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM),
                           RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.error = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    bool found = true;
    auto resolve = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function) {
            found = false;
            loaded.error = QStringLiteral("libpng has no %1").arg(QLatin1String(name));
        }
    };
    PngLibrary &f = loaded.functions;
    resolve(f.create_write_struct, "png_create_write_struct");
    resolve(f.create_info_struct, "png_create_info_struct");
    resolve(f.destroy_write_struct, "png_destroy_write_struct");
    resolve(f.set_write_fn, "png_set_write_fn");
    resolve(f.get_io_ptr, "png_get_io_ptr");
    resolve(f.get_error_ptr, "png_get_error_ptr");
    resolve(f.set_longjmp_fn, "png_set_longjmp_fn");
    resolve(f.longjmp, "png_longjmp");
    resolve(f.set_compression_level, "png_set_compression_level");
    resolve(f.set_IHDR, "png_set_IHDR");
    resolve(f.write_info, "png_write_info");
    resolve(f.write_row, "png_write_row");
    resolve(f.write_end, "png_write_end");
    loaded.complete = found;
    return loaded; // the library stays loaded for the rest of the process
}
} // namespace

const PngLibrary *pngLibrary(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.complete && error)
        *error = loaded.error;
    return loaded.complete ? &loaded.functions : nullptr;
}
