#include "gensiolibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace {
struct Loaded {
    GensioLibrary functions{};
    bool complete = false;
    QString error;
};

// Both by their sonames, as the link editor would have named them.
Loaded load()
{
    Loaded loaded;
    void *osh = dlopen("libgensioosh.so.4", RTLD_NOW | RTLD_LOCAL);
    void *gensio = osh ? dlopen("libgensio.so.4", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!gensio) {
        loaded.error = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    bool found = true;
    auto resolve = [&](auto &function, void *library, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function) {
            found = false;
            loaded.error = QStringLiteral("libgensio has no %1").arg(QLatin1String(name));
        }
    };
    GensioLibrary &f = loaded.functions;
    resolve(f.gensio_unix_funcs_alloc, osh, "gensio_unix_funcs_alloc");
    resolve(f.gensio_os_funcs_set_vlog, osh, "gensio_os_funcs_set_vlog");
    resolve(f.gensio_os_funcs_alloc_waiter, osh, "gensio_os_funcs_alloc_waiter");
    resolve(f.gensio_os_funcs_free_waiter, osh, "gensio_os_funcs_free_waiter");
    resolve(f.gensio_os_funcs_wait, osh, "gensio_os_funcs_wait");
    resolve(f.gensio_os_funcs_wake, osh, "gensio_os_funcs_wake");
    resolve(f.gensio_os_funcs_alloc_timer, osh, "gensio_os_funcs_alloc_timer");
    resolve(f.gensio_os_funcs_free_timer, osh, "gensio_os_funcs_free_timer");
    resolve(f.gensio_os_funcs_start_timer, osh, "gensio_os_funcs_start_timer");
    resolve(f.gensio_os_funcs_stop_timer, osh, "gensio_os_funcs_stop_timer");
    resolve(f.str_to_gensio, gensio, "str_to_gensio");
    resolve(f.gensio_open, gensio, "gensio_open");
    resolve(f.gensio_close, gensio, "gensio_close");
    resolve(f.gensio_free, gensio, "gensio_free");
    resolve(f.gensio_write, gensio, "gensio_write");
    resolve(f.gensio_set_read_callback_enable, gensio, "gensio_set_read_callback_enable");
    resolve(f.gensio_set_write_callback_enable, gensio, "gensio_set_write_callback_enable");
    resolve(f.gensio_err_to_str, gensio, "gensio_err_to_str");
    resolve(f.gensio_to_sergensio, gensio, "gensio_to_sergensio");
    resolve(f.sergensio_baud, gensio, "sergensio_baud");
    resolve(f.sergensio_datasize, gensio, "sergensio_datasize");
    resolve(f.sergensio_parity, gensio, "sergensio_parity");
    resolve(f.sergensio_stopbits, gensio, "sergensio_stopbits");
    resolve(f.sergensio_flowcontrol, gensio, "sergensio_flowcontrol");
    loaded.complete = found;
    return loaded; // the libraries stay loaded for the rest of the process
}
} // namespace

const GensioLibrary *gensioLibrary(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.complete && error)
        *error = loaded.error;
    return loaded.complete ? &loaded.functions : nullptr;
}
