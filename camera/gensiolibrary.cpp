#include "gensiolibrary.h"

#include "loadedfunctions.h"

namespace {
// Both by their sonames, as the link editor would have named them.
LoadedFunctions<GensioLibrary> load()
{
    LoadedFunctions<GensioLibrary> loaded;
    void *osh = loaded.open("libgensioosh.so.4");
    void *gensio = loaded.open("libgensio.so.4");
    if (!gensio)
        return loaded;
    auto take = [&](auto &function, void *library, const char *name) { loaded.take(function, library, "libgensio", name); };
    GensioLibrary &f = loaded.functions;
    take(f.gensio_unix_funcs_alloc, osh, "gensio_unix_funcs_alloc");
    take(f.gensio_os_funcs_set_vlog, osh, "gensio_os_funcs_set_vlog");
    take(f.gensio_os_funcs_alloc_waiter, osh, "gensio_os_funcs_alloc_waiter");
    take(f.gensio_os_funcs_free_waiter, osh, "gensio_os_funcs_free_waiter");
    take(f.gensio_os_funcs_wait, osh, "gensio_os_funcs_wait");
    take(f.gensio_os_funcs_wake, osh, "gensio_os_funcs_wake");
    take(f.gensio_os_funcs_alloc_timer, osh, "gensio_os_funcs_alloc_timer");
    take(f.gensio_os_funcs_free_timer, osh, "gensio_os_funcs_free_timer");
    take(f.gensio_os_funcs_start_timer, osh, "gensio_os_funcs_start_timer");
    take(f.gensio_os_funcs_stop_timer, osh, "gensio_os_funcs_stop_timer");
    take(f.str_to_gensio, gensio, "str_to_gensio");
    take(f.gensio_open, gensio, "gensio_open");
    take(f.gensio_close, gensio, "gensio_close");
    take(f.gensio_free, gensio, "gensio_free");
    take(f.gensio_write, gensio, "gensio_write");
    take(f.gensio_set_read_callback_enable, gensio, "gensio_set_read_callback_enable");
    take(f.gensio_set_write_callback_enable, gensio, "gensio_set_write_callback_enable");
    take(f.gensio_err_to_str, gensio, "gensio_err_to_str");
    take(f.gensio_to_sergensio, gensio, "gensio_to_sergensio");
    take(f.sergensio_baud, gensio, "sergensio_baud");
    take(f.sergensio_datasize, gensio, "sergensio_datasize");
    take(f.sergensio_parity, gensio, "sergensio_parity");
    take(f.sergensio_stopbits, gensio, "sergensio_stopbits");
    take(f.sergensio_flowcontrol, gensio, "sergensio_flowcontrol");
    return loaded;
}
} // namespace

const GensioLibrary *gensioLibrary(QString *error)
{
    static const LoadedFunctions<GensioLibrary> loaded = load();
    return loaded.usable(error);
}
