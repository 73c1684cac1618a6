#pragma once
// LoadedFunctions: a library's functions taken by dlopen() and dlsym() the first time they are
// needed, for libraries a program should not load at every start (a library linked in is loaded
// and relocated before main, whether the run uses it or not).

#include <dlfcn.h>

#include <QString>

template <typename Functions>
struct LoadedFunctions {
    Functions functions{};
    QString error; // why the library cannot be used; empty once every function was found

    // Opens a library by its soname; nullptr, with the loader's reason, when it cannot be opened
    // (or when an earlier one already failed). The library stays loaded for the process.
    void *open(const char *soname)
    {
        if (!error.isEmpty())
            return nullptr;
        void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            error = QString::fromLocal8Bit(dlerror());
        return library;
    }

    // Takes one function by name; a missing one makes the whole set unusable.
    template <typename Function>
    void take(Function &function, void *library, const char *libraryName, const char *name)
    {
        function = library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
        if (!function && error.isEmpty())
            error = QStringLiteral("%1 has no %2").arg(QLatin1String(libraryName), QLatin1String(name));
    }

    // The functions, or nullptr with the reason in *why.
    const Functions *usable(QString *why) const
    {
        if (error.isEmpty())
            return &functions;
        if (why)
            *why = error;
        return nullptr;
    }
};
