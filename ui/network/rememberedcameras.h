#pragma once
// The network cameras the window connected to last (their rfc2217:// or socket:// addresses),
// newest first, kept in the window's settings file. The port dialog offers them after the local
// ports, and File > Connect to Network Camera... offers them to choose from.

#include <QStringList>

namespace rememberedcameras {

constexpr int kept = 5;

QStringList addresses();
// Puts `url` first (once), keeping the newest `kept`; a URL that is not a camera address is not kept.
void remember(const QString &url);

} // namespace rememberedcameras
