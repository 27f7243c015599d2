// The voices' xorshift32 generator (one draw is the new state as a signed fraction in [-1, 1)),
// and the scale that keeps noise draws at one level per hertz across rates.
#pragma once

#include <cmath>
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

// The rate the kits were voiced at: noise sounds there as drawn.
constexpr float kNoiseReferenceRate = 48000.0f;

// Factor on the noise draws that keeps white noise at one level per hertz at every rate: a draw
// keeps its level per sample, spread over half the rate. Exactly 1 at the reference rate.
inline float noiseScaleAt(float sampleRate) { return std::sqrt(sampleRate / kNoiseReferenceRate); }
