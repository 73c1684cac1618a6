#include "fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <future>

namespace {

// The configuration's reading, once started; the program's end waits for it too.
std::shared_future<void> &configurationRead()
{
    static std::shared_future<void> read;
    return read;
}

} // namespace

void readFontConfiguration()
{
    if (!configurationRead().valid())
        configurationRead() = std::async(std::launch::async, [] { FcInit(); }).share();
}

FontWarmUp::FontWarmUp()
{
    const std::shared_future<void> &read = configurationRead();
    if (!read.valid()) {
        reader = std::thread([] { QFontDatabase::families(); });
        return;
    }
    // Filling the database from a configuration already read takes a fraction of a millisecond.
    read.wait();
    QFontDatabase::families();
}

FontWarmUp::~FontWarmUp()
{
    if (reader.joinable())
        reader.join();
}
