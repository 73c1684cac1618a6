#pragma once
// FontWarmUp: reads the system's fonts on threads of their own while the program starts. Qt reads
// them the first time a widget needs a font, which took about a sixth of the window's start on
// the GUI thread; a widget that needs a font earlier waits for them (Qt's font database is locked).
//
// Most of the cost is fontconfig's configuration, which needs no application object:
// readFontConfiguration(), first thing in main, starts reading it on a thread of its own beside
// the making of the application object. A FontWarmUp object, made in the window before its first
// widget that needs a font, then waits for that reading and fills Qt's font database from it
// (fontconfig reads its configuration once per process, but two threads that ask at the same time
// would each read it). Without the early reading, the object reads the fonts on a thread of its
// own while the form is built, joined when the object goes.

#include <thread>

// Starts reading fontconfig's configuration on a thread of its own; later calls do nothing.
void readFontConfiguration();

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
