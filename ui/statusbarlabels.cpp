// The status bar's parts, their order and their texts.

#include "statusbarlabels.h"

#include "commandrunner.h"
#include "statusbarfit.h"
#include "transferprogress.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {
QLabel *namedLabel(const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

StatusBarLabels::StatusBarLabels(QStatusBar *bar, CommandRunner *runner)
    : QObject(bar), connection(namedLabel("connectionLabel")), cameraVersion(namedLabel("cameraVersionLabel")),
      programVersion(namedLabel("programVersionLabel", tr("TrakeyeGUI Version 1.00 "))),
      notice(namedLabel("noticeLabel")), noticeTimer(new QTimer(this)), packetRate(namedLabel("packetRateLabel")),
      progress(new TransferProgress), pixel(namedLabel("pixelLabel"))
{
    new StatusBarFit(bar); // no text in the bar widens the window
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, notice, &QLabel::clear);
    progress->setObjectName(QStringLiteral("transferProgress"));
    bar->addWidget(connection);
    bar->addWidget(runner->statusLabel());
    bar->addWidget(packetRate); // beside "Busy "
    bar->addWidget(notice);
    bar->addWidget(progress);
    bar->addWidget(runner->cancelButton());
    // As wide as its longest text, so the status bar does not shift while the mouse moves.
    pixel->setMinimumWidth(pixel->fontMetrics().horizontalAdvance(QStringLiteral("x 639, y 479: R 255 G 255 B 255 ")));
    bar->addWidget(pixel);
    bar->addPermanentWidget(cameraVersion);
    bar->addPermanentWidget(programVersion);
}

void StatusBarLabels::showConnected(const QString &port)
{
    connection->setText(tr("Connected "));
    if (!port.isEmpty())
        connection->setToolTip(tr("Connected to %1").arg(port));
}

void StatusBarLabels::showCameraVersion(int version)
{
    switch (version) {
    case 100:
        cameraVersion->setText(tr("Trakeye Version 1.00 "));
        break;
    case 101:
        cameraVersion->setText(tr("Trakeye Version 1.01 "));
        break;
    case 102:
        cameraVersion->setText(tr("Trakeye Version 1.02 "));
        break;
    case 103:
        cameraVersion->setText(tr("Trakeye Version 1.03 "));
        break;
    default:
        break;
    }
}

void StatusBarLabels::showDisconnected()
{
    connection->setText(tr("Disconnected "));
    connection->setToolTip(QString());
    cameraVersion->setText(tr("Trakeye Version 0.00 "));
}

void StatusBarLabels::showNotice(const QString &text, int milliseconds, const QString &details)
{
    notice->setText(text);
    notice->setToolTip(details);
    noticeTimer->stop();
    if (milliseconds > 0)
        noticeTimer->start(milliseconds);
}
