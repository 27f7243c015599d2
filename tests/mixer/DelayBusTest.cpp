// Delay bus: repeat timing, feedback, ping-pong, bounds, and safety at the edges of its line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ParamInfo.h"
#include "mixer/DelayBus.h"
#include "tests/support/AudioAnalysis.h"

namespace {

// Feeds short bursts, loud tones and broken values through a DelayBus and checks when, how loud
// and on which side the repeats return. Master supplies the settings, burst() the input, and run()
// passes both to process() in 64-frame calls and collects the return signal. A bus is prepared for
// its rate before use and keeps its line between calls of run(), which several tests use to play
// one signal after another. Later tests require the result not to depend on how the frames are
// split into calls.
constexpr double kPi = 3.14159265358979323846;

// Starts from the defaults and overrides the delay values. The level is 1, so measured amplitudes
// come from the bus itself. The time is a choice of note length, not seconds: at 120 bpm, 5 gives
// half a second and 0 gives a sixteenth.
struct Master {
    float v[MasterRow::Count];
    Master(float time, float feedback, float tone, float pingPong) {
        std::copy(masterDefaults, masterDefaults + MasterRow::Count, v);
        v[MasterRow::DelayTime] = time;
        v[MasterRow::DelayFeedback] = feedback;
        v[MasterRow::DelayTone] = tone;
        v[MasterRow::DelayLevel] = 1.0f;
        v[MasterRow::DelayPingPong] = pingPong;
    }
};

struct Stereo {
    std::vector<float> left, right;
};

// Runs the bus over the input in 64-frame calls; returns the return signal alone.
Stereo run(DelayBus& bus, const Stereo& in, const Master& m, double tempo) {
    const std::size_t frames = in.left.size();
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t i = 0; i < frames; i += 64) {
        // The last call is shorter when the length isn't a multiple of 64.
        const int n = static_cast<int>(std::min<std::size_t>(64, frames - i));
        bus.process(in.left.data() + i, in.right.data() + i, out.left.data() + i, out.right.data() + i, n, m.v,
                    tempo);
    }
    return out;
}

// A 20 ms burst of 1 kHz at the start, silence after.
Stereo burst(int frames, float rate, float left, float right) {
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    for (int i = 0; i < static_cast<int>(rate * 0.02f); ++i) {
        const float x = 0.1f * static_cast<float>(std::sin(2.0 * kPi * 1000.0 * i / rate));
        s.left[i] = left * x;
        s.right[i] = right * x;
    }
    return s;
}

// Only the lower end is clamped here, so callers keep centre + half inside the signal.
float windowRms(const std::vector<float>& x, int centre, int half) {
    return analysis::rms(x, std::max(0, centre - half), centre + half);
}

