// A libFuzzer target for the camera client's reply reader. Arbitrary camera output is fed to
// every reply shape through an in-memory channel in place of the serial port: line reads,
// ACK/NCK/ERR/MSG/prompt replies, values and records, T/S/H/F packets, listings, file reads (both
// forms), frame columns and the bitmap.
//
// Input: byte 0 picks the operation, byte 1 its arguments (window, resolution, firmware); the
// rest is what the camera sends after the command. The idle step's echo, which every command
// waits for first, is answered by the channel itself, so the input goes straight to the reply.
// When the input runs out the channel reports a failed port, so no wait outlasts the input.
// The camera's bytes pass through a pipe and are read back by the serial port's own reader
// (PortReader, with a small buffer), so its buffering, stop-byte and direct reads meet every reply.

#include "portreader.h"
#include "trakeye.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

class MemoryChannel : public LinkChannel
{
public:
    explicit MemoryChannel(const char *firmware)
        : echo(std::string(":ACK\rTrakeye v") + firmware + "\r:"), reader(256)
    {
        if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
            __builtin_trap();
        fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20); // room for the longest input
        reader.setDescriptor(pipeFds[0]);
        reader.received = [this](const char *, std::size_t count) { inPipe -= count; };
    }

    // The reply to the next command (or, for a packet reader, the stream already arriving).
    void load(const uint8_t *data, std::size_t size, bool now)
    {
        char drain[4096];
        while (::read(pipeFds[0], drain, sizeof drain) > 0) {
        }
        reader.setDescriptor(pipeFds[0]);
        inPipe = 0;
        line.clear();
        reply.assign(reinterpret_cast<const char *>(data), size);
        if (now)
            push(reply);
        replyPending = !now;
    }

    void setBaudRate(int) override {}
    void flush() override {}
    std::size_t take(unsigned char *data, std::size_t size, int stop) override
    {
        return reader.take(data, size, stop);
    }
    std::size_t waiting() const override { return reader.buffered() + inPipe; }
    int peek() const override { return reader.peek(); }
    bool waitForBytes(int) override
    {
        if (reader.buffered() == 0 && inPipe != 0)
            reader.fill();
        return waiting() != 0;
    }
    std::size_t write(const void *data, std::size_t size) override
    {
        const char *bytes = static_cast<const char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\0')
                continue;
            if (bytes[i] != '\r') {
                line += bytes[i];
                continue;
            }
            if (line == "GV")
                push(echo);
            else if (line == "DM 0" && !connected)
                push("ACK\r:");
            else if (!line.empty() && replyPending) {
                push(reply);
                replyPending = false;
            }
            line.clear();
        }
        return size;
    }
    bool failed() const override { return waiting() == 0; }

    bool connected = false;

private:
    std::string echo;
    std::string reply;
    std::string line;
    bool replyPending = false;

    void push(const std::string &bytes)
    {
        const ssize_t written = ::write(pipeFds[1], bytes.data(), bytes.size());
        if (written > 0)
            inPipe += std::size_t(written);
    }

    int pipeFds[2] = {-1, -1};
    mutable PortReader reader;
    std::size_t inPipe = 0; // bytes written to the pipe and not yet read
};

struct Camera {
    explicit Camera(const char *firmware) : channel(firmware)
    {
        client.setChannel(&channel);
        channel.load(nullptr, 0, false);
        if (client.attach() != 0)
            __builtin_trap();
        channel.connected = true;
    }
    MemoryChannel channel;
    Trakeye client;
};

bool sink(void *context, const unsigned char *bytes, std::size_t count)
{
    auto *kept = static_cast<std::size_t *>(context);
    if (count && bytes[count - 1] == 0xFF && *kept > 8192)
        return false; // a sink that gives up now and then
    *kept += count;
    return true;
}

template <typename Record> void readPacket(Trakeye &client, int (Trakeye::*reader)(Record *))
{
    Record record;
    std::memset(&record, 0, sizeof record);
    (client.*reader)(&record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static Camera early("1.00");
    static Camera late("1.02");
    if (size < 2)
        return 0;
    const unsigned operation = data[0] % 28;
    const unsigned argument = data[1];
    Camera &camera = (argument & 0x80) ? early : late;
    Trakeye &client = camera.client;
    const bool packet = operation >= 4 && operation <= 13; // readers send nothing
    camera.channel.load(data + 2, size - 2, packet);

    switch (operation) {
    case 0: client.getButtonState(); break;
    case 1: client.negativeMode(1); break;
    case 2: { Trakeye_tracking_parameters_t p; client.getTrackingParameters(&p); break; }
    case 3: { Trakeye_tracking_window_t w; client.getTrackingWindow(&w); break; }
    case 4: readPacket(client, &Trakeye::getTypeTDataPacket); break;
    case 5: readPacket(client, &Trakeye::getTypeSDataPacket); break;
    case 6: readPacket<Trakeye_histogram_data_1_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 7: readPacket<Trakeye_histogram_data_2_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 8: readPacket<Trakeye_histogram_data_4_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 9: readPacket<Trakeye_histogram_data_8_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 10: readPacket<Trakeye_histogram_data_16_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 11: readPacket<Trakeye_histogram_data_32_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 12: readPacket<Trakeye_histogram_data_64_t>(client, &Trakeye::getTypeHDataPacket); break;
    case 13: readPacket(client, &Trakeye::getTypeFDataPacket); break;
    case 14: {
        std::vector<Trakeye_directory_entry_t> entries(argument & 7);
        client.listDirectory(entries.empty() ? nullptr : entries.data(), unsigned(entries.size()), (argument >> 3) & 7);
        break;
    }
    case 15: {
        std::vector<char> buffer(argument & 0x3F);
        client.filePrint("A.TXT", buffer.empty() ? nullptr : buffer.data(), unsigned(buffer.size()), (argument >> 6) & 1 ? 5 : 0);
        break;
    }
    case 16: {
        std::size_t kept = 0;
        uint64_t fileSize = 0;
        client.filePrintTo("A.TXT", sink, &kept, &fileSize);
        break;
    }
    case 17: { Trakeye_disk_space_t s; client.diskSpace(&s); break; }
    case 18: { Trakeye_disk_information_t d; client.diskInformation(&d); break; }
    case 19: case 20: case 21: {
        // Every resolution; a window that may be narrower, shorter or offset.
        const int h = int(argument & 3), v = int((argument >> 2) & 3);
        const unsigned width = 640u >> h, height = 480u >> v;
        const unsigned offset = (argument & 0x10) ? 3 : 0;
        const unsigned shrink = (argument & 0x20) ? 5 : 0;
        std::vector<uint16_t> pixels(std::size_t(width) * height);
        client.sendFrame(h, v, operation == 21 ? nullptr : pixels.data(), width - shrink, offset, height - shrink, offset);
        break;
    }
    case 22: { Trakeye_image_data_t image; client.sendBitmap(&image); break; }
    case 23: client.trackColor(); break;
    case 24: client.dumpFrame(0, 0); break;
    case 25: client.idleCamera(); break;
    case 26: client.registerRead(int(argument)); break;
    case 27: client.changeDirectory("DCIM"); break;
    }
    return 0;
}
