// Per-sample replacements for libm in the voices, each checked against libm in the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Fractional part in [0, 1]; anything not finite or beyond 1e9 gives 0. A phase that wraps with
// this never becomes NaN and never reaches an undefined float-to-int conversion.
inline float wrapPhase(float x) {
    if (!(std::fabs(x) < 1.0e9f)) return 0.0f;
    const float f = x - static_cast<float>(static_cast<int64_t>(x));
    return f < 0.0f ? f + 1.0f : f;
}

// sin(2 pi x) for any finite x (in turns). Reduced to a quarter turn by symmetry, then the
// Taylor series of sin up to x^11 (truncation below 6e-8 at pi/2). Tested to 3e-7 of libm.
inline float sinTurns(float x) {
    if (!(std::fabs(x) < 1.0e9f)) x = 0.0f;   // before the conversion, which must stay in range
    float r = x - static_cast<float>(static_cast<int64_t>(x));   // -1 < r < 1
    if (r > 0.5f) r -= 1.0f;
    if (r < -0.5f) r += 1.0f;
    if (r > 0.25f) r = 0.5f - r;
    if (r < -0.25f) r = -0.5f - r;
    const float a = 6.283185307179586f * r;
    const float a2 = a * a;
    // 1/3!, 1/5!, ... 1/11! in Horner form.
    float p = -2.5052108385441718e-8f;
    p = p * a2 + 2.7557319223985893e-6f;
    p = p * a2 - 1.9841269841269841e-4f;
    p = p * a2 + 8.3333333333333332e-3f;
    p = p * a2 - 1.6666666666666666e-1f;
    return a + a * a2 * p;
}

