// The Tracking page's live views: the tracking view and the statistics plot.

#include "streamviews.h"

#include "statisticsdisplay.h"
#include "streamdisplay.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <qcustomplot.h>

StreamViews::StreamViews(Ui_MainWindow *form, QWidget *window, QLabel *rateLabel) : ui(form)
{
    trackingScene = new QGraphicsScene;
    trackingItem = trackingScene->addPixmap(QPixmap());
    trackingPixmap = QPixmap(160, 120);
    ui->colorTrackingView->setScene(trackingScene);
    // The plots below take the page's spare height: the live view keeps at least the tracking
    // image's own 120 rows (and the statistics plot beside it the same), and a small screen scrolls.
    const int viewHeight = 120 + 4 + 2 * ui->colorTrackingView->frameWidth();
    ui->colorTrackingView->setMinimumHeight(viewHeight);
    QCustomPlot *plot = ui->colorStatisticsView;
    redBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    greenBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    blueBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    bars = new QCPBars(plot->xAxis, plot->yAxis);
    styleThePlot();
    // The box plots and the histogram keep 120 rows of plot besides their axes: below, the bins'
    // labels written upwards ("248 to 255" at its widest), and half a tick label above.
    const QFontMetrics ticks(plot->xAxis->tickLabelFont());
    const int axesHeight =
        ticks.horizontalAdvance(QCoreApplication::translate("MainWindow", "%1 to %2").arg(248).arg(255)) + 2 * ticks.height() + 16;
    plot->setMinimumHeight(std::max(viewHeight, 120 + axesHeight));
    drawing = new StreamDisplay(window, {ui->colorTrackingView, trackingScene, trackingItem, &trackingPixmap},
                                {ui->colorStatisticsView, redBox, greenBox, blueBox, bars}, rateLabel);
    // A double-click fits the statistics plot to its boxes or bars again.
    QObject::connect(plot, &QCustomPlot::mouseDoubleClick, plot, [plot] {
        plot->rescaleAxes();
        plot->replot();
    });
}

StreamViews::~StreamViews()
{
    delete trackingScene;
}

void StreamViews::fitView()
{
    ui->colorTrackingView->fitInView(trackingScene->sceneRect(), Qt::KeepAspectRatio);
}

void StreamViews::allowPlotInteraction()
{
    ui->colorStatisticsView->setInteraction(QCP::iRangeDrag, true);
    ui->colorStatisticsView->setInteraction(QCP::iRangeZoom, true);
}

// The statistics plot: three boxes for the colour statistics, bars for the histograms.
void StreamViews::styleThePlot()
{
    QCustomPlot *plot = ui->colorStatisticsView;

    plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText));
    plot->xAxis->setTickLabelRotation(-90);
    plot->xAxis->setTickLength(0, 0);
    plot->xAxis->setSubTickLength(0, 0);
    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    plot->yAxis->setTickLabelRotation(0);
    for (QCPAxis *axis : {plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);

    QPen shadowPen(QApplication::palette().brush(QPalette::Current, QPalette::Shadow).color());
    shadowPen.setCosmetic(true);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2})
        axis->setBasePen(shadowPen);
    plot->yAxis->setTickPen(shadowPen);
    plot->yAxis->setSubTickPen(shadowPen);

    const struct {
        QCPStatisticalBox *box;
        Qt::GlobalColor brush, pen;
    } boxes[] = {{redBox, Qt::red, Qt::darkRed}, {greenBox, Qt::green, Qt::darkGreen}, {blueBox, Qt::blue, Qt::darkBlue}};
    for (const auto &b : boxes) {
        b.box->setBrush(QBrush(b.brush, Qt::SolidPattern));
        QPen pen(b.pen);
        pen.setCosmetic(true);
        b.box->setPen(pen);
        b.box->setMedianPen(pen);
        b.box->setWhiskerPen(pen);
        b.box->setWhiskerBarPen(pen);
        b.box->setOutlierStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, pen, QBrush(b.pen), 6));
    }
}
void StreamViews::reset()
{
    QCustomPlot *plot = ui->colorStatisticsView;
    trackingItem->setPixmap(QPixmap());
    redBox->rescaleAxes(false);
    greenBox->rescaleAxes(false);
    blueBox->rescaleAxes(false);
    bars->rescaleAxes(false);
    redBox->data()->clear();
    greenBox->data()->clear();
    blueBox->data()->clear();
    bars->data()->clear();

    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabel(QString());
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);
}

void StreamViews::setAxisBackground(bool active)
{
    QCustomPlot *plot = ui->colorStatisticsView;
    QPixmap background(plot->size());
    background.fill(QApplication::palette().color(active ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    plot->axisRect()->setBackground(background);
    plot->replot();
}