TEST(DelayBus, QuarterNoteAtOneTwentyRepeatsEveryHalfSecondScaledByFeedback) {
    const float rate = 44100.0f;
    DelayBus bus;
    ASSERT_TRUE(bus.prepare(rate));
    EXPECT_EQ(bus.length(), 185228);
    const Stereo out = run(bus, burst(70000, rate, 1, 1), Master(5, 0.5f, 1, 0), 120.0);
    EXPECT_FLOAT_EQ(bus.delaySamples(), 22050.0f);
    // Nothing before the first repeat; the repeat starts 22,050 samples after the burst.
    EXPECT_LT(analysis::peak(std::vector<float>(out.left.begin(), out.left.begin() + 22040)), 1e-6f);
    // Ten samples into the repeat the 1 kHz sine is near its crest, as a quarter of its period is
    // about 11 samples.
    EXPECT_GT(std::fabs(out.left[22050 + 10]), 1e-3f);
    // The burst is 882 samples long, so its middle lies 441 after its start, and 300 to each side
    // stays clear of its edges. A sine of amplitude 0.1 has an RMS of 0.1 / sqrt(2), about 0.071.
    const float first = windowRms(out.left, 22050 + 441, 300);
    const float second = windowRms(out.left, 44100 + 441, 300);
    EXPECT_NEAR(first, 0.1f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(second / first, 0.5f, 0.03f);
}

TEST(DelayBus, PingPongStartsLeftAtHalfLevelAndAlternates) {
    const float rate = 48000.0f;
    DelayBus bus;
    bus.prepare(rate);
    // Only the left input sounds. The length leaves room for three repeats, the last starting at
    // 72,000.
    const Stereo out = run(bus, burst(3 * 24000 + 2000, rate, 1, 0), Master(5, 0.8f, 1, 1), 120.0);
    const int d = 24000;
    const float l1 = windowRms(out.left, d + 480, 300), r1 = windowRms(out.right, d + 480, 300);
    const float l2 = windowRms(out.left, 2 * d + 480, 300), r2 = windowRms(out.right, 2 * d + 480, 300);
    const float l3 = windowRms(out.left, 3 * d + 480, 300), r3 = windowRms(out.right, 3 * d + 480, 300);
    EXPECT_NEAR(l1, 0.5f * 0.1f / std::sqrt(2.0f), 0.005f);
    EXPECT_LT(r1, 1e-4f);
    // The second repeat is on the right and is compared with the first on the left, so the ratio
    // is the feedback alone.
    EXPECT_NEAR(r2 / l1, 0.8f, 0.05f);
    EXPECT_LT(l2, 1e-4f);
    EXPECT_NEAR(l3 / r2, 0.8f, 0.05f);
    EXPECT_LT(r3, 1e-4f);
}

TEST(DelayBus, HighestFeedbackStaysBoundedAndFinite) {
    const float rate = 48000.0f;
    DelayBus bus;
    bus.prepare(rate);
    Stereo loud{std::vector<float>(48000 * 20), std::vector<float>(48000 * 20)};
    // The input peaks at 4 for 20 seconds and a repeat comes every 2,400 samples, so feedback of
    // 0.95 has hundreds of rounds in which to build up. The output must still stay below 1.5.
    for (std::size_t i = 0; i < loud.left.size(); ++i) {
        loud.left[i] = 4.0f * static_cast<float>(std::sin(i * 0.05));
        loud.right[i] = -loud.left[i];
    }
    for (float ping : {0.0f, 1.0f}) {
        // The same bus serves both rounds, so the ping-pong round begins with a line already full.
        const Stereo out = run(bus, loud, Master(0, 0.95f, 1, ping), 300.0);
        EXPECT_TRUE(analysis::allFinite(out.left) && analysis::allFinite(out.right));
        EXPECT_LT(std::max(analysis::peak(out.left), analysis::peak(out.right)), 1.5f);
    }
}

// Rates and tempos that put the read position on the very edges of the line, including the
// longest delay (shortened to the line) and tempos that are not numbers.
TEST(DelayBus, ReadsStayInsideTheLineAtEveryRateAndTempo) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        for (double tempo : {1.0, 20.0, 28.0, 999.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
            DelayBus bus;
            bus.prepare(rate);
            // Longer than the line, so the write position wraps around at least once.
            const int frames = bus.length() + 3000;
            Stereo in{std::vector<float>(frames, 0.25f), std::vector<float>(frames, -0.25f)};
            const Stereo out = run(bus, in, Master(7, 0.9f, 0.5f, 0), tempo);
            EXPECT_TRUE(analysis::allFinite(out.left)) << rate << " " << tempo;
            // Whatever the tempo, the delay must keep 4 samples away from the full line length and
            // must not fall below 16.
            EXPECT_LE(bus.delaySamples(), bus.length() - 4);
            EXPECT_GE(bus.delaySamples(), 16.0f);
        }
    }
}

TEST(DelayBus, NonFiniteInputNeverEntersTheLine) {
    const float rate = 48000.0f;
    DelayBus bus;
    bus.prepare(rate);
    Stereo in = burst(60000, rate, 1, 1);
    // Both values lie inside the 960-sample burst. With feedback, one that got into the line would
    // come back in later repeats, so the whole output is checked, and the RMS shows that the rest
    // of the burst still repeats.
    in.left[100] = std::numeric_limits<float>::quiet_NaN();
    in.right[200] = std::numeric_limits<float>::infinity();
    const Stereo out = run(bus, in, Master(5, 0.5f, 1, 0), 120.0);
    EXPECT_TRUE(analysis::allFinite(out.left) && analysis::allFinite(out.right));
    EXPECT_GT(windowRms(out.left, 24000 + 480, 300), 0.05f);
}

