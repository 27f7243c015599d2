// The three-band dynamics: flat crossovers, downward and upward gain, knee, fades.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/rack/RackSignals.h"

using namespace racktest;

namespace {

// Sends steady sines through the dynamics and compares the level of a tone before and after. Three
// tests drive BandDynamics directly, starting from neutral parameters and altering at most two
// bands; the last runs a whole FxRack to watch the stage fade away. The expected gains follow from
// threshold, ratio and tone level, so measurements leave out the start of the signal.
constexpr double kRate = 48000.0;

FxRackParams neutral() {
    FxRackParams p;
    p.dynAmount = 1.0f;
    p.dynSplitLow = 300.0f;
    p.dynSplitHigh = 3000.0f;
    for (FxDynBand& b : p.dynBands) b = {0.0f, 1.0f, 1.0f, 50.0f, 0.0f, 0.0f};
    return p;
}

Stereo renderDynamics(const FxRackParams& p, const std::vector<float>& x) {
    BandDynamics dyn;
    dyn.prepare(static_cast<float>(kRate));
    return renderBlocks(both(x), 64, [&](float* l, float* r, int n) { dyn.process(l, r, n, p, true, 1.0f); });
}

// Level change in dB of the component at hz, measured over the last half second.
double gainDb(const std::vector<float>& in, const std::vector<float>& out, double hz) {
    // The signal needs at least 24000 frames. Half a second holds whole cycles of the tones used
    // here, 40 of them at 80 Hz, so a second tone in the mix does not leak into the result.
    const int end = static_cast<int>(in.size()), begin = end - 24000;
    return db(toneAmplitude(out, hz, kRate, begin, end) / toneAmplitude(in, hz, kRate, begin, end));
}

std::vector<float> mix(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> m(a);
    for (size_t i = 0; i < m.size(); ++i) m[i] += b[i];
    return m;
}

}  // namespace

TEST(Dynamics, NeutralBandsSumToAFlatAllpass) {
    // The tones include both split points, where two bands share the signal. Only the level is
    // compared, since an allpass shifts the phase.
    for (double hz : {60.0, 300.0, 1000.0, 3000.0, 9000.0}) {
        const std::vector<float> x = sine(48000, hz, kRate, 0.25);
        EXPECT_NEAR(gainDb(x, renderDynamics(neutral(), x).left, hz), 0.0, 0.05) << hz;
    }
}

TEST(Dynamics, ALoudBandIsPressedDownAndAQuietOneLifted) {
    FxRackParams p = neutral();
    // A peak of 0.5 is about -6 dB, hence 14 dB over -20, and ratio 4 takes off 14 * (1 - 1/4) =
    // 10.5 dB.
    p.dynBands[0] = {-20.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f};   // 14 dB over: -10.5 dB
    p.dynBands[2] = {-20.0f, 1.0f, 1.0f, 50.0f, 1.0f, 0.0f};   // 20 dB under: +16 dB
    const std::vector<float> low = sine(72000, 80, kRate, 0.5), high = sine(72000, 9000, kRate, 0.01);
    const std::vector<float> in = mix(low, high);
    const std::vector<float> out = renderDynamics(p, in).left;
    EXPECT_NEAR(gainDb(in, out, 80), -10.5, 0.6);
    EXPECT_NEAR(gainDb(in, out, 9000), 16.0, 0.6);
}

TEST(Dynamics, SoftKneeAndTheFloorOfUpwardGain) {
    FxRackParams p = neutral();
    p.dynKnee = 6.0f;
    const float level = 0.25f;
    // The level 0.25 is -12.04 dB, which puts the threshold at -14.04 dB.
    p.dynBands[1] = {20.0f * std::log10(level) - 2.0f, 2.0f, 1.0f, 50.0f, 0.0f, 0.0f};
    const std::vector<float> x = sine(48000, 1000, kRate, level);
    // 2 dB over with a 6 dB knee: (3 + 2)^2 / 12 dB, half of it at ratio 2.
    EXPECT_NEAR(gainDb(x, renderDynamics(p, x).left, 1000), -25.0 / 24.0, 0.12);

    FxRackParams up = neutral();
    up.dynBands[1] = {0.0f, 1.0f, 1.0f, 50.0f, 4.0f, 0.0f};
    const std::vector<float> faint = sine(48000, 1000, kRate, std::pow(10.0, -90.0 / 20.0));
    EXPECT_NEAR(gainDb(faint, renderDynamics(up, faint).left, 1000), 0.0, 0.05);   // below -84 dB
}

TEST(Dynamics, FadesOutAndThenLeavesTheSignalUntouched) {
    FxRack rack;
    rack.prepare(kRate);
    FxRackParams p = neutral();
    p.dynBands[1].gainDb = 12.0f;
    const std::vector<float> x = sine(4800, 1000, kRate, 0.1);
    Stereo on = renderRack(rack, p, both(x));
    EXPECT_GT(toneAmplitude(on.left, 1000, kRate, 2400, 4800), 0.3);
    p.dynAmount = 0.0f;
    renderRack(rack, p, both(sine(9600, 1000, kRate, 0.1)));   // amount glides down, then the 10 ms fade
    const Stereo off = renderRack(rack, p, both(x));
    // Exact equality needs the stage to be bypassed; a unity gain behind the crossover would still
    // turn the phase.
    EXPECT_EQ(off.left, x);
}
