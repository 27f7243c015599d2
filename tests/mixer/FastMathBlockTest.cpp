// The buffer forms of the fast functions give the per-sample functions' results bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "synth/FastMath.h"

namespace {

uint32_t bitsOf(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// A spread of bit patterns over the whole float range (both signs, denormals, Inf, NaN) and the
// values where the functions switch: the clamps of exp2Fast and tanhFast's saturation at 20.
std::vector<float> probes() {
    std::vector<float> xs;
    for (uint64_t b = 0; b < (1ull << 32); b += 4099) {
        const uint32_t u = static_cast<uint32_t>(b);
        float x;
        std::memcpy(&x, &u, sizeof x);
        xs.push_back(x);
    }
    for (float edge : {-126.0f, 126.0f, 20.0f, -20.0f, 0.0f, -0.0f, 0.5f, -0.5f}) {
        xs.push_back(edge);
        xs.push_back(std::nextafter(edge, -1e9f));
        xs.push_back(std::nextafter(edge, 1e9f));
    }
    xs.push_back(std::numeric_limits<float>::infinity());
    xs.push_back(-std::numeric_limits<float>::infinity());
    xs.push_back(std::numeric_limits<float>::quiet_NaN());
    xs.push_back(-std::numeric_limits<float>::quiet_NaN());
    return xs;
}

TEST(FastMathBlock, MatchesPerSampleFunctionsBitForBit) {
    const std::vector<float> xs = probes();
    std::vector<float> tanhs(xs.size()), exps(xs.size());
    tanhFastBlock(xs.data(), tanhs.data(), static_cast<int>(xs.size()));
    exp2FastBlock(xs.data(), exps.data(), static_cast<int>(xs.size()));
    int mismatches = 0;
    for (size_t i = 0; i < xs.size() && mismatches < 5; ++i) {
        if (bitsOf(tanhs[i]) != bitsOf(tanhFast(xs[i]))) {
            ++mismatches;
            ADD_FAILURE() << "tanh " << xs[i] << ": " << tanhs[i] << " vs " << tanhFast(xs[i]);
        }
        if (bitsOf(exps[i]) != bitsOf(exp2Fast(xs[i]))) {
            ++mismatches;
            ADD_FAILURE() << "exp2 " << xs[i] << ": " << exps[i] << " vs " << exp2Fast(xs[i]);
        }
    }
}

TEST(FastMathBlock, WorksInPlace) {
    std::vector<float> xs = probes();
    const std::vector<float> original = xs;
    exp2FastBlock(xs.data(), xs.data(), static_cast<int>(xs.size()));
    for (size_t i = 0; i < xs.size(); i += 97) EXPECT_EQ(bitsOf(xs[i]), bitsOf(exp2Fast(original[i]))) << original[i];
}

}  // namespace
