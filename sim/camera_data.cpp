// The camera's data commands: tracking, statistics and histogram streams, frames, the bitmap and
// dumps to the card.
#include "camera.h"

#include "wire.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace sim {

namespace {

constexpr double kSensorRate = 30.0;         // pictures a second
constexpr int kFrameBatchBytes = 64 * 1024;  // frames go out in batches of whole columns

QByteArray numbers(char type, std::initializer_list<int> values)
{
    QByteArray text(1, type);
    for (int v : values)
        text += ' ' + QByteArray::number(v);
    return text + '\r';
}

} // namespace

Image VirtualCamera::frameAt(int width, int height)
{
    const int dx = (servos[0].pulse - 1500) * 320 / 750;
    const int dy = (servos[1].pulse - 1500) * 240 / 750;
    return captureFrame(scene, sensor, options.still ? 0.0 : now(), frameCount, dx, dy, width, height,
                        options.still);
}

// The true pixels of the scene's targets in the view the camera tracks now, 160 x 120 at the
// tracking image's sample points: an indexed PNG whose index is the target's number (0 the wall),
// with a colour table so it can be looked at too. The answer names each target's pixel count.
QString VirtualCamera::writeTruth(const QString &file)
{
    const int dx = (servos[0].pulse - 1500) * 320 / 750;
    const int dy = (servos[1].pulse - 1500) * 240 / 750;
    std::vector<uint8_t> labels;
    if (!scene.targets(options.still ? 0.0 : now(), dx, dy, sensor.mirror, sensor.flip, 160, 120, &labels))
        return QStringLiteral("truth: a scene of pictures holds no known targets");
    const QStringList names = Scene::targetNames();
    QImage picture(160, 120, QImage::Format_Indexed8);
    QList<QRgb> colours{qRgb(0, 0, 0), qRgb(230, 50, 40), qRgb(40, 170, 60), qRgb(40, 80, 200),
                        qRgb(220, 200, 40), qRgb(160, 60, 170)};
    while (colours.size() < names.size() + 1)
        colours << qRgb(255, 255, 255);
    picture.setColorTable(colours);
    std::vector<int> counts(size_t(names.size() + 1), 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint8_t label = labels[size_t(y * 160 + x)];
            picture.setPixel(x, y, label);
            ++counts[label];
        }
    if (!picture.save(file, "PNG"))
        return QStringLiteral("truth: cannot write %1").arg(file);
    QStringList shown;
    for (int i = 0; i < names.size(); ++i)
        if (counts[size_t(i + 1)] > 0)
            shown << QStringLiteral("%1 %2 (%3)").arg(i + 1).arg(names[i]).arg(counts[size_t(i + 1)]);
    return QStringLiteral("truth %1: %2").arg(file, shown.isEmpty() ? QStringLiteral("no target in view")
                                                                     : shown.join(QStringLiteral(", ")));
}

// The camera tracks the pixels it would send: the sensor's picture in RGB 5-6-5, read back the way
// the host expands it.
Image VirtualCamera::trackingImage()
{
    return asReceived(frameAt(160, 120));
}

// The sensor makes 30 pictures a second. A stream asked for more frames (--fps above that, or 0)
// sends packets of the latest picture again until the next one is due, so the camera's own
// rendering does not limit how fast it can stream.
const Image &VirtualCamera::streamImage()
{
    const double t = now();
    if ((options.fps > 0 && options.fps <= kSensorRate) || streamPictureAt < 0
        || t - streamPictureAt >= 1.0 / kSensorRate) {
        streamPicture = trackingImage();
        streamPictureAt = t;
    }
    return streamPicture;
}

TrackingResult VirtualCamera::currentTracking(const Image &image) const
{
    return track(image, window, thresholds, invertedFilter, noiseFilter);
}

bool VirtualCamera::streamResultsCurrent()
{
    StreamResults &kept = streamResults;
    if (kept.pictureAt == streamPictureAt && streamPictureAt >= 0 && kept.thresholds == thresholds
        && kept.window == window && kept.inverted == invertedFilter && kept.noiseFilter == noiseFilter)
        return true;
    kept.pictureAt = streamPictureAt;
    kept.thresholds = thresholds;
    kept.window = window;
    kept.inverted = invertedFilter;
    kept.noiseFilter = noiseFilter;
    kept.tracked = kept.measured = false;
    return false;
}

