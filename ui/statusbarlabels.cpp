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
QLabel *namedLabel(const char *name, const QString &text = QString(), QLabel *label = nullptr)
{
    if (!label)
        label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The pixel read-out: while it reads a pixel it asks for the room of its longest text, so the
// status bar does not shift while the mouse moves; empty, it leaves that room to the notice.
class ReadOutLabel : public QLabel
{
public:
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        if (!text().isEmpty())
            size.setWidth(qMax(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("x 639, y 479: R 255 G 255 B 255 "))));
        return size;
    }
};

// The passing notice: it asks for the room of its text on two lines and wraps onto them, so the
// advice at its end reads whole beside the other parts; given the room, it reads on one line.
class NoticeLabel : public QLabel
{
public:
    NoticeLabel() { setWordWrap(true); }

    QSize sizeHint() const override
    {
        if (text().isEmpty())
            return QLabel::sizeHint();
        const int width = fontMetrics().horizontalAdvance(text());
        return QSize(width, heightForWidth(width));
    }
};
} // namespace

StatusBarLabels::StatusBarLabels(QStatusBar *bar, CommandRunner *runner)
    : QObject(bar), connection(namedLabel("connectionLabel")), cameraVersion(namedLabel("cameraVersionLabel")),
      programVersion(namedLabel("programVersionLabel", tr("TrakeyeGUI Version 1.00 "))),
      notice(namedLabel("noticeLabel", QString(), new NoticeLabel)), noticeTimer(new QTimer(this)), packetRate(namedLabel("packetRateLabel")),
      progress(new TransferProgress), pixel(namedLabel("pixelLabel", QString(), new ReadOutLabel))
{
    // The short states read whole; the notice takes the room left and wraps onto a second line
    // when it needs it, so its advice on what to do next is not cut. Nothing widens the window.
    for (QLabel *state : {connection, runner->statusLabel(), packetRate, cameraVersion, programVersion})
        StatusBarFit::keepWhole(state);
    new StatusBarFit(bar);
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, notice, &QLabel::clear);
    progress->setObjectName(QStringLiteral("transferProgress"));
    bar->addWidget(connection);
    bar->addWidget(runner->statusLabel());
    bar->addWidget(packetRate); // beside "Busy "
    bar->addWidget(notice);
    bar->addWidget(progress);
    bar->addWidget(runner->cancelButton());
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
