// Data packets of a running stream (T, S, H and F) and the helpers on the 80 x 60 tracking
// bitmap. A packet reader sends nothing: it takes the next packet of its type from the stream.
#include "trakeye.h"

#include "replyparse.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t packetTimeoutMs = 1000;
constexpr unsigned bitmapBytes = sizeof(Trakeye_image_data_t::bitmap);
constexpr int bitmapRows = 60;
constexpr int bitmapColumns = 80;
constexpr int carriageReturn = 13;
}

// Skips lines until one starting with `type` (left in replyBuffer), all within one budget.
// Packets of other types are passed over; an unwanted bitmap packet's raw bytes are skipped.
int Trakeye::waitForPacket(char type)
{
    if (connectionState == 0)
        return TRAKEYE_NOT_CONNECTED;
    try {
        setReadTimeout(packetTimeoutMs);
        for (;;) {
            receiveDataLine();
            if (replyBuffer[0] == type)
                return TRAKEYE_OK;
            if (replyBuffer[0] == ':')
                return TRAKEYE_NOT_STREAMING;
            if (lineIs("F ")) {
                readBinary(nullptr, 0, bitmapBytes, 0);
                if (readWithTimeout() != carriageReturn)
                    return TRAKEYE_UNEXPECTED_REPLY;
            }
        }
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::getTypeTDataPacket(Trakeye_tracking_data_t *packet)
{
    if (!packet)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = waitForPacket('T');
    if (result != 0)
        return result;
    return scanFields('T', packet, 8) == 8 ? TRAKEYE_OK
                                                                    : TRAKEYE_UNEXPECTED_REPLY;
}

int Trakeye::getTypeSDataPacket(Trakeye_statistics_data_t *packet)
{
    if (!packet)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = waitForPacket('S');
    if (result != 0)
        return result;
    return scanFields('S', packet, 12) == 12
               ? TRAKEYE_OK
               : TRAKEYE_UNEXPECTED_REPLY;
}

// An H line holds exactly N numbers after the "H": fewer, more or anything after the last one
// (even a space) is a wrong packet. Each value keeps its low 8 bits; one an int cannot hold is
// a wrong packet too.
template <int N>
int Trakeye::readHistogram(unsigned char (&bins)[N])
{
    const int result = waitForPacket('H');
    if (result != 0)
        return result;
    const char *cursor = replyBuffer + 1;
    for (int i = 0; i < N; ++i) {
        if (*cursor == '\0')
            return TRAKEYE_UNEXPECTED_REPLY;
        long long value = 0;
        if (!parseInteger(cursor, INT_MIN, INT_MAX, &value))
            return TRAKEYE_UNEXPECTED_REPLY;
        bins[i] = static_cast<unsigned char>(value & 0xFF);
    }
    return *cursor == '\0' ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_1_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_2_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_4_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_8_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_16_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_32_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::getTypeHDataPacket(Trakeye_histogram_data_64_t *packet)
{
    return packet ? readHistogram(packet->bins) : TRAKEYE_NULL_ARGUMENT;
}

// "F " then 600 raw bitmap bytes and CR, read on the budget of the wait.
int Trakeye::getTypeFDataPacket(Trakeye_image_data_t *packet)
{
    if (!packet)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = waitForPacket('F');
    if (result != 0)
        return result;
    if (!lineIs("F "))
        return TRAKEYE_UNEXPECTED_REPLY;
    try {
        readBinary(packet->bitmap, bitmapBytes, bitmapBytes, 0);
        return readWithTimeout() == carriageReturn ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// --- Bitmap helpers: row r is bytes 10r..10r+9, the most significant bit is the leftmost column ---

namespace {
bool insideBitmap(int row, int column)
{
    return row >= 0 && row < bitmapRows && column >= 0 && column < bitmapColumns;
}
}

int Trakeye::bitmapPixel(const Trakeye_image_data_t *image, int row, int column)
{
    if (!image || !insideBitmap(row, column))
        return TRAKEYE_NULL_ARGUMENT;
    return bitmapBit(*image, row, column) ? 1 : 0;
}

int Trakeye::setBitmapPixel(Trakeye_image_data_t *image, int row, int column, int value)
{
    if (!image || !insideBitmap(row, column))
        return TRAKEYE_NULL_ARGUMENT;
    setBitmapBit(*image, row, column, value != 0);
    return TRAKEYE_OK;
}

// Each byte is read before it is written, so the destination may be one of the sources.
int Trakeye::andBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                        const Trakeye_image_data_t *second)
{
    if (!destination || !first || !second)
        return TRAKEYE_NULL_ARGUMENT;
    for (unsigned i = 0; i < bitmapBytes; ++i)
        destination->bitmap[i] = first->bitmap[i] & second->bitmap[i];
    return TRAKEYE_OK;
}

int Trakeye::orBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                       const Trakeye_image_data_t *second)
{
    if (!destination || !first || !second)
        return TRAKEYE_NULL_ARGUMENT;
    for (unsigned i = 0; i < bitmapBytes; ++i)
        destination->bitmap[i] = first->bitmap[i] | second->bitmap[i];
    return TRAKEYE_OK;
}

int Trakeye::xorBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                        const Trakeye_image_data_t *second)
{
    if (!destination || !first || !second)
        return TRAKEYE_NULL_ARGUMENT;
    for (unsigned i = 0; i < bitmapBytes; ++i)
        destination->bitmap[i] = first->bitmap[i] ^ second->bitmap[i];
    return TRAKEYE_OK;
}

int Trakeye::invertBitmap(Trakeye_image_data_t *image)
{
    if (!image)
        return TRAKEYE_NULL_ARGUMENT;
    for (unsigned i = 0; i < bitmapBytes; ++i)
        image->bitmap[i] = uint8_t(~image->bitmap[i]);
    return TRAKEYE_OK;
}
