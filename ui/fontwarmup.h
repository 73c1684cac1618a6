#pragma once
// FontWarmUp: reads the system's fonts (fontconfig's configuration and font list) on a thread of
// its own while the window builds its first widgets. Qt reads them the first time a widget needs
// a font, which took about a sixth of the window's start on the GUI thread; a widget that needs a
// font earlier waits for the thread (Qt's font database is locked). The thread is joined when the
// object goes.

#include <thread>

class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread reader;
};