const TrackingResult &VirtualCamera::streamTracking()
{
    if (!streamResultsCurrent() || !streamResults.tracked) {
        streamResults.tracking = currentTracking(streamPicture);
        streamResults.tracked = true;
    }
    return streamResults.tracking;
}

const Statistics &VirtualCamera::streamStatistics()
{
    if (!streamResultsCurrent() || !streamResults.measured) {
        streamResults.statistics = statistics(streamPicture, window);
        streamResults.measured = true;
    }
    return streamResults.statistics;
}

QByteArray VirtualCamera::bitmapPacket(const Bitmap &bitmap) const
{
    return "F " + QByteArray(reinterpret_cast<const char *>(bitmap.bytes.data()), 600) + '\r';
}

bool VirtualCamera::dataCommand(const QByteArray &name, const QList<long> &a)
{
    auto inRange = [&a](int count, long low, long high) {
        if (a.size() != count)
            return false;
        for (long v : a)
            if (v < low || v > high)
                return false;
        return true;
    };
    auto startStream = [this](Stream kind) {
        ack();
        stream = kind;
        switchingPhase = false;
        nextFrameAt = now();
        streamPictureAt = -1; // a new stream starts with a new picture
    };
    if (name == "TC") {
        if (a.size() == 6) {
            if (!inRange(6, 0, 255) || a[0] > a[1] || a[2] > a[3] || a[4] > a[5])
                return nck(), true;
            thresholds = {int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5])};
        } else if (!a.isEmpty()) {
            return nck(), true;
        }
        startStream(Stream::Track);
        return true;
    }
    if (name == "TW") {
        if (!inRange(3, 0, 255))
            return nck(), true;
        // The colour in the window now, give or take the ranges, becomes the tracked colour.
        thresholds = windowThresholds(trackingImage(), window, int(a[0]), int(a[1]), int(a[2]));
        monitorFreeze = false; // new thresholds unfreeze the monitor, as with "ST"
        startStream(Stream::Track);
        return true;
    }
    if (name == "GM") {
        if (!a.isEmpty())
            return nck(), true;
        startStream(Stream::Mean);
        return true;
    }
    if (name == "GH") {
        if (a.size() != 2 || a[0] < 0 || a[0] > 2 || a[1] < 0 || a[1] > 6)
            return nck(), true;
        histogramChannel = int(a[0]);
        histogramExponent = int(a[1]);
        startStream(Stream::Histogram);
        return true;
    }
    if (name == "SF" || name == "DF") {
        if (!inRange(2, 0, 3))
            return nck(), true;
        if (name == "SF")
            sendFrame(int(a[0]), int(a[1]));
        else
            dump(true, int(a[0]), int(a[1]));
        return true;
    }
    if (name == "SB" || name == "DB") {
        if (!a.isEmpty())
            return nck(), true;
        if (name == "SB")
            sendBitmap();
        else
            dump(false, 0, 0);
        return true;
    }
    return false;
}

void VirtualCamera::streamFrame()
{
    const Image &image = streamImage();
    ++frameCount;
    bool sent = true;
    switch (stream) {
    case Stream::Track:
    case Stream::Mean:
        // Switching mode alternates the two packets frame by frame, the stream's own type first.
        if ((stream == Stream::Track) != (switchingMode && switchingPhase))
            sendTrackingPacket(lineMode);
        else
            sendStatisticsPacket(lineMode);
        switchingPhase = switchingMode && !switchingPhase;
        break;
    case Stream::Histogram:
        sendHistogramPacket(image, lineMode);
        break;
    case Stream::None:
        sent = false;
        break;
    }
    if (!sent || wire->inputWaiting())
        return; // the run loop hands the host's byte to receive(), which ends the stream
    if (pollMode) {
        stream = Stream::None;
        prompt();
        return;
    }
    // Keep the sensor's cadence; a slow line simply makes every frame late. Without a frame
    // rate the next frame is due at once, so the line (or the host) sets the pace.
    nextFrameAt += options.fps > 0 ? 1.0 / options.fps : 0.0;
    const double t = now();
    if (nextFrameAt < t)
        nextFrameAt = t;
}

void VirtualCamera::sendTrackingPacket(bool withBitmap)
{
    const TrackingResult &r = streamTracking();
    steerServos(r);
    QByteArray packet = numbers('T', {r.mx, r.my, r.x1, r.y1, r.x2, r.y2, r.pixels, r.confidence});
    if (withBitmap)
        packet += bitmapPacket(r.bitmap);
    sendInterruptible(packet);
}

