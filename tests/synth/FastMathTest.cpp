// The per-sample approximations against libm, with their stated maximum errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "synth/FastMath.h"

namespace {

// Measures the approximations against double-precision libm over whole ranges, then pins down the
// edge cases by exact value or by bit pattern. The error tests go through one sweep that evaluates
// steps + 1 evenly spaced points, both ends included, and keeps the worst difference. The fast
// function gets its argument rounded to float, so the reference passed in has to round the same
// way. With relative set, the difference is divided by the reference value, which must therefore
// not be zero in the range. The tests share no state and run in any order.
template <typename Fast, typename Exact>
double maxError(Fast fast, Exact exact, double lo, double hi, int steps, bool relative = false) {
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double x = lo + (hi - lo) * i / steps;
        const double want = exact(x);
        double err = std::fabs(static_cast<double>(fast(static_cast<float>(x))) - want);
        if (relative) err /= std::fabs(want);
        worst = std::max(worst, err);
    }
    return worst;
}

TEST(FastMath, SinTurnsWithin3e7OfLibmOverManyTurns) {
    // Without the cast, the rounding of the argument would count as error: near 3 turns it can
    // reach 1.2e-7 turns, about 7.5e-7 radians, already more than the 3e-7 allowed.
    const auto exact = [](double x) { return std::sin(2.0 * 3.14159265358979323846 * static_cast<float>(x)); };
    EXPECT_LT(maxError(sinTurns, exact, -3.0, 3.0, 600001), 3e-7);
    // FM arguments: a few radians of index on top of the carrier phase.
    EXPECT_LT(maxError(sinTurns, exact, 0.0, 12.0, 200001), 3e-6);
}

TEST(FastMath, Exp2FastWithin3e7RelativeOfLibm) {
    const auto exact = [](double y) { return std::exp2(static_cast<double>(static_cast<float>(y))); };
    // The results run from 2^-60 to 2^60, so only a relative error means the same at both ends.
    EXPECT_LT(maxError(exp2Fast, exact, -60.0, 60.0, 400001, true), 3e-7);
}

TEST(FastMath, TanhFastWithin3e7OfLibm) {
    const auto exact = [](double x) { return std::tanh(static_cast<double>(static_cast<float>(x))); };
    EXPECT_LT(maxError(tanhFast, exact, -25.0, 25.0, 500001), 3e-7);
    // About a hundred times finer a step than the sweep above, around zero.
    EXPECT_LT(maxError(tanhFast, exact, -0.01, 0.01, 20001), 3e-7);
}

TEST(FastMath, NonFiniteAndHugeInputsStayBounded) {
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e10f};
    for (float x : cases) {
        EXPECT_TRUE(std::isfinite(sinTurns(x))) << x;
        // A NaN result fails here too, since it compares false with everything.
        EXPECT_LE(std::fabs(tanhFast(x)), 1.0f) << x;
        EXPECT_TRUE(std::isfinite(exp2Fast(x))) << x;
        const float w = wrapPhase(x);
        // Exactly 1 is accepted as a wrapped phase, so callers can't rely on a result below 1.
        EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << x;
    }
    EXPECT_FLOAT_EQ(wrapPhase(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(wrapPhase(-0.25f), 0.75f);
}

// The cymbal calls the quarter-turn polynomial directly where its turns are already reduced:
// sinTurns must leave such turns as they are.
TEST(FastMath, QuarterTurnSineIsSinTurnsWithinAQuarterTurn) {
    // Comparing bits tells -0 from +0, which == does not.
    const auto bitsOf = [](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    // Counted rather than expected inside the loop, so a mismatch gives one failure instead of up
    // to two million.
    int quarterDiffer = 0;
    // Every 997th float from 0 to 0.25, both signs.
    for (uint32_t bits = 0; bits <= 0x3e800000u; bits += 997u) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const uint32_t b = bits | sign;
            float x;
            std::memcpy(&x, &b, sizeof x);
            quarterDiffer += bitsOf(sinQuarterTurn(x)) != bitsOf(sinTurns(x)) ? 1 : 0;
        }
    }
    EXPECT_EQ(quarterDiffer, 0);
    // 0x3e800000 is 0.25 but no multiple of 997, so the loop stops short of the end point and it
    // is checked here.
    for (float x : {0.25f, -0.25f}) EXPECT_EQ(bitsOf(sinQuarterTurn(x)), bitsOf(sinTurns(x))) << x;
    EXPECT_EQ(bitsOf(selectFloat(true, -0.0f, 1.0f)), bitsOf(-0.0f));
    EXPECT_EQ(selectFloat(false, -0.0f, 1.0f), 1.0f);
}

TEST(FastMath, TanhFastSaturatesExactlyAndMapsNanToZero) {
    for (float x : {20.0f, 25.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(tanhFast(x), 1.0f) << x;
        EXPECT_EQ(tanhFast(-x), -1.0f) << x;
    }
    const float zero = tanhFast(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(zero, 0.0f);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_TRUE(std::signbit(tanhFast(-0.0f)));
}

// The branch-free form must give the same bits as tanhFast, saturation, NaN and -0 included.
TEST(FastMath, TanhFastLanesIsTanhFastBitForBit) {
    // A fixed start gives the same inputs on each run; the multiplier and odd increment make the
    // sequence visit all 2^32 patterns before repeating.
    uint32_t bits = 1;
    for (int i = 0; i < 2000000; ++i) {
        bits = bits * 1664525u + 1013904223u;   // spread over every exponent and sign
        float x;
        std::memcpy(&x, &bits, sizeof x);
        const float a = tanhFast(x);
        const float b = tanhFastLanes(x);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x;
    }
    for (float x : {0.0f, -0.0f, 19.999998f, 20.0f, -20.0f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()}) {
        const float a = tanhFast(x);
        const float b = tanhFastLanes(x);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x;
    }
}

TEST(FastMath, AdvancePhaseIsWrapPhaseOfTheSum) {
    const float phases[] = {0.0f, 1e-7f, 0.25f, 0.5f, 0.99999994f, 1.0f, -0.3f, 5.5f};
    const float steps[] = {0.0f, 1e-9f, 6e-8f, 0.001f, 0.3f, 0.5f, 0.99999994f, 1.0f, 1.5f, 3.25f, -0.2f, 2e9f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float p : phases) {
        for (float s : steps) {
            const float want = wrapPhase(p + s);
            const float got = advancePhase(p, s);
            // The sum is rounded before wrapping: 0.99999994 + 6e-8 becomes exactly 1. Equality
            // also rules out NaN, even for a NaN step.
            EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << p << " + " << s;
        }
    }
}

}  // namespace
