// Bus compressor and look-ahead limiter: thresholds, make-up, ceiling, delay, and the window
// minimum against a plain scan of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "mixer/BusCompressor.h"
#include "mixer/Limiter.h"
#include "tests/support/AudioAnalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Expects a positive ratio: 0 gives minus infinity and a negative one NaN, so callers divide
// samples of equal sign. A ratio of 0.5 gives about -6.02 dB.
float dB(float ratio) { return 20.0f * std::log10(ratio); }

TEST(BusCompressor, BypassThresholdAndMakeUpGain) {
    const float rate = 48000.0f;
    // The wants imply a threshold of -(4 + 26 * amount) dB and a slope of 1 - 1 / ratio. For
    // amount 0.5 and ratio 4 that is 0.75 * 17 * 0.5 = 6.375 dB.
    struct Case { float amount, ratio, wantDb; };
    // Quiet material only sees the make-up: slope * -threshold * 0.5.
    for (const Case c : {Case{0.001f, 4, 0}, Case{0.002f, 4, 0.75f * 4.052f * 0.5f}, Case{0.5f, 4, 6.375f},
                         Case{1.0f, 2, 0.5f * 30.0f * 0.5f}}) {
        BusCompressor comp;
        // Starts away from 0 so that the bypass case can show the envelope being cleared, not
        // merely left alone.
        comp.envelope = 3.0f;
        float left[64], right[64];
        // 0.01 is -40 dB, below even the lowest threshold used here (-30 dB), so the signal itself
        // asks for no reduction.
        std::fill(left, left + 64, 0.01f);
        std::fill(right, right + 64, -0.01f);
        comp.process(left, right, 64, c.amount, c.ratio, 0.001f, 0.1f, 1.0f, rate);
        if (c.amount <= 0.001f) {
            EXPECT_EQ(comp.envelope, 0.0f);
            EXPECT_EQ(left[63], 0.01f);
        } else {
            // The envelope left at 3 dB has released towards 0 by the last frame; the want is 0.
            EXPECT_NEAR(dB(left[63] / 0.01f), c.wantDb - comp.envelope * 1.0f, 0.01f) << c.amount;
            // Exact equality holds because both channels get the same gain, and opposite inputs
            // then differ in sign only.
            EXPECT_EQ(left[63], -right[63]);
        }
    }
}

TEST(BusCompressor, SettlesAtTheRatioAndAttacksWithItsTimeConstant) {
    const float rate = 48000.0f;
    BusCompressor comp;
    std::vector<float> left(48000, 1.0f), right(48000, 1.0f);
    for (int i = 0; i < 48000; i += 64) comp.process(&left[i], &right[i], 64, 1.0f, 4.0f, 0.01f, 0.12f, 1.0f, rate);
    // 0 dB in, threshold -30, ratio 4: 22.5 dB of reduction, 11.25 dB of make-up.
    EXPECT_NEAR(dB(left.back()), -11.25f, 0.01f);
    EXPECT_NEAR(comp.envelope, 22.5f, 0.01f);
    // After one attack time the reduction has reached 63 % of its goal.
    const float at10ms = 11.25f - dB(left[480]);
    EXPECT_NEAR(at10ms / 22.5f, 1.0f - std::exp(-1.0f), 0.01f);
    // mix 0 leaves the signal untouched while the envelope still moves.
    BusCompressor dry;
    float l[64], r[64];
    std::fill(l, l + 64, 1.0f);
    std::fill(r, r + 64, 1.0f);
    dry.process(l, r, 64, 1.0f, 4.0f, 0.01f, 0.12f, 0.0f, rate);
    EXPECT_EQ(l[63], 1.0f);
    EXPECT_GT(dry.envelope, 0.0f);
}

TEST(Limiter, LookAheadFollowsTheRate) {
    struct Case { float rate; int lookahead; };
    // The look-ahead is rate * 0.0015 cut to a whole number and held to 8 .. 511: 44100 gives
    // 66.15, so 66; 1000 gives 1, raised to 8; 400000 gives 600, lowered to 511.
    for (const Case c : {Case{1000, 8}, Case{8000, 12}, Case{44100, 66}, Case{48000, 72}, Case{192000, 288},
                         Case{400000, 511}}) {
        Limiter limiter;
        limiter.prepare(c.rate);
        EXPECT_EQ(limiter.lookahead, c.lookahead) << c.rate;
    }
}

