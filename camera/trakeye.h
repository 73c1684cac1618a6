#pragma once
// Trakeye: the client of the camera's serial protocol.
//
// How it works: every public operation is one blocking exchange with the camera. It first
// resynchronises the camera (idleCamera: three NUL bytes and "\rGV\r", then waits for the exact
// echo of prompt, ACK, banner and prompt, which also stops a running stream or wakes a sleeping
// camera), then writes its command and reads the reply through the SerialLink, in blocks where
// the reply's shape allows, all within a time budget on the link's clock. A failure found deep inside a reply is thrown as a
// private exception and caught at the operation's entry, which returns its code. A camera
// acknowledges every command at once, so however long an operation's budget (an hour for card
// work), 5 s of silence before the "ACK" ends it with -9.
//
// Error model: every operation returns an int. 0 or a positive value is success (some operations
// return a value, a count or a size); -1 to -27 are failures (TrakeyeResult below). Nothing here
// shows, logs or throws anything to the caller.
//
// Threading: one operation at a time per object. The process-wide object `camera` is shared by
// the window, the status poll and the stream loop, so all of them go through the wrappers in
// wrappers.h, which hold `cameraMutex` for the whole operation. The bitmap helpers and the
// attribute tests touch no camera and need no lock. The progress counters may be read from any
// thread at any time.

#include "seriallink.h"
#include "trakeye_records.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Result codes: the failures every operation may return.
enum TrakeyeResult : int {
    TRAKEYE_OK = 0,
    TRAKEYE_NULL_ARGUMENT = -1,
    TRAKEYE_NOT_CONNECTED = -2,
    TRAKEYE_REJECTED = -3,
    TRAKEYE_UNSUPPORTED_FIRMWARE = -4,
    TRAKEYE_UNEXPECTED_REPLY = -5,
    TRAKEYE_COMMAND_OVERFLOW = -6,
    TRAKEYE_REPLY_OVERFLOW = -7,
    TRAKEYE_NOT_STREAMING = -8,
    TRAKEYE_TIMEOUT = -9,
    // -10 to -27: errors reported by the camera in an "ERR" line (trakeyeErrorForSum).
    TRAKEYE_LAST_ERROR = -27
};

// The code an "ERR" line selects by the signed byte sum of the whole line (-5 for an unknown sum).
int trakeyeErrorForSum(int sum);
// Whether a name or text can be sent between double quotes: no double quote and no control
// character (below 0x20, and 0x7F). The card operations refuse any other with -1, sending nothing.
bool trakeyeQuotable(const char *text);

class Trakeye
{
public:
    Trakeye();
    Trakeye(const Trakeye &) = delete;
    Trakeye &operator=(const Trakeye &) = delete;

    // --- Connection ---
    int begin();
    // Connects to a camera that already runs at its connection speed, keeping its settings: when
    // it answers the idle step at 230400 or 115200 baud with a supported firmware at that speed,
    // only the message option of begin is set ("DM 0"); otherwise this is begin. On a line whose
    // server fixes the speed (raw TCP; SerialLink::carriesLineSettings), begin's reset and speed
    // change cannot work: there begin and attach only join a camera at its connection speed.
    int attach();
    int end();
    int reset();
    int getVersion();
    int idleCamera();
    int sleepLightly();
    int sleepDeeply();

    // --- Status and register queries ---
    int getButtonState();
    int getButtonDuration();
    int getButtonPressed();
    int getButtonReleased();
    int panInput();
    int tiltInput();
    int getInputs();
    int getServoPosition(int servo);
    int registerRead(int address);

    // --- Camera module ---
    int registerWrite(int address, int value, int mask);
    int setBrightness(int brightness);
    int setContrast(int contrast);
    int automaticGainControl(int active);
    int automaticWhiteBalance(int active);
    int horizontalMirror(int active);
    int verticalFlip(int active);
    int blackAndWhiteMode(int active);
    int negativeMode(int active);
    int testMode(int active);
    int colorTracking(int active);

