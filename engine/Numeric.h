// Float helpers shared by the audio path: NaN-safe bounded conversions and relaxed access to
// kit floats that other threads may store without the engine lock.
#pragma once

#include <atomic>
#include <cmath>

// trunc(x) clamped to lo..hi; NaN gives lo.
inline int truncClamp(float x, int lo, int hi) {
    if (!(x >= static_cast<float>(lo))) return lo;
    if (!(x <= static_cast<float>(hi))) return hi;
    return static_cast<int>(x);
}

// Round half away from zero, clamped to lo..hi; NaN gives lo.
inline int roundClamp(float x, int lo, int hi) {
    if (!(x >= static_cast<float>(lo))) return lo;
    if (!(x <= static_cast<float>(hi))) return hi;
    return static_cast<int>(std::round(x));
}

// Kit floats are written whole by hosts and the panel without the engine lock.
inline float loadRelaxed(const float& value) {
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
}
inline void storeRelaxed(float& target, float value) {
    std::atomic_ref<float>(target).store(value, std::memory_order_relaxed);
}
inline void copyRelaxed(float* dest, const float* source, int count) {
    for (int i = 0; i < count; ++i) dest[i] = loadRelaxed(source[i]);
}
