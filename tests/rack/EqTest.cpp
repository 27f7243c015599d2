// The EQ stage inside the rack: each band boosts and cuts where set; defaults leave it off.
#include <gtest/gtest.h>

#include "tests/rack/RackSignals.h"

using namespace racktest;

namespace {

// Measures the EQ as the gain in decibels of one sine sent through a complete rack. A table pairs
// settings with a probe frequency and the expected gain, and a second test checks that a
// negligible setting leaves the samples unchanged.
constexpr double kRate = 48000.0;

double eqGainDb(const FxRackParams& p, double hz) {
    // A new rack for each measurement keeps filter state from one case out of the next. Only the
    // second half second is measured, after the amount and the filters have settled.
    FxRackPtr rack = makeFxRack(kRate);
    FxRackParams params = p;
    const std::vector<float> x = sine(48000, hz, kRate, 0.1);
    const Stereo out = renderRack(*rack, params, both(x));
    return db(toneAmplitude(out.left, hz, kRate, 24000, 48000) / toneAmplitude(x, hz, kRate, 24000, 48000));
}

}  // namespace

TEST(Eq, BandsBoostAndCutWhereSet) {
    struct Case { const char* name; FxRackParams p; double hz; double expectDb; double tolDb; };
    FxRackParams on;
    on.eqOn = 1.0f;
    // Copies of the same base, so each case changes a single band.
    FxRackParams highShelf = on, lowShelf = on, bell = on, dip = on, lowCut = on, highCut = on;
    highShelf.eqHighShelfFreq = 1000; highShelf.eqHighShelfGain = 6;
    lowShelf.eqLowShelfFreq = 200; lowShelf.eqLowShelfGain = -9;
    bell.eqBell1Freq = 1000; bell.eqBell1Gain = 9; bell.eqBell1Q = 2;
    dip.eqBell2Freq = 3000; dip.eqBell2Gain = -12; dip.eqBell2Q = 0.7f;
    lowCut.eqLowCut = 200;
    highCut.eqHighCut = 4000;
    // The cut filters follow a fourth-order Butterworth slope: -3.01 dB at the corner and 10
    // log10(1 + 2^8) = 24.1 dB down an octave away. For the high cut the warped ratio is tan(30
    // deg) / tan(15 deg) = 2.155 instead of 2, which gives 26.68 dB.
    const Case cases[] = {
        {"high shelf above", highShelf, 12000, 6.02, 0.15}, {"high shelf below", highShelf, 60, 0, 0.1},
        {"low shelf below", lowShelf, 30, -9, 0.2},        {"low shelf above", lowShelf, 6000, 0, 0.1},
        {"bell centre", bell, 1000, 9, 0.1},               {"bell two octaves off", bell, 4000, 0.18, 0.05},
        {"dip centre", dip, 3000, -12, 0.1},               {"dip far", dip, 100, 0, 0.2},
        {"low cut corner", lowCut, 200, -3.01, 0.1},       {"low cut octave", lowCut, 100, -24.1, 0.5},
        {"low cut pass", lowCut, 3000, 0, 0.05},           {"high cut corner", highCut, 4000, -3.01, 0.1},
        {"high cut pass", highCut, 300, 0, 0.05},
        {"high cut octave", highCut, 8000, -26.68, 0.1},   // steeper: the bilinear warp at 8 kHz
    };
    for (const Case& c : cases) EXPECT_NEAR(eqGainDb(c.p, c.hz), c.expectDb, c.tolDb) << c.name;
}

TEST(Eq, DefaultsLeaveTheStageOff) {
    FxRackPtr rack = makeFxRack(kRate);
    FxRackParams p;
    p.eqOn = 1.0f;
    p.eqBell1Gain = 0.02f;   // within the dead band
    const Stereo in = both(sine(4800, 1000, kRate));
    EXPECT_EQ(renderRack(*rack, p, in).left, in.left);
    // An amount of exactly zero shows that the stage never started, which equal samples alone
    // would not prove.
    EXPECT_EQ(rack->amount(RackStage::Eq), 0.0f);
}