    // --- Tracking ---
    int pollMode(int active);
    int lineMode(int active);
    int switchingMode(int active);
    int histogramTracking(int active);
    int invertedFilter(int active);
    int noiseFilter(int threshold);
    int setTrackingParameters(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax);
    int setTrackingParameters();
    int setTrackingWindow(int xMin, int yMin, int xMax, int yMax);
    int setTrackingWindow();
    int getTrackingParameters(Trakeye_tracking_parameters_t *parameters);
    int getTrackingWindow(Trakeye_tracking_window_t *window);

    // --- Monitor, servos, pins, LED ---
    int monitorOn();
    int monitorOff();
    int monitorFreeze(int active);
    int monitorSignal(int active);
    int setServoPosition(int servo, int active, int pulseLength);
    int automaticPan(int active, int reversed);
    int automaticTilt(int active, int reversed);
    int automaticPanParameters(int proportionalGain, int derivativeGain);
    int automaticTiltParameters(int proportionalGain, int derivativeGain);
    int panOutput(int direction, int output);
    int tiltOutput(int direction, int output);
    int setOutputs(int first, int second);
    int LEDOn(long frequency);
    int LEDOff();

    // --- Stream starts (the camera streams until the next command) ---
    int trackColor();
    int trackColor(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax);
    int trackWindow(int redRange, int greenRange, int blueRange);
    int getMean();
    int getHistogram(int channel, int binExponent);

    // --- Data packets of a running stream ---
    int getTypeTDataPacket(Trakeye_tracking_data_t *packet);
    int getTypeSDataPacket(Trakeye_statistics_data_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_1_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_2_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_4_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_8_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_16_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_32_t *packet);
    int getTypeHDataPacket(Trakeye_histogram_data_64_t *packet);
    int getTypeFDataPacket(Trakeye_image_data_t *packet);

    // --- Bitmap helpers (no camera, no lock) ---
    int bitmapPixel(const Trakeye_image_data_t *image, int row, int column);
    int setBitmapPixel(Trakeye_image_data_t *image, int row, int column, int value);
    int andBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                   const Trakeye_image_data_t *second);
    int orBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                  const Trakeye_image_data_t *second);
    int xorBitmaps(Trakeye_image_data_t *destination, const Trakeye_image_data_t *first,
                   const Trakeye_image_data_t *second);
    int invertBitmap(Trakeye_image_data_t *image);

    // --- Card ---
    int listDirectory(Trakeye_directory_entry_t *entries, unsigned size, unsigned offset);
    // Every entry of the listing handed to `sink` as it is read, with its index from 0; the
    // result as listDirectory's. An entry is only valid during the call.
    using EntrySink = void (*)(void *context, const Trakeye_directory_entry_t &entry, unsigned index);
    int listDirectoryTo(EntrySink sink, void *context);
    int filePrint(const char *name, char *buffer, unsigned size, unsigned offset);
    // The whole file handed to `sink` in blocks as it arrives, in constant memory and for any
    // size a FAT card holds (up to 4 GiB - 1); the size is stored in *fileSize (may be null)
    // once known. Returns 0 or a code; -1 also when the sink returns false, which ends the read at
    // once (the rest of the file is left to the next command's resynchronisation).
    using FileSink = bool (*)(void *context, const unsigned char *bytes, std::size_t count);
    int filePrintTo(const char *name, FileSink sink, void *context, uint64_t *fileSize);
    int diskSpace(Trakeye_disk_space_t *space);
    int diskInformation(Trakeye_disk_information_t *information);
    int changeDirectory(const char *name);
    int makeDirectory(const char *name);
    int removeEntry(const char *name);
    int moveEntry(const char *oldName, const char *newName);
    int changeAttributes(const char *name, const char *attributes);
    int printLine(const char *name, const char *text);
    int formatDisk();
    int unmountDisk();
    int isReadOnly(const Trakeye_directory_entry_t *entry);
    int isHidden(const Trakeye_directory_entry_t *entry);
    int isSystem(const Trakeye_directory_entry_t *entry);
    int isVolumeId(const Trakeye_directory_entry_t *entry);
    int isDirectory(const Trakeye_directory_entry_t *entry);
    int isArchive(const Trakeye_directory_entry_t *entry);

    // --- Frames and bitmaps ---
    int sendFrame(int horizontalResolution, int verticalResolution, uint16_t *buffer,
                  unsigned horizontalSize, unsigned horizontalOffset,
                  unsigned verticalSize, unsigned verticalOffset);
    int sendBitmap(Trakeye_image_data_t *image);
    int dumpFrame(int horizontalResolution, int verticalResolution);
    int dumpBitmap();

    // Progress of the running sendFrame (columns) or filePrint (bytes): done and total (0 until
    // known). Reset at the start of each of these operations; readable from any thread.
    std::atomic<uint64_t> progressDone{0};
    std::atomic<uint64_t> progressTotal{0};

    // Reads and writes through another channel than the global serial port (null: the port
    // again). For tests and the fuzzer.
    void setChannel(LinkChannel *channel) { link.setChannel(channel); }