// 2^y for -126 <= y <= 126 (clamped): split into integer and a fraction in [-0.5, 0.5], the
// Taylor series of e^(f ln 2) to the 7th power (truncation below 1e-8), exponent by bits.
inline float exp2Fast(float y) {
    if (!(y > -126.0f)) y = -126.0f;
    if (y > 126.0f) y = 126.0f;
    const int n = static_cast<int>(y + (y >= 0.0f ? 0.5f : -0.5f));
    const float f = (y - static_cast<float>(n)) * 0.6931471805599453f;
    // Estrin's scheme: the same series in three levels instead of an eight-step chain.
    const float f2 = f * f;
    const float f4 = f2 * f2;
    const float p01 = 1.0f + f;
    const float p23 = 0.5f + f * 1.6666666666666666e-1f;
    const float p45 = 4.1666666666666664e-2f + f * 8.3333333333333332e-3f;
    const float p67 = 1.3888888888888889e-3f + f * 1.9841269841269841e-4f;   // 1/6!, 1/7!
    const float p = (p01 + f2 * p23) + f4 * (p45 + f2 * p67);
    const uint32_t bits = static_cast<uint32_t>(n + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// tanh(x) = 1 - 2 / (e^(2x) + 1), odd; |x| above 20 is 1 in float anyway. NaN gives 0.
// Tested to 3e-7 absolute against libm.
inline float tanhFast(float x) {
    const float a = std::fabs(x);
    if (!(a < 20.0f)) return a >= 20.0f ? std::copysign(1.0f, x) : 0.0f;
    const float e = exp2Fast(2.8853900817779268f * a);   // 2 log2(e) |x|
    return std::copysign(1.0f - 2.0f / (e + 1.0f), x);
}

// `pick ? a : b` through bit masks. GCC vectorises this where a ?: between floats stays a branch
// (it may not assume that the comparison before it cannot trap).
inline float selectFloat(bool pick, float a, float b) {
    uint32_t aBits, bBits;
    std::memcpy(&aBits, &a, sizeof aBits);
    std::memcpy(&bBits, &b, sizeof bBits);
    const uint32_t mask = 0u - static_cast<uint32_t>(pick);
    const uint32_t bits = (aBits & mask) | (bBits & ~mask);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// sin(2 pi x) for |x| <= 0.25: the polynomial of sinTurns without its reduction, which leaves such
// an x as it is, so it returns the same floats.
inline float sinQuarterTurn(float x) {
    const float a = 6.283185307179586f * x;
    const float a2 = a * a;
    float p = -2.5052108385441718e-8f;
    p = p * a2 + 2.7557319223985893e-6f;
    p = p * a2 - 1.9841269841269841e-4f;
    p = p * a2 + 8.3333333333333332e-3f;
    p = p * a2 - 1.6666666666666666e-1f;
    return a + a * a2 * p;
}

// sinTurns with selects for its branches and a 32-bit truncation, which is exact for the
// |x| < 1e9 it converts: the same operations give the same floats, and a loop over it vectorises.
inline float sinTurnsBranchless(float x) {
    x = selectFloat(std::fabs(x) < 1.0e9f, x, 0.0f);
    float r = x - static_cast<float>(static_cast<int32_t>(x));
    r = selectFloat(r > 0.5f, r - 1.0f, r);
    r = selectFloat(r < -0.5f, r + 1.0f, r);
    r = selectFloat(r > 0.25f, 0.5f - r, r);
    r = selectFloat(r < -0.25f, -0.5f - r, r);
    return sinQuarterTurn(r);
}

// exp2Fast of every element: the same operations without branches, so the same results
// bit for bit (tested), four elements at a time. y and out may be the same buffer.
inline void exp2FastBlock(const float* y, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const float low = selectFloat(y[i] > -126.0f, y[i], -126.0f);   // NaN too
        const float v = selectFloat(low > 126.0f, 126.0f, low);
        const int k = static_cast<int>(v + selectFloat(v >= 0.0f, 0.5f, -0.5f));
        const float f = (v - static_cast<float>(k)) * 0.6931471805599453f;
        const float f2 = f * f;
        const float f4 = f2 * f2;
        const float p01 = 1.0f + f;
        const float p23 = 0.5f + f * 1.6666666666666666e-1f;
        const float p45 = 4.1666666666666664e-2f + f * 8.3333333333333332e-3f;
        const float p67 = 1.3888888888888889e-3f + f * 1.9841269841269841e-4f;
        const float p = (p01 + f2 * p23) + f4 * (p45 + f2 * p67);
        const uint32_t bits = static_cast<uint32_t>(k + 127) << 23;
        float scale;
        std::memcpy(&scale, &bits, sizeof scale);
        out[i] = p * scale;
    }
}

// tanhFast of every element, bit for bit (tested), without branches. Below |x| = 20 the scaled
// argument stays under 58, so capping it there changes nothing and keeps the conversion in range.
inline void tanhFastBlock(const float* x, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const float a = std::fabs(x[i]);
        const float scaled = 2.8853900817779268f * a;   // 2 log2(e) |x|
        const float v = selectFloat(scaled < 58.0f, scaled, 58.0f);
        const int k = static_cast<int>(v + 0.5f);
        const float f = (v - static_cast<float>(k)) * 0.6931471805599453f;
        const float f2 = f * f;
        const float f4 = f2 * f2;
        const float p01 = 1.0f + f;
        const float p23 = 0.5f + f * 1.6666666666666666e-1f;
        const float p45 = 4.1666666666666664e-2f + f * 8.3333333333333332e-3f;
        const float p67 = 1.3888888888888889e-3f + f * 1.9841269841269841e-4f;
        const float p = (p01 + f2 * p23) + f4 * (p45 + f2 * p67);
        const uint32_t bits = static_cast<uint32_t>(k + 127) << 23;
        float scale;
        std::memcpy(&scale, &bits, sizeof scale);
        const float t = 1.0f - 2.0f / (p * scale + 1.0f);
        const float signedT = std::copysign(selectFloat(a < 20.0f, t, 1.0f), x[i]);
        out[i] = selectFloat(a == a, signedT, 0.0f);   // NaN gives 0
    }
}
