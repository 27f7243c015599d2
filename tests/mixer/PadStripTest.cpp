// Channel strip: DC blocking, transient shaper limits, grit, filter modes, EQ design and thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "engine/ParamInfo.h"
#include "mixer/PadStrip.h"
#include "tests/support/AudioAnalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every row starts at its default, so a test names only the rows it changes. set() returns a
// reference to the object it was called on: a chain built on a temporary lives until the end of
// that statement, so keep the result by copying it, never by reference.
struct PadValues {
    float v[PadRow::Count];
    PadValues() { std::copy(padDefaults, padDefaults + PadRow::Count, v); }
    PadValues& set(int row, float value) {
        v[row] = value;
        return *this;
    }
};

// Runs a fresh strip over the signal in 64-frame calls.
std::vector<float> runStrip(std::vector<float> x, const PadValues& values, float rate) {
    // The strip is new on each run, so no filter or envelope state leaks between two runs and
    // their outputs can be compared bit for bit.
    PadStrip strip;
    for (std::size_t i = 0; i < x.size(); i += 64) {
        // The last call takes what is left: 4410 frames make 68 calls of 64 and one of 58.
        const int n = static_cast<int>(std::min<std::size_t>(64, x.size() - i));
        strip.process(x.data() + i, n, values.v, rate);
    }
    return x;
}

std::vector<float> sine(float hz, float rate, int frames, float amplitude = 0.5f) {
    std::vector<float> x(frames);
    // The phase is computed in double from the frame index instead of being summed up, so it
    // doesn't drift over long signals.
    for (int i = 0; i < frames; ++i) x[i] = amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * i / rate));
    return x;
}

// Level change from in to out in decibels. Both rms calls get the same begin, so the start can be
// left out of both. The input must not be silent, as its level is the divisor.
float gainDb(const std::vector<float>& out, const std::vector<float>& in, int begin) {
    return 20.0f * std::log10(analysis::rms(out, begin) / analysis::rms(in, begin));
}

double responseDb(const Biquad& s, double hz, double rate) {
    // z stands for a delay of one sample, e^(-jw), so b1 and a1 multiply z and b2 and a2 multiply
    // z squared. The denominator starts at 1.0, so the section's coefficients must already be
    // divided by a0.
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * hz / rate);
    const std::complex<double> h = (double(s.b0) + double(s.b1) * z + double(s.b2) * z * z) /
                                   (1.0 + double(s.a1) * z + double(s.a2) * z * z);
    return 20.0 * std::log10(std::abs(h));
}

TEST(PadStrip, DefaultsOnlyRemoveDcWithTheTwelveHertzPole) {
    const float rate = 48000.0f;
    const std::vector<float> out = runStrip(std::vector<float>(9600, 1.0f), PadValues(), rate);
    // At 48 kHz d is about 0.00157. A constant 1.0 leaves the strip as (1 - d)^(n + 1): about
    // 0.998 at frame 0 and 0.207 at frame 1000. The exponent is n + 1 because the first frame is
    // already reduced.
    const double d = 75.398224 / rate;
    for (int n : {0, 100, 1000, 5000}) EXPECT_NEAR(out[n], std::pow(1.0 - d, n + 1), 1e-4) << n;
    const std::vector<float> tone = sine(1000.0f, rate, 9600);
    // Only the second half is measured, after 0.1 s of settling.
    EXPECT_NEAR(gainDb(runStrip(tone, PadValues(), rate), tone, 4800), 0.0f, 0.01f);
}

TEST(PadStrip, TransientShaperGainStaysWithinItsLimits) {
    const float rate = 44100.0f;
    // A sharp 200 Hz hit with a one-second exponential tail.
    std::vector<float> hit(44100);
    for (int i = 0; i < 44100; ++i) {
        hit[i] = 0.8f * std::exp(-i / 44100.0f * 3.0f) * static_cast<float>(std::sin(2.0 * kPi * 200.0 * i / rate));
    }
    // The reference is the default strip's output, not the raw hit, so the DC blocking found in
    // both runs is not counted as shaper gain.
    const std::vector<float> plain = runStrip(hit, PadValues(), rate);
    struct Case { float punch, sustain, maxDb, minDb; };
    // The punch limit of 14.4 dB and the sustain limit of 13.5 dB add up to 27.9 dB. The cut may
    // go that far, but the joint boost stops at 18 dB.
    for (const Case c : {Case{1, 0, 14.4f, 0}, Case{-1, 0, 0, -14.4f}, Case{0, 1, 13.5f, 0},
                         Case{0, -1, 0, -13.5f}, Case{1, 1, 18, 0}, Case{-1, -1, 0, -27.9f}}) {
        const std::vector<float> shaped =
            runStrip(hit, PadValues().set(PadRow::Punch, c.punch).set(PadRow::Sustain, c.sustain), rate);
        // Both start at 0 dB, so a boost-only case with minDb 0 also fails on a cut of more than
        // 0.01 dB, and the other way round.
        float lo = 0.0f, hi = 0.0f;
        for (int i = 0; i < 44100; ++i) {
            // Near zero crossings the quotient is meaningless or divides by zero. The tail's
            // envelope is still about 0.04 at the end, so this drops only those frames.
            if (std::fabs(plain[i]) < 1e-3f) continue;
            const float db = 20.0f * std::log10(std::fabs(shaped[i] / plain[i]));
            lo = std::min(lo, db);
            hi = std::max(hi, db);
        }
        EXPECT_LE(hi, c.maxDb + 0.01f) << c.punch << " " << c.sustain;
        EXPECT_GE(lo, c.minDb - 0.01f) << c.punch << " " << c.sustain;
        // Each stage really acts: at least half its range is reached somewhere on this hit.
        EXPECT_GT(hi - lo, 0.5f * (c.maxDb - c.minDb)) << c.punch << " " << c.sustain;
    }
}