private:
    friend struct TrakeyeCoreProbe; // the protocol core's tests drive the private shapes directly
    struct Failure { int code; };

    [[noreturn]] void fail(int code);
    void setReadTimeout(uint32_t milliseconds);
    // From now on a silence of this long ends the operation with -9, whatever the budget says.
    void limitSilence(uint32_t milliseconds);
    void awaitBytes();
    void awaitReplyStart(); // waits, on the budget alone, for the reply's first byte
    std::size_t takeBytes(unsigned char *data, std::size_t size, int stop);
    int readWithTimeout();
    void readBinary(unsigned char *buffer, unsigned size, unsigned count, unsigned offset);
    void receiveLine();
    bool mayEndWithoutCr(unsigned length) const;
    bool lineStartsWith(const char *prefix) const;
    bool lineIs(const char *text) const;
    void expectAck();
    void waitForString(const char *text);
    void checkForError();
    void receiveDataLine();
    void expectPrompt();
    int commandAck(const char *command, uint32_t timeout);
    int commandPrompt(const char *command, uint32_t timeout);
    int commandValue(const char *command, uint32_t timeout);
    int format(const char *pattern, ...) __attribute__((format(printf, 2, 3)));
    int formattedPrompt(uint32_t timeout, const char *pattern, ...) __attribute__((format(printf, 3, 4)));
    int waitForPacket(char type);
    template <typename Record> int readRecord(const char *command, Record *record, int fields);
    template <int N> int readHistogram(unsigned char (&bins)[N]);
    // Parses replyBuffer, after the letter `prefix` when it is not 0, as up to `count` decimal
    // int32 fields of `record`, separated by whitespace; returns how many were parsed. A number
    // an int32 cannot hold ends the parse like text; fields after it stay unchanged.
    int scanFields(char prefix, void *record, int count) const;
    void resetProgress(uint64_t total);
    // Both forms of the listing: each line is parsed into place(context, index) (a scratch entry
    // when place is null or returns null), then handed to sink when there is one.
    using EntryPlace = Trakeye_directory_entry_t *(*)(void *context, unsigned index);
    int readListing(EntryPlace place, EntrySink sink, void *context);
    int readFile(const char *name, unsigned char *buffer, unsigned size, unsigned offset, FileSink sink,
                 void *context, uint64_t largest, uint64_t *fileSize);
    int finishBegin(); // the message option, the last step of begin and attach
    // Attach's idle step at each connection speed, without falling back to begin.
    int join();

    // The longest silence of a camera that has yet to acknowledge a command, or that has begun a
    // listing or a file: it sends those without pause.
    static constexpr uint32_t replySilenceMs = 5000;
    static constexpr std::size_t clockCheckBytes = 4096;
    uint32_t readTimeoutMs = 0;
    uint32_t readStartMs = 0;
    bool readStartPending = false; // the budget starts at the next clock reading
    uint32_t silenceLimitMs = 0; // 0: none
    std::size_t bytesSinceClock = 0;
    unsigned char scratch[4096] = {}; // bytes read and dropped, or on their way to a sink
    int connectionState = 0;
    int version = 0;
    char replyBuffer[256] = {};
    char commandBuffer[256] = {};
    SerialLink link;
    int beginAttempts = 0; // shared by all calls of begin(); safe because calls never overlap
};
