// The status bar's transfer progress: its texts, following the counters while a transfer runs,
// ignoring what an earlier transfer left in them, and hiding when it ends.

#include "transferprogress.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

// Drives TransferProgress through its public calls and compares what the widget shows. The two
// text functions are checked from data tables, with no widget involved. The other tests build a
// real widget: two hand it atomic counters and change these the way a transfer would, reading the
// result back from the bar after the timer or a direct poll(). The last one measures the layout of
// a status bar around it. Qt Test runs the private slots in order of declaration, initTestCase()
// first, and the tests share no state beyond the default locale set there.
class TransferProgressTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts group digits with commas, so the locale is fixed here instead of coming
    // from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void countText_data();
    void countText();
    void timeLeftText_data();
    void timeLeftText();
    void followsCounters();
    void ignoresEarlierTransfer();
    void cancelStaysInPlace();
};

void TransferProgressTest::countText_data()
{
    // The column types must match the QFETCH types exactly, hence the ull suffixes and qint64()
    // casts in the rows.
    QTest::addColumn<qulonglong>("done");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("columns") << 312ull << 640ull << "columns" << "312 of 640 columns";
    QTest::newRow("grouped bytes") << 120000ull << 1048576ull << "bytes" << "120,000 of 1,048,576 bytes";
    QTest::newRow("beyond 32 bits") << 5000000000ull << 8000000000ull << "bytes"
                                    << "5,000,000,000 of 8,000,000,000 bytes";
}

void TransferProgressTest::countText()
{
    QFETCH(qulonglong, done);
    QFETCH(qulonglong, total);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(TransferProgress::countText(done, total, unit), text);
}

void TransferProgressTest::timeLeftText_data()
{
    QTest::addColumn<qulonglong>("done");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << 0ull << 640ull << qint64(5000) << "";
    // At this rate 630 more columns would take 6.3 s, yet 100 ms is too short a time to estimate
    // from, so the text stays empty.
    QTest::newRow("too early") << 10ull << 640ull << qint64(100) << "";
    QTest::newRow("half way") << 320ull << 640ull << qint64(14000) << "about 14 s left";
    // 10000 ms * 340 / 300 is 11333 ms, which is shown as 12 s.
    QTest::newRow("rounded up") << 300ull << 640ull << qint64(10000) << "about 12 s left";
    QTest::newRow("minutes") << 100ull << 1000ull << qint64(10000) << "about 1 min 30 s left";
    // 10 s * 999 is 9990 s, or 2 h 46 min 30 s; from an hour up the seconds are dropped.
    QTest::newRow("hours") << 1ull << 1000ull << qint64(10000) << "about 2 h 46 min left";
    QTest::newRow("complete") << 640ull << 640ull << qint64(27000) << "";
}

void TransferProgressTest::timeLeftText()
{
    QFETCH(qulonglong, done);
    QFETCH(qulonglong, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);
    QCOMPARE(TransferProgress::timeLeftText(done, total, elapsedMs), text);
}

void TransferProgressTest::followsCounters()
{
    QWidget window;
    auto *progress = new TransferProgress(&window);
    window.show();
    // Showing the window also shows its children unless they were hidden explicitly, so this
    // proves that the widget hides itself until start().
    QVERIFY(progress->isHidden());

    std::atomic<uint64_t> done{0}, total{0};
    progress->start(QStringLiteral("columns"), &done, &total);
    QVERIFY(progress->isVisible());
    QVERIFY(progress->isRunning());
    QCOMPARE(progress->progressBar()->maximum(), 0); // busy until the total is known

    total.store(640);
    done.store(312);
    // The timer picks the values up on its own.
    QTRY_COMPARE(progress->progressBar()->text(), QStringLiteral("312 of 640 columns"));
    // The ratio is compared because the bar's own scale is its private matter; it must be fine
    // enough to hold 0.4875.
    QCOMPARE(double(progress->progressBar()->value()) / progress->progressBar()->maximum(), 312.0 / 640.0);

    // Byte counts beyond an int still fill the bar in proportion.
    progress->start(QStringLiteral("bytes"), &done, &total);
    total.store(6000000000ull);
    done.store(1500000000ull);
    QTRY_COMPARE(progress->progressBar()->text(), QStringLiteral("1,500,000,000 of 6,000,000,000 bytes"));
    // QProgressBar counts in int, which ends at 2,147,483,647, so a total of 6,000,000,000 has to
    // be scaled down.
    QCOMPARE(double(progress->progressBar()->value()) / progress->progressBar()->maximum(), 0.25);

    progress->finish();
    QVERIFY(progress->isHidden());
    QVERIFY(!progress->isRunning());
}

void TransferProgressTest::ignoresEarlierTransfer()
{
    QWidget window;
    auto *progress = new TransferProgress(&window);
    window.show();

    // The counters still show the last frame, complete, until the new transfer resets them.
    std::atomic<uint64_t> done{640}, total{640};
    progress->start(QStringLiteral("columns"), &done, &total);
    // Polling directly makes the check independent of the timer. A maximum of 0 means that the bar
    // is still busy and took nothing from 640 of 640.
    progress->poll();
    QCOMPARE(progress->progressBar()->maximum(), 0);
    QVERIFY(progress->timeLeftLabel()->text().isEmpty());

    done.store(0);
    total.store(80);
    progress->poll();
    QCOMPARE(progress->progressBar()->text(), QStringLiteral("0 of 80 columns"));
    // Once the reset has been seen, equal counters are a real completion and must fill the bar.
    done.store(80);
    progress->poll();
    QCOMPARE(progress->progressBar()->text(), QStringLiteral("80 of 80 columns"));
    QCOMPARE(progress->progressBar()->value(), progress->progressBar()->maximum());
}

// The Cancel button beside the progress in the status bar keeps its place whatever time is left.
void TransferProgressTest::cancelStaysInPlace()
{
    QStatusBar statusBar;
    auto *progress = new TransferProgress;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    // addWidget() makes the status bar the parent, which then deletes both widgets.
    statusBar.addWidget(progress);
    statusBar.addWidget(cancel);
    statusBar.resize(900, 30);
    statusBar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&statusBar));
    progress->show(); // as start() shows it, without the timer that would set the text itself
    QList<int> places;
    for (const qint64 seconds : {-1, 5, 59, 754, 3599, 12000, 190000}) {
        // One unit done in 1000 ms with `seconds` units left gives exactly that many seconds: 754
        // reads 12 min 34 s. The -1 stands for no estimate, an empty text.
        const QString text = seconds < 0 ? QString() : TransferProgress::timeLeftText(1, seconds + 1, 1000);
        progress->timeLeftLabel()->setText(text);
        QCoreApplication::processEvents();
        // Forces any pending layout to be done now, so that the position read next belongs to this
        // text.
        statusBar.layout()->activate();
        places.append(cancel->mapTo(&statusBar, QPoint()).x());
    }
    // The first place was taken with the empty text, so room for the longest text must be reserved
    // from the start.
    for (const int x : places)
        QCOMPARE(x, places.first());
}

QTEST_MAIN(TransferProgressTest)
#include "tst_transferprogress.moc"
