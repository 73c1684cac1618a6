#include "liveviewcontrol.h"

#include "commandrunner.h"
#include "liveview.h"
#include "ui_mainwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

LiveViewControl::LiveViewControl(Ui_MainWindow *ui, CommandRunner *runner, LiveView *live, QWidget *page)
    : QObject(page), ui(ui), runner(runner), live(live)
{
    auto *row = new QWidget(page);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(tr("Live View"), row);
    button->setObjectName(QStringLiteral("liveViewButton"));
    button->setCheckable(true);
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    button->setToolTip(tr("Fetch frames and the tracking bitmap again and again (%1)")
                           .arg(button->shortcut().toString(QKeySequence::NativeText)));
    rate = new QLabel(row);
    rate->setObjectName(QStringLiteral("liveViewRateLabel"));
    rowLayout->addWidget(button);
    rowLayout->addWidget(rate, 1);
    ui->sendFrameControlLayout->addWidget(row);
    status = new QLabel;
    status->setObjectName(QStringLiteral("liveViewStatusLabel"));
    status->hide();

    connect(button, &QPushButton::toggled, this, &LiveViewControl::toggle);
    connect(ui->sfHResComboBox, &QComboBox::currentIndexChanged, this, &LiveViewControl::followResolution);
    connect(ui->sfVResComboBox, &QComboBox::currentIndexChanged, this, &LiveViewControl::followResolution);
    connect(live, &LiveView::runningChanged, this, &LiveViewControl::showRunning);
    connect(live, &LiveView::rateChanged, this, &LiveViewControl::showRate);
}

void LiveViewControl::followResolution()
{
    live->setResolution(ui->sfHResComboBox->currentIndex(), ui->sfVResComboBox->currentIndex());
}

void LiveViewControl::toggle(bool on)
{
    if (on) {
        followResolution();
        live->start();
    } else if (live->transferInFlight() && runner->tryEnterBusy(tr("Live View Error"))) {
        // The frame in flight is broken off: the camera is free at once.
        runner->stopBackgroundLoop(live);
        runner->returnToReady();
    } else {
        live->stop();
    }
}

void LiveViewControl::showRunning(bool running)
{
    const QSignalBlocker block(button);
    button->setChecked(running);
    status->setVisible(running);
    if (running)
        showRate(0);
    else
        rate->clear();
}

void LiveViewControl::showRate(double framesPerSecond)
{
    // A large frame takes many seconds on the line: its rate reads as seconds a frame.
    QString text;
    if (framesPerSecond >= 1)
        text = tr("%1 frames/s").arg(QLocale().toString(framesPerSecond, 'f', 1));
    else if (framesPerSecond > 0)
        text = tr("%1 s per frame").arg(QLocale().toString(1 / framesPerSecond, 'f', 0));
    rate->setText(live->isRunning() ? text : QString());
    status->setText(text.isEmpty() ? tr("Live View") : tr("Live View %1").arg(text));
}
