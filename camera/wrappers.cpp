#include "wrappers.h"

#include "globals.h"

#include <QMutexLocker>

// Each wrapper holds cameraMutex for the whole operation and returns its result unchanged.
// The connection wrappers are in wrappers_connection.cpp.

int cameraGetButtonState()
{
    // The lock needs a name. An unnamed temporary would be destroyed at the end of its own
    // statement, and the camera call below would run unlocked.
    QMutexLocker lock(&cameraMutex);
    // The return value is computed before the lock is destroyed, so the mutex is released only
    // after the camera call has finished.
    return camera.getButtonState();
}

int cameraGetButtonDuration()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getButtonDuration();
}

int cameraGetButtonPressed()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getButtonPressed();
}

int cameraGetButtonReleased()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getButtonReleased();
}

int cameraGetServoPosition(int servo)
{
    QMutexLocker lock(&cameraMutex);
    // The servo number is not checked here; what an unknown number leads to is up to the camera
    // object.
    return camera.getServoPosition(servo);
}

int cameraPanInput()
{
    QMutexLocker lock(&cameraMutex);
    return camera.panInput();
}

int cameraTiltInput()
{
    QMutexLocker lock(&cameraMutex);
    return camera.tiltInput();
}

int cameraGetInputs()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getInputs();
}

int cameraRegisterRead(int address)
{
    QMutexLocker lock(&cameraMutex);
    return camera.registerRead(address);
}

int cameraRegisterWrite(int address, int value, int mask)
{
    QMutexLocker lock(&cameraMutex);
    return camera.registerWrite(address, value, mask);
}

// As in the other switches here, active is an int rather than a bool, so values other than 0 and 1
// reach the camera object unchanged.
int cameraNegativeMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.negativeMode(active);
}

int cameraBlackAndWhiteMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.blackAndWhiteMode(active);
}

int cameraVerticalFlip(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.verticalFlip(active);
}

int cameraHorizontalMirror(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.horizontalMirror(active);
}

int cameraAutomaticWhiteBalance(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticWhiteBalance(active);
}

int cameraAutomaticGainControl(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticGainControl(active);
}

int cameraSetBrightness(int value)
{
    QMutexLocker lock(&cameraMutex);
    // No clamping takes place: a caller that needs a limited range has to apply it before the call
    // or act on the result.
    return camera.setBrightness(value);
}

int cameraSetContrast(int value)
{
    QMutexLocker lock(&cameraMutex);
    return camera.setContrast(value);
}

int cameraColorTracking(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.colorTracking(active);
}

int cameraTestMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.testMode(active);
}

int cameraHistogramTracking(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.histogramTracking(active);
}

int cameraInvertedFilter(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.invertedFilter(active);
}

int cameraNoiseFilter(int threshold)
{
    QMutexLocker lock(&cameraMutex);
    return camera.noiseFilter(threshold);
}

int cameraPollMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.pollMode(active);
}

int cameraSwitchingMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.switchingMode(active);
}

int cameraLineMode(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.lineMode(active);
}

// The order is one corner, then the other, not the min/max pairs of the tracking thresholds. All
// four are ints, so swapped arguments still compile.
int cameraSetTrackingWindow(int xMin, int yMin, int xMax, int yMax)
{
    QMutexLocker lock(&cameraMutex);
    return camera.setTrackingWindow(xMin, yMin, xMax, yMax);
}

int cameraResetTrackingWindow()
{
    QMutexLocker lock(&cameraMutex);
    // Calling without arguments is what makes this the reset; the window that then applies is
    // chosen by the camera object.
    return camera.setTrackingWindow();
}

// The answer comes back through the pointer and the return value is only the status. With the call
// on a worker thread, the record must stay alive until that call has ended.
int cameraGetTrackingWindow(Trakeye_tracking_window_t *window)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTrackingWindow(window);
}

// Both arrays must hold at least three ints, because elements 0 to 2 are read without a length to
// check against.
int cameraSetTrackingParameters(int *minimums, int *maximums)
{
    // Tested before locking, so a null array is answered at once even while another thread is in
    // the middle of an operation.
    if (!minimums || !maximums)
        return TRAKEYE_NULL_ARGUMENT; // the threshold arrays are read before the call
    QMutexLocker lock(&cameraMutex);
    // Turns two arrays into min/max pairs per channel: minimums {10, 20, 30} and maximums {40, 50,
    // 60} are passed as 10, 40, 20, 50, 30, 60.
    return camera.setTrackingParameters(minimums[0], maximums[0], minimums[1], maximums[1], minimums[2], maximums[2]);
}