TEST(PadStrip, EqSwitchesOnStrictlyAboveAHundredthOfTheRange) {
    const float rate = 48000.0f;
    const std::vector<float> tone = sine(80.0f, rate, 4800);
    const std::vector<float> plain = runStrip(tone, PadValues(), rate);
    // Exact equality shows that at 0.05 the band is skipped altogether, not run with a tiny gain.
    EXPECT_EQ(runStrip(tone, PadValues().set(PadRow::Low, 0.05f), rate), plain);
    EXPECT_NE(runStrip(tone, PadValues().set(PadRow::Low, 0.06f), rate), plain);
    // At 80 Hz the shelf has not reached its full 12 dB, so 8 to 11 dB is accepted.
    EXPECT_NEAR(gainDb(runStrip(tone, PadValues().set(PadRow::Low, 12.0f), rate), plain, 2400), 9.5f, 1.5f);
}

TEST(PadStrip, DesignedSectionsReachTheirGainsAtTheirFrequencies) {
    struct Case { int kind; float hz, db, rate; double atHz, wantDb; };
    // Shelves are probed at 1 Hz and just below half the rate, where one end shows the full gain
    // and the other none. Peaks are probed at their centre, and once far below it.
    const Case cases[] = {
        {BiquadKind::LowShelf, 110, 12, 48000, 1, 12},       {BiquadKind::LowShelf, 110, -15, 44100, 1, -15},
        {BiquadKind::LowShelf, 110, 12, 48000, 23999, 0},    {BiquadKind::Peak, 1000, 9, 48000, 1000, 9},
        {BiquadKind::Peak, 3000, -15, 96000, 3000, -15},     {BiquadKind::Peak, 1000, 9, 48000, 10, 0},
        {BiquadKind::HighShelf, 7000, 15, 48000, 23999, 15}, {BiquadKind::HighShelf, 7000, 15, 48000, 1, 0},
        // Above 0.45 of the rate the design moves to 0.45 of the rate: 14,400 Hz at 32 kHz.
        {BiquadKind::Peak, 20000, 12, 32000, 14400, 12},
    };
    for (const Case& c : cases) {
        Biquad s;
        // A design may replace coefficients only. This marker in the filter memory must survive,
        // or a gain change during sound would disturb the running signal.
        s.z1 = 0.25f;
        designBiquad(s, c.kind, c.hz, c.db, c.rate);
        EXPECT_NEAR(responseDb(s, c.atHz, c.rate), c.wantDb, 0.05) << c.kind << " " << c.hz << " " << c.atHz;
        EXPECT_EQ(s.z1, 0.25f);
    }
}

TEST(PadStrip, FilterModesShapeTheSpectrum) {
    const float rate = 48000.0f;
    const std::vector<float> low = sine(200.0f, rate, 9600), high = sine(8000.0f, rate, 9600);
    // The level is taken against the raw input, so it includes the DC blocker's loss. At 200 Hz
    // that is about 0.02 dB, well inside the 0.3 dB tolerance.
    auto filtered = [&](const std::vector<float>& x, float mode, float cutoff, float reso) {
        return gainDb(runStrip(x, PadValues().set(PadRow::Filter, mode).set(PadRow::Cutoff, cutoff)
                                      .set(PadRow::Reso, reso), rate), x, 4800);
    };
    EXPECT_NEAR(filtered(low, 1, 1000, 0), 0.0f, 0.3f);
    EXPECT_LT(filtered(high, 1, 1000, 0), -30.0f);
    EXPECT_NEAR(filtered(high, 3, 1000, 0), 0.0f, 0.3f);
    EXPECT_LT(filtered(low, 3, 1000, 0), -20.0f);
    for (float reso : {0.0f, 0.5f, 1.0f}) {
        const std::vector<float> centre = sine(1000.0f, rate, 9600);
        // Resonance narrows the band but must leave the gain at its centre at 0 dB.
        EXPECT_NEAR(filtered(centre, 2, 1000, reso), 0.0f, 0.1f) << reso;
    }
    // Cutoff above 0.45 of the rate is the same as 0.45 of the rate.
    const std::vector<float> tone = sine(9000.0f, 32000.0f, 3200);
    // set() changes its object in place, so the runs below each work on a copy of this base.
    const PadValues top = PadValues().set(PadRow::Filter, 1).set(PadRow::Reso, 1);
    EXPECT_EQ(runStrip(tone, PadValues(top).set(PadRow::Cutoff, 20000), 32000.0f),
              runStrip(tone, PadValues(top).set(PadRow::Cutoff, 14400), 32000.0f));
}

