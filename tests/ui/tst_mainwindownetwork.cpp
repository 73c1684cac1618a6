// A network camera in the window, through a real ser2net on the loopback in front of the virtual
// camera: File > Connect to Network Camera..., the address kept and offered in the port dialog
// after the local ports, the server killed (noticed as a pulled cable is) and the reconnect once
// it is back; a server that never answers, whose open runs off the GUI thread and is cancelled,
// then a camera that connects while that open is still left behind; the dialog's address check.

#include "connectedwindow.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "networkcameradialog.h"
#include "rememberedcameras.h"
#include "screenshot.h"
#include "serialserver.h"
#include "silentserver.h"
#include "simprocess.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>

#include <optional>

namespace {
// Fills the network camera dialog once it shows and presses Connect; grabs it first when asked.
// `then` runs right after (a ModalAnswerer made before it would close the dialog).
void answerNetworkDialog(const QString &host, int port, int protocol, const QString &screenshot,
                         const std::function<void()> &then)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<NetworkCameraDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        dialog->findChild<QComboBox *>("cameraProtocol")->setCurrentIndex(protocol);
        dialog->findChild<QLineEdit *>("cameraHost")->setText(host);
        dialog->findChild<QSpinBox *>("cameraPort")->setValue(port);
        if (!screenshot.isEmpty())
            saveScreenshot(dialog, screenshot);
        then();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    timer->start();
}
} // namespace

class NetworkWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { serialPort.close(); }
    void connectLoseAndReconnect();
    void silentServerIsCancelled();
    void addressCheck_data();
    void addressCheck();
};

void NetworkWindowTest::connectLoseAndReconnect()
{
    SimProcess sim;
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    const QString local = advertiseCamera(sim.device, QStringLiteral("local-camera"));

    MainWindow window;
    window.show();
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    std::optional<ModalAnswerer> answering;
    answerNetworkDialog(QStringLiteral("127.0.0.1"), server.port, 0, QStringLiteral("network-camera-dialog"),
                        [&answering] { answering.emplace(); });
    ui->actionConnect_Network_Camera->trigger();
    QVERIFY(answering);
    ModalAnswerer &answerer = *answering;
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).detailText));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(serialPort.portName(), server.url());
    QCOMPARE(rememberedcameras::addresses(), QStringList{server.url()});
    QVERIFY(!ui->actionConnect_Network_Camera->isEnabled());

    // The server goes: the window notices it as it notices a pulled cable, with the reason.
    server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "), 10000);
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(ui->actionConnect_Network_Camera->isEnabled());
    // Back on its port, it is offered for reconnecting.
    QVERIFY(server.start());
    auto *reconnect = window.findChild<QPushButton *>("reconnectButton");
    QVERIFY(reconnect);
    QTRY_VERIFY_WITH_TIMEOUT(reconnect->isVisible(), 15000);
    reconnect->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "), 15000);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).detailText));

    // After End, the port dialog offers the address after the local ports, and it connects.
    ui->actionEnd->trigger();
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    answerer.clear();
    answerer.chooseItem(server.url());
    ui->actionBegin->trigger();
    const QStringList items = answerer.seen().value(0).items;
    QCOMPARE(items.value(items.size() - 1), server.url());
    QVERIFY2(items.indexOf(local) >= 0 && items.indexOf(local) < items.size() - 1, qPrintable(items.join(", ")));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "));
    ui->actionEnd->trigger();
}

// The server takes the connection and never answers its Telnet negotiation: the open waits for
// it off the GUI thread, so the window goes on, the status bar says whom it connects to and Cancel
// ends it at once without a box. A camera connected right after is not disturbed by the open left
// behind, which closes its own port once its wait ends.
void NetworkWindowTest::silentServerIsCancelled()
{
    SilentServer silent;
    QVERIFY(silent.port != 0);
    MainWindow window;
    window.show();
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    std::optional<ModalAnswerer> answering;
    QString noticeWhileOpening;
    QTimer canceller;
    canceller.setInterval(20);
    connect(&canceller, &QTimer::timeout, &window, [&] {
        QPushButton *cancel = window.findChild<QPushButton *>("cancelButton");
        if (!cancel->isVisible())
            return;
        canceller.stop();
        noticeWhileOpening = statusBarLabel(&window, "noticeLabel")->text();
        cancel->click();
    });
    answerNetworkDialog(QStringLiteral("127.0.0.1"), silent.port, 0, QString(), [&] {
        answering.emplace();
        canceller.start();
    });
    ui->actionConnect_Network_Camera->trigger();
    QVERIFY(answering);
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(silent.port);
    QCOMPARE(noticeWhileOpening, QStringLiteral("Connecting to %1 ...").arg(url));
    QVERIFY(silent.connected());
    QCOMPARE(window.session()->state(), CameraSession::State::Cancelled);
    QCOMPARE(statusBarLabel(&window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QVERIFY(busyLockFree());
    QVERIFY2(answering->boxes().isEmpty(), qPrintable(answering->boxes().value(0).detailText));
    QVERIFY(!rememberedcameras::addresses().contains(url));

    // A working camera at once: its open waits for the one left behind, then connects and stays.
    SimProcess sim;
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    answering.reset();
    answerNetworkDialog(QStringLiteral("127.0.0.1"), server.port, 0, QString(), [&answering] { answering.emplace(); });
    ui->actionConnect_Network_Camera->trigger();
    QVERIFY(answering);
    QVERIFY2(answering->boxes().isEmpty(), qPrintable(answering->boxes().value(0).detailText));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(serialPort.portName(), server.url());
    ui->actionSend_Bitmap->trigger();
    QVERIFY2(answering->boxes().isEmpty(), qPrintable(answering->boxes().value(0).text));
    ui->actionEnd->trigger();
    QVERIFY2(answering->boxes().isEmpty(), qPrintable(answering->boxes().value(0).text));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
}

void NetworkWindowTest::addressCheck_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url"); // empty: Connect stays disabled
    QTest::newRow("name") << 0 << "robot.local" << "rfc2217://robot.local:4000";
    QTest::newRow("IPv4, raw TCP") << 1 << "192.168.1.20" << "socket://192.168.1.20:4000";
    QTest::newRow("bare IPv6") << 0 << "fe80::1" << "rfc2217://[fe80::1]:4000";
    QTest::newRow("bracketed IPv6") << 0 << "[::1]" << "rfc2217://[::1]:4000";
    QTest::newRow("spaces around") << 0 << "  robot " << "rfc2217://robot:4000";
    QTest::newRow("empty") << 0 << "" << "";
    QTest::newRow("space inside") << 0 << "my robot" << "";
    QTest::newRow("a port typed too") << 0 << "robot:4000" << "";
    QTest::newRow("gensio syntax") << 0 << "tcp,robot" << "";
    QTest::newRow("shell") << 0 << "$(reboot)" << "";
}

void NetworkWindowTest::addressCheck()
{
    QFETCH(int, protocol);
    QFETCH(QString, host);
    QFETCH(QString, url);
    NetworkCameraDialog dialog({});
    dialog.findChild<QComboBox *>("cameraProtocol")->setCurrentIndex(protocol);
    dialog.findChild<QLineEdit *>("cameraHost")->setText(host);
    QCOMPARE(dialog.url(), url);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), !url.isEmpty());
    QCOMPARE(dialog.findChild<QLabel *>("addressProblem")->isVisibleTo(&dialog), !url.isEmpty() ? false : !host.trimmed().isEmpty());
}

TRAKEYE_UI_TEST_MAIN(NetworkWindowTest)
#include "tst_mainwindownetwork.moc"