int cameraResetTrackingParameters()
{
    QMutexLocker lock(&cameraMutex);
    // The call without thresholds is the reset, in the same way as for the tracking window.
    return camera.setTrackingParameters();
}

int cameraGetTrackingParameters(Trakeye_tracking_parameters_t *parameters)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTrackingParameters(parameters);
}

int cameraMonitorOn()
{
    QMutexLocker lock(&cameraMutex);
    return camera.monitorOn();
}

int cameraMonitorOff()
{
    QMutexLocker lock(&cameraMutex);
    return camera.monitorOff();
}

int cameraMonitorFreeze(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.monitorFreeze(active);
}

int cameraMonitorSignal(int active)
{
    QMutexLocker lock(&cameraMutex);
    return camera.monitorSignal(active);
}

int cameraAutomaticPan(int active, int reversed)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticPan(active, reversed);
}

int cameraAutomaticTilt(int active, int reversed)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticTilt(active, reversed);
}

// The proportional gain comes first, here and for tilt; both are ints, so the compiler does not
// notice an exchange.
int cameraAutomaticPanParameters(int proportionalGain, int derivativeGain)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticPanParameters(proportionalGain, derivativeGain);
}

int cameraAutomaticTiltParameters(int proportionalGain, int derivativeGain)
{
    QMutexLocker lock(&cameraMutex);
    return camera.automaticTiltParameters(proportionalGain, derivativeGain);
}

int cameraSetServoPosition(int servo, int active, int pulseLength)
{
    QMutexLocker lock(&cameraMutex);
    return camera.setServoPosition(servo, active, pulseLength);
}

int cameraPanOutput(int direction, int output)
{
    QMutexLocker lock(&cameraMutex);
    return camera.panOutput(direction, output);
}

int cameraTiltOutput(int direction, int output)
{
    QMutexLocker lock(&cameraMutex);
    return camera.tiltOutput(direction, output);
}

int cameraSetOutputs(int first, int second)
{
    QMutexLocker lock(&cameraMutex);
    return camera.setOutputs(first, second);
}

int cameraLEDOn(int frequency)
{
    QMutexLocker lock(&cameraMutex);
    return camera.LEDOn(frequency);
}

int cameraLEDOff()
{
    QMutexLocker lock(&cameraMutex);
    return camera.LEDOff();
}

// Takes no thresholds from the caller; cameraTrackColorParameters is the variant that supplies
// them with the start.
int cameraTrackColor()
{
    QMutexLocker lock(&cameraMutex);
    return camera.trackColor();
}

int cameraTrackColorParameters(int *minimums, int *maximums)
{
    // The same two rules as in cameraSetTrackingParameters: three elements per array, and null is
    // answered without taking the lock.
    if (!minimums || !maximums)
        return TRAKEYE_NULL_ARGUMENT; // the threshold arrays are read before the call
    QMutexLocker lock(&cameraMutex);
    // Paired per channel: {1, 2, 3} and {4, 5, 6} are passed as 1, 4, 2, 5, 3, 6.
    return camera.trackColor(minimums[0], maximums[0], minimums[1], maximums[1], minimums[2], maximums[2]);
}

int cameraTrackWindow(int redRange, int greenRange, int blueRange)
{
    QMutexLocker lock(&cameraMutex);
    return camera.trackWindow(redRange, greenRange, blueRange);
}

int cameraGetMean()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getMean();
}

// The tool passes bins as an exponent of two, so 3 stands for 8 bins. The packet wrapper used
// afterwards has to match that count.
int cameraGetHistogram(int channel, int bins)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getHistogram(channel, bins);
}

int cameraGetTypeTDataPacket(Trakeye_tracking_data_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeTDataPacket(packet);
}

int cameraGetTypeSDataPacket(Trakeye_statistics_data_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeSDataPacket(packet);
}

