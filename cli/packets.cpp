/*
 * Bridges bin counts known at run time to record types fixed at compile time: binExponent turns a
 * count into an exponent, and readHistogramPacket maps an exponent to the readInto instance for
 * that record.
 */
#include "packets.h"

#include "wrappers.h"

#include <cstring>

namespace {

// The caller's buffer must hold sizeof record.bins bytes: they are copied whatever the reader
// returns, from a record zeroed beforehand.
template <typename Record, int (*reader)(Record *)>
int readInto(uint8_t *bins)
{
    Record record{};
    const int result = reader(&record);
    std::memcpy(bins, record.bins, sizeof record.bins);
    return result;
}

} // namespace

int readHistogramPacket(int exponent, uint8_t *bins)
{
    switch (exponent) {
    case 0: return readInto<Trakeye_histogram_data_1_t, cameraGetTypeHDataPacket1>(bins);
    case 1: return readInto<Trakeye_histogram_data_2_t, cameraGetTypeHDataPacket2>(bins);
    case 2: return readInto<Trakeye_histogram_data_4_t, cameraGetTypeHDataPacket4>(bins);
    case 3: return readInto<Trakeye_histogram_data_8_t, cameraGetTypeHDataPacket8>(bins);
    case 4: return readInto<Trakeye_histogram_data_16_t, cameraGetTypeHDataPacket16>(bins);
    case 5: return readInto<Trakeye_histogram_data_32_t, cameraGetTypeHDataPacket32>(bins);
    case 6: return readInto<Trakeye_histogram_data_64_t, cameraGetTypeHDataPacket64>(bins);
    default: return -1;
    }
}

int binExponent(int bins)
{
    // 8 matches at exponent 3; 0, 3 and 128 never match.
    for (int exponent = 0; exponent <= 6; ++exponent) {
        if (bins == 1 << exponent)
            return exponent;
    }
    return -1;
}
