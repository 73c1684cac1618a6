#pragma once
// Operation wrappers: the only way the window and the command-line tool reach the camera. Each
// locks cameraMutex for the whole call, runs exactly one operation of the global `camera` with its
// own arguments in the same order and returns the result unchanged. They are run on worker
// threads with QtConcurrent::run, so every argument is an int or a pointer.

#include "trakeye_records.h"

#include <cstddef>
#include <cstdint>

// Connection
int cameraIdle();
int cameraBegin();
// begin without the reset when the camera already runs at its connection speed (the tool)
int cameraAttach();
int cameraReset();
int cameraEnd();
int cameraGetVersion();
int cameraSleepLightly();
int cameraSleepDeeply();

// Status and register queries
int cameraGetButtonState();
int cameraGetButtonDuration();
int cameraGetButtonPressed();
int cameraGetButtonReleased();
int cameraGetServoPosition(int servo);
int cameraPanInput();
int cameraTiltInput();
int cameraGetInputs();
int cameraRegisterRead(int address);

// Camera module
int cameraRegisterWrite(int address, int value, int mask);
int cameraNegativeMode(int active);
int cameraBlackAndWhiteMode(int active);
int cameraVerticalFlip(int active);
int cameraHorizontalMirror(int active);
int cameraAutomaticWhiteBalance(int active);
int cameraAutomaticGainControl(int active);
int cameraSetBrightness(int value);
int cameraSetContrast(int value);
int cameraColorTracking(int active);
int cameraTestMode(int active);

// Tracking
int cameraHistogramTracking(int active);
int cameraInvertedFilter(int active);
int cameraNoiseFilter(int threshold);
int cameraPollMode(int active);
int cameraSwitchingMode(int active);
int cameraLineMode(int active);
int cameraSetTrackingWindow(int xMin, int yMin, int xMax, int yMax);
int cameraResetTrackingWindow();
int cameraGetTrackingWindow(Trakeye_tracking_window_t *window);
// minimums and maximums are {red, green, blue}; sent as red min, red max, green min, ...
int cameraSetTrackingParameters(int *minimums, int *maximums);
int cameraResetTrackingParameters();
int cameraGetTrackingParameters(Trakeye_tracking_parameters_t *parameters);

// Monitor, servos, pins, LED
int cameraMonitorOn();
int cameraMonitorOff();
int cameraMonitorFreeze(int active);
int cameraMonitorSignal(int active);
int cameraAutomaticPan(int active, int reversed);
int cameraAutomaticTilt(int active, int reversed);
int cameraAutomaticPanParameters(int proportionalGain, int derivativeGain);
int cameraAutomaticTiltParameters(int proportionalGain, int derivativeGain);
int cameraSetServoPosition(int servo, int active, int pulseLength);
int cameraPanOutput(int direction, int output);
int cameraTiltOutput(int direction, int output);
int cameraSetOutputs(int first, int second);
int cameraLEDOn(int frequency);
int cameraLEDOff();

// Stream starts
int cameraTrackColor();
int cameraTrackColorParameters(int *minimums, int *maximums);
int cameraTrackWindow(int redRange, int greenRange, int blueRange);
int cameraGetMean();
int cameraGetHistogram(int channel, int bins);

// Data packets
int cameraGetTypeTDataPacket(Trakeye_tracking_data_t *packet);
int cameraGetTypeSDataPacket(Trakeye_statistics_data_t *packet);
int cameraGetTypeHDataPacket64(Trakeye_histogram_data_64_t *packet);
int cameraGetTypeHDataPacket32(Trakeye_histogram_data_32_t *packet);
int cameraGetTypeHDataPacket16(Trakeye_histogram_data_16_t *packet);
int cameraGetTypeHDataPacket8(Trakeye_histogram_data_8_t *packet);
int cameraGetTypeHDataPacket4(Trakeye_histogram_data_4_t *packet);
int cameraGetTypeHDataPacket2(Trakeye_histogram_data_2_t *packet);
int cameraGetTypeHDataPacket1(Trakeye_histogram_data_1_t *packet);
int cameraGetTypeFDataPacket(Trakeye_image_data_t *packet);

// Card
int cameraListDirectory(Trakeye_directory_entry_t *entries, unsigned size, unsigned offset);
// Every entry to a sink as it is read (the tool's ls); see Trakeye::listDirectoryTo.
int cameraListDirectoryTo(void (*sink)(void *context, const Trakeye_directory_entry_t &entry, unsigned index), void *context);
int cameraChangeDirectory(const char *name);
int cameraMakeDirectory(const char *name);
int cameraRemoveEntry(const char *name);
int cameraMoveEntry(const char *oldName, const char *newName);
int cameraChangeAttributes(const char *name, const char *attributes);
int cameraPrintLine(const char *name, const char *text);
int cameraFilePrint(const char *name, char *buffer, unsigned size, unsigned offset);
// The whole file to a sink as it arrives (the tool's download); see Trakeye::filePrintTo.
int cameraFilePrintTo(const char *name, bool (*sink)(void *context, const unsigned char *bytes, std::size_t count),
                      void *context, uint64_t *fileSize);
int cameraDiskSpace(Trakeye_disk_space_t *space);
int cameraDiskInformation(Trakeye_disk_information_t *information);
int cameraFormatDisk();
int cameraUnmountDisk();

// Frames and bitmaps (the frame window always starts at offsets 0)
int cameraSendFrame(int horizontalResolution, int verticalResolution, uint16_t *buffer,
                    unsigned horizontalSize, unsigned verticalSize);
int cameraSendBitmap(Trakeye_image_data_t *image);
int cameraDumpFrame(int horizontalResolution, int verticalResolution);
int cameraDumpBitmap();
