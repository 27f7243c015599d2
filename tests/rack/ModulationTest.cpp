// The phaser and the modulated delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/rack/RackSignals.h"
#include "tests/support/AudioAnalysis.h"

using namespace racktest;

namespace {

constexpr double kRate = 48000.0;

Stereo renderPhaser(const PhaserSettings& s, Stereo in) {
    Phaser phaser;
    phaser.prepare(static_cast<float>(kRate));
    return renderBlocks(std::move(in), 64, [&](float* l, float* r, int n) { phaser.process(l, r, n, s); });
}

// A modulated delay that has run long enough for its wet gain to settle, then renders `in`.
Stereo renderChorus(int mode, float rateHz, float depth, Stereo in) {
    ModDelay chorus;
    chorus.prepare(static_cast<float>(kRate));
    Stereo settle(4800);
    renderBlocks(settle, 64, [&](float* l, float* r, int n) { chorus.process(l, r, n, mode, rateHz, depth, 1.0f); });
    return renderBlocks(std::move(in), 64, [&](float* l, float* r, int n) {
        chorus.process(l, r, n, mode, rateHz, depth, 1.0f);
    });
}

}  // namespace

TEST(Phaser, AtDepthZeroTheNotchesSitAroundSevenHundredHertz) {
    const PhaserSettings still{0.5f, 0.0f, 0.0f, 0.0f, 1.0f};
    // Six allpasses at 700 Hz: phase -540 degrees there, -180 at 700 tan(15 deg), -900 at 700 tan(75 deg).
    for (double hz : {700.0, 700.0 * std::tan(kPi / 12), 700.0 * std::tan(5 * kPi / 12)}) {
        const std::vector<float> x = sine(24000, hz, kRate);
        EXPECT_LT(db(toneAmplitude(renderPhaser(still, both(x)).left, hz, kRate, 12000, 24000)), -30.0) << hz;
    }
    const std::vector<float> between = sine(24000, 400, kRate);
    EXPECT_GT(db(toneAmplitude(renderPhaser(still, both(between)).left, 400, kRate, 12000, 24000)), -6.0);
}

TEST(Phaser, TheSweepMovesTheNotches) {
    const std::vector<float> x = sine(96000, 700, kRate);
    const Stereo out = renderPhaser({2.0f, 1.0f, 0.3f, 0.0f, 1.0f}, both(x));
    float loudest = 0.0f, quietest = 1e9f;
    for (int begin = 4800; begin + 240 <= 96000; begin += 240) {
        const float level = analysis::rms(out.left, begin, begin + 240);
        loudest = std::max(loudest, level);
        quietest = std::min(quietest, level);
    }
    EXPECT_GT(db(loudest / quietest), 20.0);
}

TEST(Phaser, BalanceLeavesOneSideDry) {
    const Stereo in = both(noise(4096, 4));
    const Stereo toRight = renderPhaser({1.0f, 0.7f, 0.5f, 1.0f, 1.0f}, in);
    EXPECT_EQ(toRight.left, in.left);
    EXPECT_NE(toRight.right, in.right);
    const Stereo toLeft = renderPhaser({1.0f, 0.7f, 0.5f, -1.0f, 1.0f}, in);
    EXPECT_EQ(toLeft.right, in.right);
    EXPECT_NE(toLeft.left, in.left);
}

TEST(ModDelay, SimpleChorusAtDepthZeroIsAFixedDelayPerSide) {
    Stereo in(2048);
    in.left[0] = in.right[0] = 1.0f;
    const Stereo out = renderChorus(0, 0.5f, 0.0f, in);
    EXPECT_FLOAT_EQ(out.left[0], 0.76f);   // x + (0 - 0.3 x) 0.8
    // 7.5 ms = 360 samples on the left, 7.5 ms * 1.07 = 385.2 on the right (one less: the read
    // follows the write).
    EXPECT_FLOAT_EQ(out.left[359], 0.8f);
    EXPECT_NEAR(out.right[384], 0.8f * 0.8f, 1e-4f);
    EXPECT_NEAR(out.right[385], 0.8f * 0.2f, 1e-4f);
    float others = 0.0f;
    for (int i = 1; i < 2048; ++i)
        if (i != 359) others = std::max(others, std::fabs(out.left[i]));
    EXPECT_EQ(others, 0.0f);
}

TEST(ModDelay, EnsembleModesUseTheirOwnVoicesAndDryShare) {
    Stereo in(4096);
    in.left[0] = in.right[0] = 1.0f;
    const Stereo out = renderChorus(5, 1.0f, 0.5f, in);   // three voices, no dry part, 5 ms base
    EXPECT_EQ(out.left[0], 0.0f);
    const int echo = analysis::firstAbove(out.left, 0.05f);
    EXPECT_GT(echo, static_cast<int>(0.003 * kRate));
    EXPECT_LT(echo, static_cast<int>(0.009 * kRate));
    EXPECT_TRUE(analysis::allFinite(out.left) && analysis::allFinite(out.right));
}

TEST(ModDelay, AModeChangeFadesDownSwitchesAndFadesUp) {
    ModDelay chorus;
    chorus.prepare(static_cast<float>(kRate));
    const std::vector<float> x = sine(9600, 500, kRate, 0.5);
    Stereo first = both(std::vector<float>(x.begin(), x.begin() + 4800));
    renderBlocks(first, 64, [&](float* l, float* r, int n) { chorus.process(l, r, n, 0, 0.5f, 0.5f, 1.0f); });
    // 4 ms = 192 frames = 3 blocks down to the dry signal, switch, then up in the new mode.
    Stereo second = both(std::vector<float>(x.begin() + 4800, x.end()));
    second = renderBlocks(second, 64, [&](float* l, float* r, int n) { chorus.process(l, r, n, 5, 0.5f, 0.5f, 1.0f); });
    auto wetRms = [&](int begin, int end) {
        std::vector<float> d(second.left.begin() + begin, second.left.begin() + end);
        for (int i = begin; i < end; ++i) d[i - begin] -= x[4800 + i];
        return analysis::rms(d);
    };
    EXPECT_GT(wetRms(0, 32), 0.1f);                  // the old mode still sounds
    EXPECT_NEAR(second.left[191], x[4800 + 191], 1e-6f);   // the bottom of the fade is dry
    EXPECT_GT(wetRms(2400, 4800), 0.2f);             // the new mode, without dry share, is in
    EXPECT_LT(analysis::peak(second.left), 1.0f);    // new voices start at their delays, no jump
}
