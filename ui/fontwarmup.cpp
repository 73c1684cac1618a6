#include "fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>

FontWarmUp::FontWarmUp() : reader([] { QFontDatabase::families(); }) {}

FontWarmUp::~FontWarmUp()
{
    reader.join();
}
