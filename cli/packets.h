#pragma once
// Reading histogram packets whose bin count is only known at run time: the client has one
// reader per bin count, chosen here from the exponent given to getHistogram.

#include <cstdint>

// exponent 0..6 (1 to 64 bins); the bins land in bins[0 .. 2^exponent - 1]. -1 for another
// exponent, else the reader's result.
int readHistogramPacket(int exponent, uint8_t *bins);

// The exponent of a bin count 1, 2, 4, ... 64, or -1.
int binExponent(int bins);
