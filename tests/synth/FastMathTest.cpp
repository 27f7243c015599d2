// The per-sample approximations against libm, with their stated maximum errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "synth/FastMath.h"

namespace {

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
    const auto exact = [](double x) { return std::sin(2.0 * 3.14159265358979323846 * static_cast<float>(x)); };
    EXPECT_LT(maxError(sinTurns, exact, -3.0, 3.0, 600001), 3e-7);
    // FM arguments: a few radians of index on top of the carrier phase.
    EXPECT_LT(maxError(sinTurns, exact, 0.0, 12.0, 200001), 3e-6);
}

TEST(FastMath, Exp2FastWithin3e7RelativeOfLibm) {
    const auto exact = [](double y) { return std::exp2(static_cast<double>(static_cast<float>(y))); };
    EXPECT_LT(maxError(exp2Fast, exact, -60.0, 60.0, 400001, true), 3e-7);
}

TEST(FastMath, TanhFastWithin3e7OfLibm) {
    const auto exact = [](double x) { return std::tanh(static_cast<double>(static_cast<float>(x))); };
    EXPECT_LT(maxError(tanhFast, exact, -25.0, 25.0, 500001), 3e-7);
    EXPECT_LT(maxError(tanhFast, exact, -0.01, 0.01, 20001), 3e-7);
}

TEST(FastMath, NonFiniteAndHugeInputsStayBounded) {
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e10f};
    for (float x : cases) {
        EXPECT_TRUE(std::isfinite(sinTurns(x))) << x;
        EXPECT_LE(std::fabs(tanhFast(x)), 1.0f) << x;
        EXPECT_TRUE(std::isfinite(exp2Fast(x))) << x;
        const float w = wrapPhase(x);
        EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << x;
    }
    EXPECT_FLOAT_EQ(wrapPhase(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(wrapPhase(-0.25f), 0.75f);
}

// The vectorisable sines stand in for sinTurns where results must not change: same bits.
TEST(FastMath, BranchlessAndQuarterTurnSinesGiveSinTurnsBitForBit) {
    const auto bitsOf = [](float x) {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    int branchlessDiffer = 0, quarterDiffer = 0;
    // Every 997th float from 0 to 2^26 (past which a float holds whole turns only), both signs.
    for (uint32_t bits = 0; bits < 0x4c800000u; bits += 997u) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const uint32_t b = bits | sign;
            float x;
            std::memcpy(&x, &b, sizeof x);
            branchlessDiffer += bitsOf(sinTurnsBranchless(x)) != bitsOf(sinTurns(x)) ? 1 : 0;
            if (std::fabs(x) <= 0.25f) quarterDiffer += bitsOf(sinQuarterTurn(x)) != bitsOf(sinTurns(x)) ? 1 : 0;
        }
    }
    EXPECT_EQ(branchlessDiffer, 0);
    EXPECT_EQ(quarterDiffer, 0);
    const float edges[] = {0.25f, -0.25f, 0.5f, -0.5f, 1.0f, 0.75f, 1e9f, -1e9f, 3e38f, 2.5e9f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float x : edges) EXPECT_EQ(bitsOf(sinTurnsBranchless(x)), bitsOf(sinTurns(x))) << x;
    EXPECT_EQ(bitsOf(selectFloat(true, -0.0f, 1.0f)), bitsOf(-0.0f));
    EXPECT_EQ(selectFloat(false, -0.0f, 1.0f), 1.0f);
}

}  // namespace
