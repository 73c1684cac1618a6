#pragma once
// Strict number readers for reply lines. Each skips leading whitespace, reads one number at
// `cursor` and moves the cursor past it; a number outside the allowed range is refused whole,
// never cut to fit, so a camera value can never pass for a result code or a smaller size.

#include <cstdint>

// A decimal integer with an optional sign, within [minimum, maximum].
bool parseInteger(const char *&cursor, long long minimum, long long maximum, long long *value);
// Digits of `base` (10 or 16) with no sign, at most `maximum`.
bool parseUnsigned(const char *&cursor, int base, uint64_t maximum, uint64_t *value);
