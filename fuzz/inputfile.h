#pragma once
// A fuzzer's input as a file on disk, so that the readers that open a file by its name run on it
// too: one file a suffix, rewritten for every input.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

inline QString inputFile(const char *suffix, const uint8_t *data, size_t size)
{
    static std::map<std::string, std::string> paths;
    std::string &path = paths[suffix];
    if (path.empty()) {
        std::string name = QDir::tempPath().toStdString() + "/trakeye-fuzz-XXXXXX" + suffix;
        const int fd = ::mkstemps(name.data(), int(std::char_traits<char>::length(suffix)));
        if (fd < 0)
            __builtin_trap();
        ::close(fd);
        path = name;
        std::atexit([] {
            for (const auto &entry : paths)
                ::unlink(entry.second.c_str());
        });
    }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        __builtin_trap();
    return QString::fromStdString(path);
}

// Fails the run where a property does not hold (libFuzzer saves the input).
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort(); \
        } \
    } while (false)
