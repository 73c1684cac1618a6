/*
 * Computes the text, spacing and width of histogram bin labels, without any state: widestLabel()
 * measures the texts, step() turns that width into a spacing, and labels() applies it.
 */
#include "histogramlabels.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace histogramlabels {

QString binText(int bins, int index)
{
    // With 64 bins each is 4 values wide, so bin 63 reads "252 to 255".
    const int width = 256 / bins;
    return QCoreApplication::translate("MainWindow", "%1 to %2").arg(width * index).arg(width * index + width - 1);
}

int step(int bins, double pixelsPerBin, double widestLabel, double gap)
{
    int step = 1;
    // Bins 4 pixels apart, a label of 12 and a gap of 4 need 16 pixels: steps 1 and 2 give 4 and
    // 8, step 4 is enough.
    while (step < bins && step * pixelsPerBin < widestLabel + gap)
        step *= 2;
    return step;
}

QVector<QString> labels(int bins, int step)
{
    QVector<QString> texts;
    texts.reserve(bins);
    for (int i = 0; i < bins; ++i)
        texts.append(i % step == 0 ? binText(bins, i) : QString());
    return texts;
}

double widestLabel(int bins, const QFontMetrics &metrics, double rotation)
{
    const double radians = qDegreesToRadians(rotation);
    const double across = std::abs(std::cos(radians)), up = std::abs(std::sin(radians));
    double widest = 0;
    for (int i = 0; i < bins; ++i)
        widest = std::max(widest, across * metrics.horizontalAdvance(binText(bins, i)) + up * metrics.height());
    return widest;
}

} // namespace histogramlabels
