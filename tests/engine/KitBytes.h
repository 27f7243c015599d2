// Little-endian field access into written bytes, for layout checks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KitRecords.h"

// Reads and patches 32-bit fields at byte offsets, lowest byte first, and compares whole kits. The
// signed and float forms pass raw bits through u32At and putU32, so a test can plant a NaN. Those
// accessors use at(), so an offset past the end throws.
inline uint32_t u32At(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
           static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
inline int32_t i32At(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int32_t>(u32At(b, at)); }
inline float f32At(const std::vector<uint8_t>& b, std::size_t at) { return std::bit_cast<float>(u32At(b, at)); }
inline std::string tagAt(const std::vector<uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}
inline void putU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
inline void putF32(std::vector<uint8_t>& b, std::size_t at, float v) { putU32(b, at, std::bit_cast<uint32_t>(v)); }
// Compares bit patterns, so 0.0 and -0.0 count as different.
inline bool sameBytes(const DrumKit& a, const DrumKit& b) { return std::memcmp(&a, &b, sizeof(DrumKit)) == 0; }