void VirtualCamera::sendStatisticsPacket(bool withBitmap)
{
    const Statistics &s = streamStatistics();
    QByteArray packet = numbers('S', {s.mean[0], s.mean[1], s.mean[2], s.median[0], s.median[1], s.median[2],
                                      s.mode[0], s.mode[1], s.mode[2], s.stdev[0], s.stdev[1], s.stdev[2]});
    if (withBitmap)
        packet += bitmapPacket(streamTracking().bitmap);
    sendInterruptible(packet);
}

void VirtualCamera::sendHistogramPacket(const Image &image, bool withBitmap)
{
    const TrackingResult &tracked = streamTracking();
    const std::vector<int> bins = histogram(image, window, histogramChannel, histogramExponent,
                                            histogramTracking ? &tracked.mask : nullptr);
    QByteArray packet = "H";
    for (int v : bins)
        packet += ' ' + QByteArray::number(v);
    packet += '\r';
    if (withBitmap)
        packet += bitmapPacket(tracked.bitmap);
    sendInterruptible(packet);
}

void VirtualCamera::steerServos(const TrackingResult &r)
{
    if (r.pixels == 0)
        return;
    // A PD controller per axis; gains are in thousandths of the correction that would centre the
    // ball in one step (one tracking pixel is 9.375 us of pan, 12.5 us of tilt).
    const int errors[2] = {r.mx - 80, r.my - 60};
    const double microsecondsPerPixel[2] = {9.375, 12.5};
    for (int i = 0; i < 2; ++i) {
        Servo &servo = servos[i];
        if (!servo.automatic)
            continue;
        const int e = errors[i];
        const double step = (servo.proportional * e + servo.derivative * (e - servo.lastError)) / 1000.0
                            * microsecondsPerPixel[i];
        servo.lastError = e;
        const int move = int(std::lround(servo.reversed ? -step : step));
        servo.pulse = std::clamp(servo.pulse + move, 750, 2250);
    }
}

void VirtualCamera::sendFrame(int h, int v)
{
    const int columns = 640 >> h, rows = 480 >> v;
    const Image frame = frameAt(columns, rows);
    ++frameCount;
    ack();
    const QByteArray header = (version == 100 || version == 101) ? "DAT:" : "DAT: ";
    QByteArray batch;
    batch.reserve(kFrameBatchBytes + rows * 2 + 8);
    for (int x = 0; x < columns; ++x) {
        batch += header;
        for (int y = 0; y < rows; ++y) {
            const uint16_t p = toRgb565(frame.pixel(x, y));
            batch += char(p & 0xFF);
            batch += char(p >> 8);
        }
        batch += '\r';
        if (batch.size() >= kFrameBatchBytes || x == columns - 1) {
            if (!sendInterruptible(batch))
                return; // the host broke in (its byte is handled as a normal one), or the cable went
            batch.clear();
            runControls(); // the button, status and the next command's faults need not wait for the frame
        }
    }
    prompt();
}

void VirtualCamera::sendBitmap()
{
    const TrackingResult r = currentTracking(trackingImage());
    ++frameCount;
    send("ACK\r" + QByteArray(reinterpret_cast<const char *>(r.bitmap.bytes.data()), 600) + "\r:");
}

void VirtualCamera::dump(bool frame, int h, int v)
{
    if (errorNextCard != 0 || !cardReady()) {
        ack();
        error(errorNextCard != 0 ? errorNextCard : -15);
        errorNextCard = 0;
        prompt();
        return;
    }
    QByteArray content;
    if (frame) {
        content = frameBmp(frameAt(640 >> h, 480 >> v));
    } else {
        const TrackingResult r = currentTracking(trackingImage());
        QImage bitmap(80, 60, QImage::Format_Mono);
        bitmap.setColor(0, qRgb(0, 0, 0));
        bitmap.setColor(1, qRgb(255, 255, 255));
        for (int row = 0; row < 60; ++row)
            for (int column = 0; column < 80; ++column)
                bitmap.setPixel(column, row, r.bitmap.get(row, column) ? 1 : 0);
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        bitmap.save(&buffer, "BMP");
    }
    ++frameCount;
    ack();
    const QByteArray name = card.freeName(frame ? "FRAME" : "TRACK", "BMP");
    const int result = name.isEmpty() ? -17 : card.writeFile(name, content);
    if (result != 0)
        error(result);
    else
        message("saved " + name);
    prompt();
}

} // namespace sim