TEST(PadStrip, GritStages) {
    const float rate = 44100.0f;
    // An amplitude of 8 pushes the grit stages deep into their limits.
    const std::vector<float> loud = sine(300.0f, rate, 4410, 8.0f);
    const std::vector<float> plain = runStrip(loud, PadValues(), rate);
    // Amount 0.001 or less bypasses grit, whatever the type.
    for (float type : {0.0f, 1.0f, 2.0f}) {
        EXPECT_EQ(runStrip(loud, PadValues().set(PadRow::Grit, type).set(PadRow::GritAmount, 0.001f), rate), plain);
    }
    // Fold clamps its input, so the output stays within 2 / (1 + amount).
    for (float amount : {0.2f, 1.0f}) {
        const auto out = runStrip(loud, PadValues().set(PadRow::Grit, 2).set(PadRow::GritAmount, amount), rate);
        // At amount 0.2 the peak must lie between about 0.417 and 1.667, at amount 1 between 0.25
        // and 1.
        EXPECT_LE(analysis::peak(out), 2.0f / (1.0f + amount) + 1e-5f);
        EXPECT_GT(analysis::peak(out), 0.5f / (1.0f + amount));
    }
    // Drive: tanh(D x) / sqrt(D) * (1 + a); at amount 1 a loud input saturates near 2 / sqrt(21).
    const auto driven = runStrip(loud, PadValues().set(PadRow::Grit, 0).set(PadRow::GritAmount, 1.0f), rate);
    EXPECT_NEAR(analysis::peak(driven), 2.0f / std::sqrt(21.0f), 1e-3f);
    // Crush at amount 1: steps of 1/16 held for about 45 samples.
    const std::vector<float> ramp = sine(50.0f, rate, 4410, 0.9f);
    const auto crushed = runStrip(ramp, PadValues().set(PadRow::Grit, 1).set(PadRow::GritAmount, 1.0f), rate);
    int changes = 0;
    for (std::size_t i = 1; i < crushed.size(); ++i) {
        EXPECT_NEAR(crushed[i] * 16.0f, std::round(crushed[i] * 16.0f), 1e-4f);
        // About 97 changes are expected. Two neighbouring holds can land on the same step at a
        // crest and add none, hence the tolerance of 10.
        changes += crushed[i] != crushed[i - 1] ? 1 : 0;
    }
    EXPECT_NEAR(changes, 4410 / 45.25, 10);
    // At a small amount nearly every sample is requantised to steps of about 1/65536.
    const auto fine = runStrip(ramp, PadValues().set(PadRow::Grit, 1).set(PadRow::GritAmount, 0.002f), rate);
    int held = 0;
    for (std::size_t i = 1; i < fine.size(); ++i) held += fine[i] == fine[i - 1] ? 1 : 0;
    EXPECT_LT(held, 60);   // a held sample about every 130, plus equal neighbours at the crests
    EXPECT_NEAR(gainDb(fine, runStrip(ramp, PadValues(), rate), 0), 0.0f, 0.05f);
}

TEST(PadStrip, OneCallEqualsSingleFrameCallsAndResetKeepsTheEqDesign) {
    const float rate = 48000.0f;
    // Filter, grit, both shaper stages and all three EQ bands are on, so state that fails to carry
    // over from one call to the next shows up.
    const PadValues all = PadValues().set(PadRow::Filter, 1).set(PadRow::Cutoff, 3000).set(PadRow::Reso, 0.7f)
                              .set(PadRow::Grit, 1).set(PadRow::GritAmount, 0.4f).set(PadRow::Punch, 0.8f)
                              .set(PadRow::Sustain, -0.5f).set(PadRow::Low, 6).set(PadRow::Mid, -4)
                              .set(PadRow::High, 3);
    const std::vector<float> x = sine(440.0f, rate, 64, 0.7f);
    PadStrip whole, single;
    std::vector<float> a = x, b = x;
    whole.process(a.data(), 64, all.v, rate);
    for (int i = 0; i < 64; ++i) single.process(b.data() + i, 1, all.v, rate);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;

    const Biquad designed = whole.eq[1];
    // Set by hand so that the zero below can only come from reset().
    whole.activeSamples = 100;
    whole.reset();
    EXPECT_EQ(whole.activeSamples, 0);
    EXPECT_EQ(whole.dcState, 0.0f);
    EXPECT_EQ(whole.eq[1].z1, 0.0f);
    // The coefficients and the cached gain they were designed for, here Mid at -4 dB, must survive
    // together while the filter memory is cleared.
    EXPECT_EQ(whole.eq[1].b0, designed.b0);
    EXPECT_EQ(whole.eqCache[1], -4.0f);
}

}  // namespace
