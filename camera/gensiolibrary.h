#pragma once
// GensioLibrary: the functions of libgensio and libgensioosh that NetworkPort calls, loaded the
// first time a network camera is opened. A program that only opens local ports (the tool on a
// USB adapter, most windows) then never loads the two libraries, nor the dozen they need in
// turn (SCTP, TCP wrappers, Kerberos...), which would otherwise cost every start about a
// millisecond in the dynamic loader.

#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/gensio_unix.h>
#include <gensio/sergensio.h>

#include <QString>

struct GensioLibrary {
    decltype(&::gensio_unix_funcs_alloc) gensio_unix_funcs_alloc;
    decltype(&::gensio_os_funcs_set_vlog) gensio_os_funcs_set_vlog;
    decltype(&::gensio_os_funcs_alloc_waiter) gensio_os_funcs_alloc_waiter;
    decltype(&::gensio_os_funcs_free_waiter) gensio_os_funcs_free_waiter;
    decltype(&::gensio_os_funcs_wait) gensio_os_funcs_wait;
    decltype(&::gensio_os_funcs_wake) gensio_os_funcs_wake;
    decltype(&::gensio_os_funcs_alloc_timer) gensio_os_funcs_alloc_timer;
    decltype(&::gensio_os_funcs_free_timer) gensio_os_funcs_free_timer;
    decltype(&::gensio_os_funcs_start_timer) gensio_os_funcs_start_timer;
    decltype(&::gensio_os_funcs_stop_timer) gensio_os_funcs_stop_timer;
    decltype(&::str_to_gensio) str_to_gensio;
    decltype(&::gensio_open) gensio_open;
    decltype(&::gensio_close) gensio_close;
    decltype(&::gensio_free) gensio_free;
    decltype(&::gensio_write) gensio_write;
    decltype(&::gensio_set_read_callback_enable) gensio_set_read_callback_enable;
    decltype(&::gensio_set_write_callback_enable) gensio_set_write_callback_enable;
    decltype(&::gensio_err_to_str) gensio_err_to_str;
    decltype(&::gensio_to_sergensio) gensio_to_sergensio;
    decltype(&::sergensio_baud) sergensio_baud;
    decltype(&::sergensio_datasize) sergensio_datasize;
    decltype(&::sergensio_parity) sergensio_parity;
    decltype(&::sergensio_stopbits) sergensio_stopbits;
    decltype(&::sergensio_flowcontrol) sergensio_flowcontrol;
};

// The library, loaded on the first call and kept; nullptr when it cannot be loaded, with the
// loader's reason in *error. Any thread.
const GensioLibrary *gensioLibrary(QString *error);