// The limiter as a plain scan of the look-ahead window, kept as the reference.
struct ScanLimiter {
    explicit ScanLimiter(float rate) : sampleRate(rate), L(std::clamp(static_cast<int>(rate * 0.0015f), 8, 511)) {
        // The window scan reads entries that no sample has written yet; a target of 1 makes them
        // ask for no reduction.
        std::fill(targets, targets + 512, 1.0f);
    }
    void process(float* left, float* right, int frames, bool enabled) {
        // Disabled only lifts the ceiling out of reach. Delay lines, targets and gain keep
        // running, so the latency stays and a reduction in progress is released smoothly.
        const float ceiling = enabled ? 0.891f : 1e9f;
        // The attack time constant is a quarter of the look-ahead, so the gain covers about 98 %
        // (1 - e^-4) of its way in L samples.
        const float ca = std::exp(-4.0f / static_cast<float>(L));
        const float cr = std::exp(-1.0f / (sampleRate * 0.09f));
        for (int i = 0; i < frames; ++i) {
            const int w = writeIndex;
            lineL[w] = left[i];
            lineR[w] = right[i];
            float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
            for (const float* x : {lineL, lineR}) {
                // Estimates the level midway between the samples at w - 2 and w - 1 from four
                // neighbours. For a step from 0 to 2 with three samples in: 4 * 0.5625 - 2 *
                // 0.0625 = 2.125, above any sample.
                peak = std::max(peak, std::fabs((x[(w - 2) & 511] + x[(w - 1) & 511]) * 0.5625f -
                                                (x[(w - 3) & 511] + x[w]) * 0.0625f));
            }
            targets[w] = peak > ceiling ? ceiling / peak : 1.0f;
            // The estimated peak lies between the two previous samples, so they need this target
            // as well. L is at least 8, so neither has been read out yet.
            targets[(w - 1) & 511] = std::min(targets[(w - 1) & 511], targets[w]);
            targets[(w - 2) & 511] = std::min(targets[(w - 2) & 511], targets[w]);
            float m = 1.0f;
            // The window runs from the newest sample back to the one about to leave, L entries in
            // all.
            for (int j = 0; j < L; ++j) m = std::min(m, targets[(w - j) & 511]);
            gain = gain + (m - gain) * (gain > m ? 1.0f - ca : 1.0f - cr);
            writeIndex = (w + 1) & 511;
            const int r = (w - L + 1) & 511;
            // The smoothed gain only approaches the window minimum. Capping it with the leaving
            // sample's own target is what holds the ceiling exactly, up to rounding.
            const float g = std::min(gain, targets[r]);
            minGain = std::min(minGain, g);
            left[i] = g * lineL[r];
            right[i] = g * lineR[r];
        }
    }
    float sampleRate;
    int L;
    float gain = 1.0f, minGain = 1.0f;
    float lineL[512] = {}, lineR[512] = {}, targets[512];
    int writeIndex = 0;
};

// Bursts of loud noise, spikes, silences and a sweep, switching the limiter on and off.
std::vector<float> roughSignal(int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(frames);
    for (int i = 0; i < frames; ++i) {
        const int section = (i / 3000) % 4;
        const float level = section == 0 ? 3.0f : section == 1 ? 0.5f : section == 2 ? 0.0f : 1.5f;
        x[i] = level * u(rng);
        // Spikes also land in the silent sections. One near 8 needs a gain of about 0.11.
        if (i % 997 == 0) x[i] = 8.0f * u(rng);
    }
    return x;
}

TEST(Limiter, RunningMinimumGivesExactlyThePlainScanOutput) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f, 400000.0f}) {
        auto fast = std::make_unique<Limiter>();
        fast->prepare(rate);
        ScanLimiter scan(rate);
        std::vector<float> l = roughSignal(60000, 7), r = roughSignal(60000, 11);
        std::vector<float> l2 = l, r2 = r;
        float fastMin = 1.0f, scanMin = 1.0f;
        for (int i = 0, block = 0; i < 60000; ++block) {
            // Block lengths run 1, 30, 59, 24 and so on; 29 is odd, so 64 successive blocks take
            // every length from 1 to 64.
            const int n = std::min(1 + block * 29 % 64, 60000 - i);
            // 80 blocks on, then 40 off, so switching happens with state still in the window.
            const bool enabled = (block / 40) % 3 != 2;
            fast->process(&l[i], &r[i], n, enabled);
            scan.process(&l2[i], &r2[i], n, enabled);
            fastMin = std::min(fastMin, fast->minGain);
            scanMin = std::min(scanMin, scan.minGain);
            i += n;
        }
        ASSERT_EQ(l, l2) << rate;
        ASSERT_EQ(r, r2) << rate;
        EXPECT_EQ(fastMin, scanMin);
        // Makes sure the signal forces deep reduction; two limiters that did nothing would also
        // match.
        EXPECT_LT(fastMin, 0.2f);
    }
}

TEST(Limiter, EnabledNeverExceedsTheCeilingAndReportsItsLowestGain) {
    auto limiter = std::make_unique<Limiter>();
    limiter->prepare(48000.0f);
    std::vector<float> l(48000), r(48000);
    for (int i = 0; i < 48000; ++i) {
        l[i] = static_cast<float>(std::sin(2.0 * kPi * 997.0 * i / 48000.0));
        r[i] = 0.5f * l[i];
    }
    std::vector<float> noise = roughSignal(48000, 3);
    l.insert(l.end(), noise.begin(), noise.end());
    r.insert(r.end(), noise.begin(), noise.end());
    for (std::size_t i = 0; i < l.size(); i += 64) limiter->process(&l[i], &r[i], 64, true);
    EXPECT_LE(std::max(analysis::peak(l), analysis::peak(r)), 0.891f * (1.0f + 1e-6f));   // within rounding
    // A full-scale sine settles near 0.891 / its inter-sample peak.
    EXPECT_NEAR(analysis::peak(std::vector<float>(l.begin() + 24000, l.begin() + 48000)), 0.891f, 0.01f);
    EXPECT_LT(limiter->minGain, 0.891f / 3.0f);
    EXPECT_GT(limiter->minGain, 0.0f);
}

