// Image transfer: a colour frame column by column into any window of a caller's buffer, the
// tracking bitmap, and the two dumps to the camera's card.
#include "trakeye.h"

#include <cstddef>

namespace {
constexpr uint32_t commandTimeoutMs = 1000;
constexpr uint32_t columnTimeoutMs = 1000;
constexpr uint32_t dumpTimeoutMs = 3600000;
constexpr int carriageReturn = 13;

// 640 >> shift columns or 480 >> shift rows; shifts the camera could never accept give none.
unsigned shifted(unsigned full, int shift)
{
    return shift >= 0 && shift < 32 ? full >> shift : 0;
}
}

// The camera sends C = 640 >> h column blocks, each a "DAT:" header ("DAT: " from firmware 1.02
// on), R = 480 >> v pixels of two bytes (low byte first) from the top row down, and CR; then its
// prompt. Every column has its own one-second budget, so a slow line never times out a frame as a
// whole. Pixels outside the window are read and dropped; a null buffer drops all of them.
int Trakeye::sendFrame(int horizontalResolution, int verticalResolution, uint16_t *buffer,
                       unsigned horizontalSize, unsigned horizontalOffset,
                       unsigned verticalSize, unsigned verticalOffset)
{
    resetProgress(0);
    int result = format("SF %d %d\r", horizontalResolution, verticalResolution);
    if (result != 0)
        return result;
    result = commandAck(commandBuffer, commandTimeoutMs);
    if (result != 0)
        return result;
    try {
        const unsigned columns = shifted(640, horizontalResolution);
        const unsigned rows = shifted(480, verticalResolution);
        if (columns == 0) {
            expectPrompt();
            return TRAKEYE_OK;
        }
        resetProgress(columns);
        const char *header = (version == 100 || version == 101) ? "DAT:" : "DAT: ";
        for (unsigned x = 0; x < columns; ++x) {
            setReadTimeout(columnTimeoutMs);
            receiveDataLine();
            if (lineIs(":"))
                return TRAKEYE_UNEXPECTED_REPLY; // the frame ended early
            if (!lineIs(header))
                return TRAKEYE_UNEXPECTED_REPLY;
            // The column's pixel bytes arrive as one block: at most 2 x 480 bytes.
            readBinary(scratch, 2 * rows, 2 * rows, 0);
            const bool keepColumn = buffer && x >= horizontalOffset && x - horizontalOffset < horizontalSize;
            if (keepColumn) {
                uint16_t *pixel = buffer + (x - horizontalOffset);
                for (unsigned y = verticalOffset; y < rows && y - verticalOffset < verticalSize; ++y)
                    pixel[std::size_t(y - verticalOffset) * horizontalSize] =
                        uint16_t(scratch[2 * y + 1] << 8 | scratch[2 * y]);
            }
            if (readWithTimeout() != carriageReturn)
                return TRAKEYE_UNEXPECTED_REPLY;
            // Released after the column's pixels are in the buffer: a reader of the count may
            // read every column below it while the frame is still arriving.
            progressDone.store(x + 1, std::memory_order_release);
        }
        expectPrompt(); // on the last column's budget
        return TRAKEYE_OK;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// The 600 bitmap bytes follow the ACK line directly, with no header; then CR and the prompt, all
// on the command's one budget.
int Trakeye::sendBitmap(Trakeye_image_data_t *image)
{
    if (!image)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = commandAck("SB\r", commandTimeoutMs);
    if (result != 0)
        return result;
    try {
        readBinary(image->bitmap, sizeof image->bitmap, sizeof image->bitmap, 0);
        if (readWithTimeout() != carriageReturn)
            return TRAKEYE_UNEXPECTED_REPLY;
        expectPrompt();
        return TRAKEYE_OK;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// The camera saves to its card under names of its own choice; the prompt says it is done.
int Trakeye::dumpFrame(int horizontalResolution, int verticalResolution)
{
    return formattedPrompt(dumpTimeoutMs, "DF %d %d\r", horizontalResolution, verticalResolution);
}

int Trakeye::dumpBitmap() { return commandPrompt("DB\r", dumpTimeoutMs); }
