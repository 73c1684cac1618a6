#pragma once
// The history plot's files: the visible span as a CSV table (a row a packet in time order, a
// column a shown series) or as a PNG or SVG picture of the plot with a legend of the shown series
// in a row below it. Each is written whole or not at all: an earlier file of the name stays as it
// was when writing fails.

#include "packethistory.h"

class HistoryCursor;
class QCPGraph;
class QCustomPlot;
class QString;

namespace historyexport {
// The plot's series in the order of PacketHistory::Series; the visible ones are exported.
struct Plot {
    QCustomPlot *plot;
    QCPGraph *const *graphs;
    HistoryCursor *cursor; // hidden from the pictures
};

bool writeCsv(const QString &fileName, const Plot &plot, const PacketHistory &packets);
bool writePng(const QString &fileName, const Plot &plot);
bool writeSvg(const QString &fileName, const Plot &plot, const QString &title);
} // namespace historyexport
