#include "historyexport.h"

#include "historycursor.h"
#include "imagefiles.h"

#include <QSaveFile>
#include <QSvgGenerator>
#include <QTextStream>
#include <qcustomplot.h>

#include <cmath>

namespace historyexport {
namespace {
// The legend of the series shown, in a row below the plot, while a picture is drawn.
class LegendInPicture
{
public:
    explicit LegendInPicture(const Plot &shown) : plot(shown.plot), cursor(shown.cursor)
    {
        plot->legend->clearItems();
        for (int s = 0; s < PacketHistory::SeriesCount; ++s)
            if (shown.graphs[s]->visible())
                plot->legend->addItem(new QCPPlottableLegendItem(plot->legend, shown.graphs[s]));
        plot->legend->setVisible(true);
        plot->plotLayout()->addElement(1, 0, plot->legend);
        plot->plotLayout()->setRowStretchFactor(1, 0.001);
        cursor->setInDrawing(false);
    }
    ~LegendInPicture()
    {
        plot->plotLayout()->take(plot->legend);
        plot->plotLayout()->simplify();
        plot->legend->setVisible(false);
        cursor->setInDrawing(true);
        // The axes' pixels are the screen's again, for the mouse, before the next drawing.
        for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
            plot->plotLayout()->update(phase);
    }

private:
    QCustomPlot *plot;
    HistoryCursor *cursor;
};
} // namespace

bool writeCsv(const QString &fileName, const Plot &shown, const PacketHistory &packets)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    QList<int> columns;
    QStringList header{QStringLiteral("seconds")};
    for (int s = 0; s < PacketHistory::SeriesCount; ++s)
        if (shown.graphs[s]->visible()) {
            columns << s;
            header << shown.graphs[s]->name();
        }
    out << header.join(',') << '\n';
    // The two kinds' packets in time order, one row each; a row leaves the other kind's cells empty.
    const QCPRange x = shown.plot->xAxis->range();
    qsizetype next[PacketHistory::KindCount], end[PacketHistory::KindCount];
    for (int k = 0; k < PacketHistory::KindCount; ++k) {
        next[k] = packets.lowerBound(PacketHistory::Kind(k), x.lower);
        end[k] = packets.lowerBound(PacketHistory::Kind(k), std::nextafter(x.upper, INFINITY));
    }
    for (;;) {
        int kind = -1;
        for (int k = 0; k < PacketHistory::KindCount; ++k)
            if (next[k] < end[k]
                && (kind < 0 || packets.sample(PacketHistory::Kind(k), next[k]).seconds
                                    < packets.sample(PacketHistory::Kind(kind), next[kind]).seconds))
                kind = k;
        if (kind < 0)
            break;
        const PacketHistory::Sample &sample = packets.sample(PacketHistory::Kind(kind), next[kind]++);
        out << QString::number(sample.seconds, 'f', 6);
        for (int s : columns) {
            out << ',';
            if (PacketHistory::kindOf(PacketHistory::Series(s)) == kind)
                out << sample.values[size_t(PacketHistory::fieldOf(PacketHistory::Series(s)))];
        }
        out << '\n';
    }
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool writePng(const QString &fileName, const Plot &shown)
{
    const LegendInPicture legend(shown);
    return writeImageFile(shown.plot->toPixmap().toImage(), fileName);
}

bool writeSvg(const QString &fileName, const Plot &shown, const QString &title)
{
    const LegendInPicture legend(shown);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QCustomPlot *plot = shown.plot;
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(plot->size());
    svg.setViewBox(plot->rect());
    svg.setTitle(title);
    QCPPainter painter;
    if (!painter.begin(&svg))
        return false;
    plot->toPainter(&painter, plot->width(), plot->height());
    painter.end();
    return file.commit();
}
} // namespace historyexport
