#pragma once
// Plain records that camera operations fill; the caller owns them.

#include <cstdint>

// Colour-tracking thresholds.
struct Trakeye_tracking_parameters_t {
    int32_t redMin, redMax, greenMin, greenMax, blueMin, blueMax;
};

// Tracking window in image coordinates.
struct Trakeye_tracking_window_t {
    int32_t xMin, yMin, xMax, yMax;
};

// A "T" packet: centroid, bounding box, tracked pixel count and confidence.
struct Trakeye_tracking_data_t {
    int32_t mx, my, x1, y1, x2, y2, pixels, confidence;
};

// An "S" packet: colour statistics.
struct Trakeye_statistics_data_t {
    int32_t redMean, greenMean, blueMean;
    int32_t redMedian, greenMedian, blueMedian;
    int32_t redMode, greenMode, blueMode;
    int32_t redStdev, greenStdev, blueStdev;
};

// "H" packets: a histogram of one channel with 1 to 64 bins.
struct Trakeye_histogram_data_1_t { uint8_t bins[1]; };
struct Trakeye_histogram_data_2_t { uint8_t bins[2]; };
struct Trakeye_histogram_data_4_t { uint8_t bins[4]; };
struct Trakeye_histogram_data_8_t { uint8_t bins[8]; };
struct Trakeye_histogram_data_16_t { uint8_t bins[16]; };
struct Trakeye_histogram_data_32_t { uint8_t bins[32]; };
struct Trakeye_histogram_data_64_t { uint8_t bins[64]; };

// The 80 x 60 tracking bitmap ("F" packet): row r is bytes 10r..10r+9, column c is bit
// 7 - (c % 8) of byte 10r + c / 8. A set bit is a tracked pixel.
struct Trakeye_image_data_t {
    uint8_t bitmap[600];
};

// The bitmap pixel at `row` 0..59, `column` 0..79 (unchecked: the caller keeps within the bitmap).
inline bool bitmapBit(const Trakeye_image_data_t &image, int row, int column)
{
    return image.bitmap[row * 10 + column / 8] & (0x80u >> (column % 8));
}

inline void setBitmapBit(Trakeye_image_data_t &image, int row, int column, bool value = true)
{
    const auto mask = uint8_t(0x80u >> (column % 8));
    uint8_t &byte = image.bitmap[row * 10 + column / 8];
    byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

// One line of a card directory listing.
struct Trakeye_directory_entry_t {
    uint32_t size;       // bytes; 0 for a directory
    char name[13];       // the 12-character name field, NUL-terminated
    char attributes[7];  // "RHSVDA" positions, a letter where the attribute is set
};

struct Trakeye_disk_information_t {
    uint32_t diskSignature;
    uint32_t volumeIdentification;
    uint32_t countOfDataSectors;
    uint32_t bytesPerSector;
    uint32_t sectorsPerCluster;
    uint32_t countOfClusters;
    char volumeLabel[12];   // 11 characters, NUL-terminated
    char fileSystemType[9]; // 8 characters, NUL-terminated
};

struct Trakeye_disk_space_t {
    uint32_t freeSectorCount;
    uint32_t usedSectorCount;
};
