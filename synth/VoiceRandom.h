// The voices' xorshift32 generator; one draw is the new state as a signed fraction in [-1, 1).
#pragma once

#include <cstdint>

inline float drawRandom(uint32_t& state) {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return static_cast<float>(static_cast<int32_t>(x)) * 4.656612873077392578125e-10f;   // 2^-31
}

// Seed from a start count: 12345 - count * 1640531535 (mod 2^32), never 0.
inline uint32_t seedFromCount(uint32_t base, uint32_t count) {
    const uint32_t seed = base - count * 1640531535u;
    return seed == 0 ? 1u : seed;
}
