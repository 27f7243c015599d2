// Small helpers shared by the rack stages: NaN-safe parameter ranges and the saturators.
#pragma once

#include <cmath>

namespace rack {

constexpr float kTwoPi = 6.2832f;   // as the stage formulas write it
constexpr double kPi = 3.14159265358979323846;

// v limited to lo..hi; NaN gives lo, so a damaged parameter can never reach a coefficient.
inline float inRange(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return v;
}

// The same with a chosen value for NaN.
inline float inRange(float v, float lo, float hi, float nanValue) {
    return v == v ? inRange(v, lo, hi) : nanValue;
}

inline float frac(float x) { return x - std::floor(x); }

// Rational tanh-like saturator, exactly 1 at |v| = 3 and flat beyond.
inline float softClip(float v) {
    const float u = v < -3.0f ? -3.0f : (v > 3.0f ? 3.0f : v);
    return u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
}

inline float triangle(float phase) { return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase; }

// Largest magnitude a stage accepts; far above any sensible level, small enough that no sum of
// gains inside a stage can overflow.
constexpr float kMaxInput = 1000.0f;

inline float scrub(float x) {
    if (!(x >= -kMaxInput)) return x > 0.0f ? kMaxInput : (x < 0.0f ? -kMaxInput : 0.0f);
    return x > kMaxInput ? kMaxInput : x;
}

}  // namespace rack
