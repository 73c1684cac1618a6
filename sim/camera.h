#pragma once
// VirtualCamera: the camera board's firmware, run against a Wire.
//
// One thread runs run(): it assembles command lines from the host's bytes (NUL bytes are line
// noise and dropped), answers each line ("ACK" or "NCK", data lines, "MSG"/"ERR" lines, then the
// prompt ":"), keeps every setting, and produces the data streams at the camera's frame rate until
// a byte arrives from the host. Control commands (the button, the input pins, faults, status) come
// from other threads through postControl() and are carried out on the camera thread between
// bytes, and also while a long reply goes out; faults on the line (drop, garble, hangup) go to the
// port at once. The camera's line speed is 19200 after power-on and after "RS", changed by "BM".

#include "fatvolume.h"
#include "scene.h"
#include "sensor.h"
#include "vision.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace sim {

class Wire;
class VirtualPort;

struct CameraOptions {
    QByteArray firmware = "1.02";
    QString scenePath;   // empty: the rendered scene
    QString cardFolder;  // files to put on the card at start
    bool noCard = false;
    uint32_t seed = 1;
    QString name = QStringLiteral("virtual-camera");
    double fps = 30; // stream frames a second; 0: as fast as the line (or the host) takes them
    bool still = false; // the scene held at its start (the ball at rest), steady light, no sensor noise
};

class VirtualCamera
{
public:
    VirtualCamera(Wire *wire, const CameraOptions &options);
    ~VirtualCamera();

    bool prepare(QString *error); // loads the scene and the card
    // Runs until stop() is called; sends the power-on banner first, then calls `ready` (from the
    // camera thread), so the port can be advertised once the camera has booted.
    void run(const std::function<void()> &ready = {});
    void stop();

    // Queues a control command line (thread-safe); its output goes to `output`.
    void postControl(const QString &line);
    void setControlOutput(std::function<void(const QString &)> output);
    // The port whose byte-level faults the control commands set (null: none); it also carries out
    // the control commands while a paced reply waits for the line. Set before the camera runs.
    void setPort(VirtualPort *port);
    // The words of the control channel, for the help texts.
    static QStringList controlHelp();
    // Checks a control line; empty when it is valid, else the reason.
    static QString checkControl(const QString &line);

    // One turn of the run loop: control commands, a due stream frame, or one host byte waited
    // for at most waitMs. Unit tests drive the camera with it.
    void step(int waitMs);
    void receive(int byte); // handles one host byte
    void powerOn();         // reset state at 19200 and the banner

private:
    struct Command;
    using Arguments = QList<QByteArray>;

    // --- Line and replies ---
    void execute(const QByteArray &line);
    void send(const QByteArray &bytes);
    bool sendInterruptible(const QByteArray &bytes);
    void prompt();
    void ack();
    void nck();
    void value(long number);
    void error(int code, bool alternative = false);
    void message(const QByteArray &text);
    void banner();
    void reset();
    double now() const;

    // --- Settings (camera.cpp) ---
    bool settingCommand(const QByteArray &name, const QList<long> &args);
    bool queryCommand(const QByteArray &name, const QList<long> &args);

    // --- Data (camera_data.cpp) ---
    enum class Stream { None, Track, Mean, Histogram };
    bool dataCommand(const QByteArray &name, const QList<long> &args);
    Image trackingImage();
    const Image &streamImage();
    TrackingResult currentTracking(const Image &image) const;
    // The tracking and statistics of the stream's picture (streamImage()), worked out once a
    // picture: a stream faster than the sensor sends the same picture's results again for as long
    // as the settings they depend on stay as they were.
    const TrackingResult &streamTracking();
    const Statistics &streamStatistics();
    bool streamResultsCurrent();
    void streamFrame();
    void sendTrackingPacket(bool lineMode); // of the stream's picture
    void sendStatisticsPacket(bool lineMode);
    void sendHistogramPacket(const Image &image, bool lineMode);
    void steerServos(const TrackingResult &result);
    void sendFrame(int h, int v);
    void sendBitmap();
    void dump(bool frame, int h, int v);
    QByteArray bitmapPacket(const Bitmap &bitmap) const;
    Image frameAt(int width, int height);
    // Writes which target each tracking pixel of the present view shows (see Scene::targets()).
    QString writeTruth(const QString &file);

    // --- Card (camera_card.cpp) ---
    bool cardCommand(const QByteArray &name, const Arguments &args);
    bool cardReady();

    // --- Control (control.cpp) ---
    void runControls();
    void stall(int ms);
    void control(const QStringList &words);
    bool lineFault(const QStringList &words); // drop, garble or hangup on the port (not null)
    QString status() const;

    Wire *wire;
    VirtualPort *virtualPort = nullptr;
    CameraOptions options;
    int version = 0; // the firmware text read as major * 100 + minor, like the host does
    Scene scene;
    FatVolume card;
    QElapsedTimer clock;
    std::atomic<bool> stopping{false};

    // Line assembly and command state
    QByteArray line;
    bool lineOverflow = false;
    bool asleep = false;
    bool rebooting = false;
    double rebootEnds = 0;
    bool awaitingSpeedConfirm = false;
    int previousSpeed = 19200;
    double speedConfirmDeadline = 0;
    bool messages = true; // "DM": MSG lines about what the camera does

    // Settings
    SensorSettings sensor;
    Thresholds thresholds;
    TrackingWindow window;
    bool pollMode = false, lineMode = false, switchingMode = false, histogramTracking = false;
    bool invertedFilter = false;
    int noiseFilter = 0;
    bool monitor = true, monitorFreeze = true, monitorSignal = false;
    struct Servo {
        int pulse = 1500;
        bool active = false;
        bool automatic = false, reversed = false;
        int proportional = 400, derivative = 100;
        int lastError = 0;
        bool pinOutput = false, pinHigh = false;
        int inputLevel = 0;
    } servos[2];
    bool ledOn = true;
    long ledFrequency = 0;
    uint8_t registers[256] = {};
    int outputsMask = 0, outputsValue = 0;

    // Button
    bool buttonDown = false;
    bool buttonPressedFlag = false, buttonReleasedFlag = false;
    double buttonPressedAt = 0, buttonHeld = 0;

    // Stream
    Stream stream = Stream::None;
    int histogramChannel = 0, histogramExponent = 0;
    double nextFrameAt = 0;
    long frameCount = 0;
    bool switchingPhase = false;
    Image streamPicture; // the sensor's latest picture, for streams faster than the sensor
    double streamPictureAt = -1;
    struct StreamResults {
        double pictureAt = -1; // the stream picture they belong to, and the settings they used
        Thresholds thresholds;
        TrackingWindow window;
        bool inverted = false;
        int noiseFilter = 0;
        bool tracked = false, measured = false;
        TrackingResult tracking;
        Statistics statistics;
    } streamResults;

    // Card
    bool cardMounted = true;

    // Faults for the next reply
    int stallMs = 0;
    double stallEnds = 0; // while a stall holds up an answer
    bool nckNext = false;
    QByteArray refuseNext; // the name of a command to answer with NCK when it next comes
    int errorNextCard = 0;
    bool longLineNext = false;

    // Control channel
    std::mutex controlMutex;
    std::condition_variable controlsPosted; // a control command came, or stop()
    QStringList controls;
    std::function<void(const QString &)> controlOutput;
};

} // namespace sim