// This and the six wrappers after it call the same method name; the record type of the pointer
// selects the overload. The number in the wrapper's name is therefore tied to its parameter type,
// and the two must be changed together.
int cameraGetTypeHDataPacket64(Trakeye_histogram_data_64_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket32(Trakeye_histogram_data_32_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket16(Trakeye_histogram_data_16_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket8(Trakeye_histogram_data_8_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket4(Trakeye_histogram_data_4_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket2(Trakeye_histogram_data_2_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeHDataPacket1(Trakeye_histogram_data_1_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeHDataPacket(packet);
}

int cameraGetTypeFDataPacket(Trakeye_image_data_t *packet)
{
    QMutexLocker lock(&cameraMutex);
    return camera.getTypeFDataPacket(packet);
}

// size is the number of records entries can hold, not bytes. The tool limits the returned count to
// that capacity before it uses the records.
int cameraListDirectory(Trakeye_directory_entry_t *entries, unsigned size, unsigned offset)
{
    QMutexLocker lock(&cameraMutex);
    return camera.listDirectory(entries, size, offset);
}

int cameraListDirectoryTo(void (*sink)(void *context, const Trakeye_directory_entry_t &entry, unsigned index), void *context)
{
    QMutexLocker lock(&cameraMutex);
    return camera.listDirectoryTo(sink, context);
}

int cameraChangeDirectory(const char *name)
{
    QMutexLocker lock(&cameraMutex);
    return camera.changeDirectory(name);
}

int cameraMakeDirectory(const char *name)
{
    QMutexLocker lock(&cameraMutex);
    return camera.makeDirectory(name);
}

int cameraRemoveEntry(const char *name)
{
    QMutexLocker lock(&cameraMutex);
    return camera.removeEntry(name);
}

// The existing name comes first; both are plain strings, so exchanged arguments compile.
int cameraMoveEntry(const char *oldName, const char *newName)
{
    QMutexLocker lock(&cameraMutex);
    return camera.moveEntry(oldName, newName);
}

int cameraChangeAttributes(const char *name, const char *attributes)
{
    QMutexLocker lock(&cameraMutex);
    return camera.changeAttributes(name, attributes);
}

int cameraPrintLine(const char *name, const char *text)
{
    QMutexLocker lock(&cameraMutex);
    return camera.printLine(name, text);
}

// The tool passes a null buffer with size 0 and offset 0 when it wants only the integer result.
int cameraFilePrint(const char *name, char *buffer, unsigned size, unsigned offset)
{
    QMutexLocker lock(&cameraMutex);
    return camera.filePrint(name, buffer, size, offset);
}

int cameraFilePrintTo(const char *name, bool (*sink)(void *context, const unsigned char *bytes, std::size_t count),
                      void *context, uint64_t *fileSize)
{
    QMutexLocker lock(&cameraMutex);
    // The sink is handed on to run inside this call, with the lock held. A sink that calls another
    // wrapper would wait for a mutex its own thread already owns, unless that mutex is recursive.
    return camera.filePrintTo(name, sink, context, fileSize);
}

int cameraDiskSpace(Trakeye_disk_space_t *space)
{
    QMutexLocker lock(&cameraMutex);
    return camera.diskSpace(space);
}

int cameraDiskInformation(Trakeye_disk_information_t *information)
{
    QMutexLocker lock(&cameraMutex);
    return camera.diskInformation(information);
}

int cameraFormatDisk()
{
    QMutexLocker lock(&cameraMutex);
    return camera.formatDisk();
}

int cameraUnmountDisk()
{
    QMutexLocker lock(&cameraMutex);
    return camera.unmountDisk();
}

int cameraSendFrame(int horizontalResolution, int verticalResolution, uint16_t *buffer,
                    unsigned horizontalSize, unsigned verticalSize)
{
    QMutexLocker lock(&cameraMutex);
    // Each size is followed by its offset, fixed at 0: sizes 160 and 120 are passed as 160, 0,
    // 120, 0. The tool allocates horizontalSize times verticalSize pixels for the buffer.
    return camera.sendFrame(horizontalResolution, verticalResolution, buffer, horizontalSize, 0, verticalSize, 0);
}

int cameraSendBitmap(Trakeye_image_data_t *image)
{
    QMutexLocker lock(&cameraMutex);
    return camera.sendBitmap(image);
}

int cameraDumpFrame(int horizontalResolution, int verticalResolution)
{
    QMutexLocker lock(&cameraMutex);
    // No buffer is passed, so the caller gets nothing but the status, unlike with cameraSendFrame.
    return camera.dumpFrame(horizontalResolution, verticalResolution);
}

int cameraDumpBitmap()
{
    QMutexLocker lock(&cameraMutex);
    return camera.dumpBitmap();
}
