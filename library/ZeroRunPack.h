// Zero-run packing of kit file images: a run of zero bytes becomes 00 and a count of 1 to 255.
#pragma once

#include <cstddef>
#include <vector>

std::vector<unsigned char> packZeroRuns(const unsigned char* data, std::size_t size);

// False on a 00 without its count byte or when the result would exceed maxBytes; `out` is
// untouched then. A count of 0 adds nothing.
bool unpackZeroRuns(const unsigned char* data, std::size_t size, std::size_t maxBytes,
                    std::vector<unsigned char>& out);
