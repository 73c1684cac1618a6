#include "sessionpictures.h"

#include <algorithm>

namespace {

// The command the host's bytes end with, when it is a frame or bitmap request.
struct Request {
    bool frame = false, bitmap = false;
    int horizontal = 0, vertical = 0;
};

Request requestAtEnd(const QByteArray &sent)
{
    Request request;
    if (!sent.endsWith('\r'))
        return request;
    const int start = sent.lastIndexOf('\r', sent.size() - 2) + 1;
    const QByteArray line = sent.mid(start, sent.size() - 1 - start).trimmed();
    if (line == "SB") {
        request.bitmap = true;
    } else if (line.startsWith("SF ")) {
        const QList<QByteArray> words = line.split(' ');
        bool okH = false, okV = false;
        if (words.size() == 3) {
            request.horizontal = words[1].toInt(&okH);
            request.vertical = words[2].toInt(&okV);
        }
        request.frame = okH && okV && request.horizontal >= 0 && request.horizontal <= 3 && request.vertical >= 0
                        && request.vertical <= 3;
    }
    return request;
}

// A frame reply: "ACK\r", a "DAT: " (or, from early firmware, "DAT:") block a column of two bytes
// a pixel, low byte first, from the top down, each ended by CR, then the prompt.
bool decodeFrame(const QByteArray &reply, const Request &request, SessionPicture *picture)
{
    const int columns = 640 >> request.horizontal, rows = 480 >> request.vertical;
    int at = reply.indexOf("ACK\r");
    if (at < 0)
        return false;
    at += 4;
    picture->kind = SessionPicture::Frame;
    picture->width = columns;
    picture->height = rows;
    picture->pixels.assign(size_t(columns) * size_t(rows), 0);
    // The header's form is the first column's: with its blank, unless that block only fits
    // without it. Every column has the same.
    int header = 5;
    if (reply.size() <= at + 5 + 2 * rows || reply.at(at + 5 + 2 * rows) != '\r' || reply.mid(at + 4, 1) != " ")
        header = 4;
    for (int x = 0; x < columns; ++x) {
        if (!reply.mid(at, header).startsWith("DAT:"))
            return false;
        const int data = at + header;
        if (reply.size() <= data + 2 * rows || reply.at(data + 2 * rows) != '\r')
            return false;
        for (int y = 0; y < rows; ++y) {
            const auto low = uint8_t(reply.at(data + 2 * y)), high = uint8_t(reply.at(data + 2 * y + 1));
            picture->pixels[size_t(y) * size_t(columns) + size_t(x)] = uint16_t(high << 8 | low);
        }
        at = data + 2 * rows + 1;
    }
    return reply.mid(at, 1) == ":";
}

// A bitmap reply: "ACK\r", the 600 bytes, CR and the prompt.
bool decodeBitmap(const QByteArray &reply, SessionPicture *picture)
{
    const int at = reply.indexOf("ACK\r");
    constexpr int size = int(sizeof picture->bitmap.bitmap);
    if (at < 0 || reply.size() < at + 4 + size + 2 || reply.mid(at + 4 + size, 2) != "\r:")
        return false;
    picture->kind = SessionPicture::Bitmap;
    std::copy_n(reply.constData() + at + 4, size, reinterpret_cast<char *>(picture->bitmap.bitmap));
    return true;
}

} // namespace

QList<SessionPicture> sessionPictures(const WireSession &session)
{
    QList<SessionPicture> pictures;
    for (int s = 0; s < session.sections.size(); ++s) {
        QByteArray sent, reply;
        Request pending;
        qint64 lastUs = 0;
        // The camera's answer to a request is everything it sends until the host sends again.
        auto finish = [&] {
            if (pending.frame || pending.bitmap) {
                SessionPicture picture;
                picture.section = s;
                picture.elapsedUs = lastUs;
                if (pending.frame ? decodeFrame(reply, pending, &picture) : decodeBitmap(reply, &picture))
                    pictures.append(std::move(picture));
            }
            pending = Request();
            reply.clear();
        };
        for (const WireRecord &record : session.sections[s].records) {
            if (record.sent) {
                finish();
                sent += record.bytes;
                if (sent.size() > 64)
                    sent = sent.right(64);
                pending = requestAtEnd(sent);
            } else if (pending.frame || pending.bitmap) {
                reply += record.bytes;
                lastUs = record.elapsedUs;
            }
        }
        finish();
    }
    return pictures;
}
