#pragma once
// The x labels of the histogram plot: each bin's range of values ("0 to 3", "252 to 255"). With
// many bins in a narrow plot they would run into each other, so only every 2nd, 4th, 8th... bin
// is labelled, the smallest step at which the widest label keeps apart from the next; every bin
// keeps its bar and its tick. A label's width along the axis is that of its box turned by the
// axis's label rotation (the page shows them upright, so there it is the font's height).

#include <QString>
#include <QVector>

class QFontMetrics;

namespace histogramlabels {

// The range of values of bin `index` of `bins` ("%1 to %2").
QString binText(int bins, int index);

// The step (1, 2, 4, ...; at most `bins`) at which labels `widestLabel` pixels wide along the
// axis, centred on bins `pixelsPerBin` apart, keep at least `gap` pixels between them.
int step(int bins, double pixelsPerBin, double widestLabel, double gap);

// The labels of all bins, empty where the step leaves a bin unlabelled.
QVector<QString> labels(int bins, int step);

// The widest of the bins' labels along the axis in the font, turned by `rotation` degrees.
double widestLabel(int bins, const QFontMetrics &metrics, double rotation);

} // namespace histogramlabels