TEST(Limiter, DisabledIsAPureDelayOfLookAheadLessOne) {
    for (float rate : {44100.0f, 48000.0f}) {
        auto limiter = std::make_unique<Limiter>();
        limiter->prepare(rate);
        const int latency = rate == 44100.0f ? 65 : 71;
        ASSERT_EQ(limiter->lookahead - 1, latency);
        std::vector<float> in = roughSignal(4000, 5), l = in, r = in;
        for (std::size_t i = 0; i < l.size(); i += 50) limiter->process(&l[i], &r[i], 50, false);
        for (int i = 0; i < latency; ++i) EXPECT_EQ(l[i], 0.0f);
        for (std::size_t i = latency; i < l.size(); ++i) ASSERT_EQ(l[i], in[i - latency]) << i;
        EXPECT_EQ(limiter->minGain, 1.0f);
    }
}

TEST(Limiter, SwitchedOffWhileReducingReleasesOverNinetyMilliseconds) {
    auto limiter = std::make_unique<Limiter>();
    limiter->prepare(48000.0f);
    std::vector<float> l(48000, 2.0f), r(48000, 2.0f);
    // The step's onset overshoots the estimate (2.125); a second later the gain sits at 0.891 / 2.
    for (int i = 0; i < 38400; i += 64) limiter->process(&l[i], &r[i], 64, true);
    EXPECT_NEAR(limiter->gain, 0.891f / 2.0f, 1e-3f);
    // Drops the deeper reading from the onset (0.891 / 2.125, about 0.419), so the last check sees
    // only the release.
    limiter->minGain = 1.0f;
    const int release = static_cast<int>(48000 * 0.09f);
    // The old targets stay in the window for another 71 samples, so the release starts slightly
    // late: about 62.6 % instead of 63.2 %, within the tolerance.
    for (int i = 38400; i < 38400 + release; ++i) limiter->process(&l[i], &r[i], 1, false);
    // One release time later the gain has come back 63 % of the way to 1.
    EXPECT_NEAR((limiter->gain - 0.4455f) / (1.0f - 0.4455f), 1.0f - std::exp(-1.0f), 0.01f);
    EXPECT_NEAR(limiter->minGain, 0.4455f, 1e-3f);
}

TEST(Limiter, NonFiniteInputsBecomeSilenceAndTheStateStaysSound) {
    auto limiter = std::make_unique<Limiter>();
    limiter->prepare(48000.0f);
    std::vector<float> l(2000, 0.5f), r(2000, 0.5f);
    l[10] = std::numeric_limits<float>::quiet_NaN();
    r[20] = std::numeric_limits<float>::infinity();
    l[30] = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < l.size(); i += 64) {
        const int n = static_cast<int>(std::min<std::size_t>(64, l.size() - i));
        limiter->process(&l[i], &r[i], n, true);
    }
    EXPECT_TRUE(analysis::allFinite(l) && analysis::allFinite(r));
    EXPECT_TRUE(std::isfinite(limiter->gain));
    // 0.5 is below the ceiling, so its return at full level shows that the bad samples left no
    // lasting reduction.
    EXPECT_NEAR(l.back(), 0.5f, 1e-4f);
}

}  // namespace

namespace {

// The master chain's per-sample blocks give the same output in 64-frame calls as in single frames.
TEST(MasterBlocks, OneCallOfSixtyFourEqualsSixtyFourCallsOfOne) {
    const float rate = 48000.0f;
    const std::vector<float> source = roughSignal(64 * 40, 9);
    // Each run builds a fresh processor, so the call size is the only difference. The source is 40
    // whole blocks of 64, which lets both steps end exactly at its end.
    auto compressed = [&](int step) {
        BusCompressor comp;
        std::vector<float> l = source, r = source;
        for (std::size_t i = 0; i < l.size(); i += step) comp.process(&l[i], &r[i], step, 0.8f, 4.0f, 0.002f, 0.1f, 0.9f, rate);
        return l;
    };
    auto limited = [&](int step) {
        auto limiter = std::make_unique<Limiter>();
        limiter->prepare(rate);
        std::vector<float> l = source, r = source;
        for (std::size_t i = 0; i < l.size(); i += step) limiter->process(&l[i], &r[i], step, true);
        return l;
    };
    EXPECT_EQ(compressed(64), compressed(1));
    EXPECT_EQ(limited(64), limited(1));
}

}  // namespace
