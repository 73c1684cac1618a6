#ifndef HELPADDRESS_H
#define HELPADDRESS_H

// The addresses of the project's web pages behind the Help menu's Forums, Wiki and Files items:
// a path below one base address that the packager sets at build time (the CMake cache variable
// TRAKEYE_HELP_BASE_URL).

#include <QUrl>

// The base address followed by the path, for example helpSiteAddress("/wiki/").
QUrl helpSiteAddress(const char *path);

#endif // HELPADDRESS_H
