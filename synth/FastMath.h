// Per-sample replacements for libm in the voices, each checked against libm in the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// cond ? a : b through bit masks. A ?: on floats may become a branch that the compiler then
// fills with float work it will not speculate (trapping math), which stops a loop over the
// caller from vectorising; masks leave nothing to branch on.
inline float selectFloat(bool cond, float a, float b) {
    uint32_t ua;
    uint32_t ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const uint32_t mask = 0u - static_cast<uint32_t>(cond);
    const uint32_t bits = (ua & mask) | (ub & ~mask);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// Fractional part in [0, 1]; anything not finite or beyond 1e9 gives 0. A phase that wraps with
// this never becomes NaN and never reaches an undefined float-to-int conversion.
// Below 1e9 the truncation fits 32 bits, which the compiler converts four at a time.
inline float wrapPhase(float x) {
    if (!(std::fabs(x) < 1.0e9f)) return 0.0f;
    const float f = x - static_cast<float>(static_cast<int32_t>(x));
    return f < 0.0f ? f + 1.0f : f;
}

// wrapPhase(phase + step), exactly: a sum in [0, 2) (a phase that moves by less than a turn)
// needs one subtraction instead of the conversions, which keeps a phase recurrence short.
inline float advancePhase(float phase, float step) {
    const float x = phase + step;
    if (x >= 0.0f && x < 2.0f) return x >= 1.0f ? x - 1.0f : x;
    return wrapPhase(x);
}

// sin(2 pi x) for |x| <= 0.25: the Taylor series of sin up to x^11 (truncation below 6e-8 at
// pi/2). sinTurns reduces to this range, leaving such an x as it is.
inline float sinQuarterTurn(float x) {
    const float a = 6.283185307179586f * x;
    const float a2 = a * a;
    // 1/3!, 1/5!, ... 1/11! in Horner form.
    float p = -2.5052108385441718e-8f;
    p = p * a2 + 2.7557319223985893e-6f;
    p = p * a2 - 1.9841269841269841e-4f;
    p = p * a2 + 8.3333333333333332e-3f;
    p = p * a2 - 1.6666666666666666e-1f;
    return a + a * a2 * p;
}

// sin(2 pi x) for any finite x (in turns), reduced to a quarter turn by symmetry. Tested to 3e-7
// of libm. Free of branches, so loops over it vectorise.
inline float sinTurns(float x) {
    x = selectFloat(std::fabs(x) < 1.0e9f, x, 0.0f);   // before the conversion, which must stay in range
    float r = x - static_cast<float>(static_cast<int32_t>(x));   // -1 < r < 1
    r = selectFloat(r > 0.5f, r - 1.0f, selectFloat(r < -0.5f, r + 1.0f, r));            // |r| <= 0.5
    r = selectFloat(r > 0.25f, 0.5f - r, selectFloat(r < -0.25f, -0.5f - r, r));         // |r| <= 0.25
    return sinQuarterTurn(r);
}

// 2^y for -126 <= y <= 126, y already in that range: split into integer and a fraction in
// [-0.5, 0.5], the Taylor series of e^(f ln 2) to the 7th power (truncation below 1e-8),
// exponent by bits. The rounding is half away from 0 (for -0 either way gives n = 0); copysign
// keeps it free of branches, so loops over it vectorise.
inline float exp2InRange(float y) {
    const int n = static_cast<int>(y + std::copysign(0.5f, y));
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

// 2^y, clamped to -126 <= y <= 126 (NaN: -126).
inline float exp2Fast(float y) {
    if (!(y > -126.0f)) y = -126.0f;
    if (y > 126.0f) y = 126.0f;
    return exp2InRange(y);
}

// tanh(a) = 1 - 2 / (e^(2a) + 1) for 0 <= a <= 20 (at 20 the formula gives exactly 1 in float).
inline float tanhOfMagnitude(float a) {
    return 1.0f - 2.0f / (exp2InRange(2.8853900817779268f * a) + 1.0f);   // 2 log2(e) a
}

// tanh(x), odd; |x| above 20 is 1 in float anyway. NaN gives 0.
// Tested to 3e-7 absolute against libm.
inline float tanhFast(float x) {
    const float a = std::fabs(x);
    if (!(a < 20.0f)) return a >= 20.0f ? std::copysign(1.0f, x) : 0.0f;
    return std::copysign(tanhOfMagnitude(a), x);
}

// tanhFast bit for bit, without branches: for loops the compiler vectorises (the selects of
// a scalar call cost more than tanhFast's predictable branch).
inline float tanhFastLanes(float x) {
    x = selectFloat(x == x, x, 0.0f);
    const float a = selectFloat(std::fabs(x) < 20.0f, std::fabs(x), 20.0f);
    return std::copysign(tanhOfMagnitude(a), x);
}

// exp2Fast of every element: the same clamps as selects, so the same results bit for bit
// (tested), four elements at a time. y and out may be the same buffer.
inline void exp2FastBlock(const float* y, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const float low = selectFloat(y[i] > -126.0f, y[i], -126.0f);   // NaN too
        out[i] = exp2InRange(selectFloat(low > 126.0f, 126.0f, low));
    }
}

// tanhFast of every element, bit for bit (tested), four elements at a time. x and out may be
// the same buffer.
inline void tanhFastBlock(const float* x, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = tanhFastLanes(x[i]);
}