TEST(DelayBus, ForgettingSilencesWhatTheLineHeldAndTheTailEnds) {
    const float rate = 48000.0f;
    DelayBus bus;
    bus.prepare(rate);
    const Master shortDelay(0, 0.0f, 1, 0);   // 1/16 at 120: 6,000 samples
    run(bus, burst(3000, rate, 1, 1), shortDelay, 120.0);
    // After 3,000 samples the burst is still waiting for its repeat at 6,000.
    EXPECT_TRUE(bus.holdsTail());
    run(bus, burst(6000, rate, 0, 0), shortDelay, 120.0);
    EXPECT_FALSE(bus.holdsTail());   // the repeat has been played; with no feedback nothing follows

    // A longer time glides the read position back over the old burst: remembered, it plays again;
    // forgotten, it stays silent.
    DelayBus remembering;
    // Gets the same input as the first bus but is never told to forget, which proves that the old
    // burst really is within reach of the longer delay.
    remembering.prepare(rate);
    run(remembering, burst(3000, rate, 1, 1), shortDelay, 120.0);
    run(remembering, burst(6000, rate, 0, 0), shortDelay, 120.0);
    const Stereo stale = run(remembering, burst(96000, rate, 0, 0), Master(7, 0.0f, 1, 0), 120.0);
    EXPECT_GT(analysis::peak(stale.left), 0.01f);
    // Comes before the time changes, so the glide that follows passes over the forgotten part.
    bus.forget();
    const Stereo later = run(bus, burst(96000, rate, 0, 0), Master(7, 0.0f, 1, 0), 120.0);
    EXPECT_LT(analysis::peak(later.left), 1e-9f);
    // New input after forgetting repeats as usual.
    const Stereo fresh = run(bus, burst(60000, rate, 1, 1), Master(7, 0.0f, 1, 0), 120.0);
    EXPECT_GT(analysis::peak(fresh.left), 0.05f);
}

TEST(DelayBus, ResetClearsTheLinesButKeepsTheDelayInUse) {
    const float rate = 48000.0f;
    DelayBus bus;
    bus.prepare(rate);
    run(bus, burst(3000, rate, 1, 1), Master(5, 0.5f, 1, 0), 120.0);
    bus.reset();
    // The delay stays at 24,000 samples, so the next input doesn't start with a glide.
    EXPECT_FLOAT_EQ(bus.delaySamples(), 24000.0f);
    EXPECT_FALSE(bus.holdsTail());
    // 30,000 frames outlast the delay, so anything left in the line would have been heard.
    const Stereo out = run(bus, burst(30000, rate, 0, 0), Master(5, 0.5f, 1, 0), 120.0);
    EXPECT_EQ(analysis::peak(out.left), 0.0f);
}

TEST(DelayBus, OneCallOfSixtyFourEqualsSixtyFourCallsOfOne) {
    const float rate = 48000.0f;
    // A multiple of 64, so both step sizes end exactly at the end of the buffers.
    const Stereo in = burst(64 * 470, rate, 1, 0.5f);
    const Master m(0, 0.7f, 0.3f, 1);
    auto render = [&](int step) {
        DelayBus bus;
        bus.prepare(rate);
        Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
        for (std::size_t i = 0; i < in.left.size(); i += step) {
            // At 133 bpm a sixteenth is about 5,413.5 samples, so the reads fall between samples
            // and several repeats fit into the signal.
            bus.process(&in.left[i], &in.right[i], &out.left[i], &out.right[i], step, m.v, 133.0);
        }
        return out;
    };
    const Stereo whole = render(64), single = render(1);
    // Compared exactly: even rounding may not depend on the call size.
    EXPECT_EQ(whole.left, single.left);
    EXPECT_EQ(whole.right, single.right);
}

// Delays shorter than a call read samples the same call writes, and after forget() reads start
// out in the forgotten part: whatever way the frames are split, each sample must come out the same.
TEST(DelayBus, ShortDelaysAndForgettingDoNotDependOnTheCallSize) {
    const float rate = 48000.0f;
    Stereo in = burst(64 * 300, rate, 1, 0.5f);
    // Starts 640 samples after forget() and gives the line new content, stepping from -0.9 to 0.9
    // every seven samples.
    for (std::size_t i = 64 * 150; i < 64 * 155; ++i) in.left[i] = 0.3f * static_cast<float>(i % 7) - 0.9f;
    for (const float pingPong : {0.0f, 1.0f}) {
        const Master m(0, 0.9f, 0.6f, pingPong);
        auto render = [&](int step) {
            DelayBus bus;
            bus.prepare(rate);
            Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
            for (std::size_t i = 0; i < in.left.size(); i += step) {
                // 1/16 at 20,000 bpm is 36 samples; the glide crosses from 3,000 samples down to it.
                const double tempo = i < 64 * 40 ? 240.0 : 20000.0;
                // The change of tempo and the forgetting fall on multiples of 64, so each step
                // size reaches them at the same sample. Any other position would be missed by the
                // 64-frame run and make the comparison unfair.
                if (i == 64 * 140) bus.forget();
                bus.process(&in.left[i], &in.right[i], &out.left[i], &out.right[i], step, m.v, tempo);
            }
            return out;
        };
        const Stereo whole = render(64), single = render(1), ragged = render(16);
        EXPECT_EQ(whole.left, single.left) << pingPong;
        EXPECT_EQ(whole.right, single.right) << pingPong;
        EXPECT_EQ(whole.left, ragged.left) << pingPong;
        // Keeps the comparison from passing on silence alone.
        EXPECT_GT(analysis::peak(whole.left), 0.05f);
    }
}

}  // namespace
