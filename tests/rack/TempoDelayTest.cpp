// The tempo delay: repeat times, feedback decay, routing and the feedback filters.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/rack/RackSignals.h"
#include "tests/support/AudioAnalysis.h"

using namespace racktest;

namespace {

// Feeds short sine bursts through the tempo delay and measures each repeat as an onset or an RMS
// level at a multiple of the expected period. echo() builds the settings, and renderEcho()
// prepares a delay, runs silence through it and then renders the input, so frame 0 of the result
// lines up with frame 0 of the burst. The periods in the tests are frame counts at kRate; a
// quarter note at 120 bpm lasts 0.5 s, hence 24000 frames.
constexpr double kRate = 48000.0;

// Leaves tempo at the struct's default, which the tests' periods take to be 120 bpm. The 2000 Hz
// cutoff is the corner that the filter cases are placed around.
TempoDelaySettings echo(int timeIndex, float feedback, int mode, int filter = 0) {
    TempoDelaySettings s;
    s.timeIndex = timeIndex;
    s.feedback = feedback;
    s.tone = 1.0f;
    s.mode = mode;
    s.filter = filter;
    s.cutoffHz = 2000.0f;
    s.amount = 1.0f;
    return s;
}

// A delay whose wet gain has settled, fed `in`.
Stereo renderEcho(const TempoDelaySettings& s, Stereo in, TempoDelay* out = nullptr) {
    TempoDelay local;
    // With `out` the caller keeps the delay and can read its state after the render; it is
    // prepared again on each call.
    TempoDelay& delay = out ? *out : local;
    delay.prepare(static_cast<float>(kRate));
    // Ten silent blocks with the same settings as the real input, so gains are not still moving
    // when the burst arrives.
    Stereo settle(640);
    renderBlocks(settle, 64, [&](float* l, float* r, int n) { delay.process(l, r, n, s); });
    return renderBlocks(std::move(in), 64, [&](float* l, float* r, int n) { delay.process(l, r, n, s); });
}

std::vector<float> burst(int frames, double hz, int length, double amplitude) {
    std::vector<float> x = sine(frames, hz, kRate, amplitude);
    for (int i = length; i < frames; ++i) x[i] = 0.0f;
    return x;
}

}  // namespace

TEST(TempoDelay, RepeatsAtTheNoteValueAndDecaysByTheFeedback) {
    const int period = 24000;   // "1/4" at 120 bpm
    const std::vector<float> x = burst(4 * period + 2000, 2000, 480, 0.1);
    const Stereo out = renderEcho(echo(5, 0.5f, 1), both(x));
    double previous = 0.0;
    for (int k = 1; k <= 3; ++k) {
        // The search starts 100 frames early, so a repeat that is on time is found at index 100.
        // With no repeat the result is -1, which fails the check as well.
        const int onset = analysis::firstAbove(std::vector<float>(out.left.begin() + k * period - 100, out.left.end()), 1e-4f);
        EXPECT_NEAR(onset - 100, 0, 2) << k;
        const double level = analysis::rms(out.left, k * period + 50, k * period + 430);
        if (k == 1) {
            EXPECT_NEAR(level / analysis::rms(x, 50, 430), 1.0, 0.03);   // the writes are about unity
        } else {
            // The first repeat is compared with the input; each later one has been round the loop
            // once more and must be 0.475 times the one before.
            EXPECT_NEAR(level / previous, 0.5 * 0.95, 0.015) << k;
        }
        previous = level;
    }
}

TEST(TempoDelay, PingPongStartsOnTheLeftAndAnswersOnTheRight) {
    const int period = 12000;   // "1/8" at 120 bpm
    Stereo in(3 * period + 1000);
    // The right input stays silent, so anything heard there has crossed over inside the delay.
    in.left = burst(in.frames(), 1000, 480, 0.2);
    const Stereo out = renderEcho(echo(2, 0.8f, 0), in);
    auto level = [](const std::vector<float>& x, int at) { return analysis::rms(x, at + 20, at + 460); };
    EXPECT_GT(level(out.left, period), 0.02f);
    EXPECT_LT(level(out.right, period), 1e-6f);
    EXPECT_GT(level(out.right, 2 * period), 0.01f);
    EXPECT_LT(level(out.left, 2 * period), 1e-6f);
}

TEST(TempoDelay, DelayIsClampedToFourSecondsAndFollowsTheFreeTime) {
    TempoDelay delay;
    TempoDelaySettings s = echo(7, 0.0f, 1);
    s.tempo = 20.0;   // "1/2" at 20 bpm would be 6 s
    renderEcho(s, Stereo(64), &delay);
    // 4 s at 48 kHz is 192000 frames, where the unclamped 6 s would be 288000.
    EXPECT_FLOAT_EQ(delay.delaySamples(), static_cast<float>(4 * kRate));
    s.timeIndex = 8;
    s.freeMs = 250.0f;
    renderEcho(s, Stereo(64), &delay);
    EXPECT_FLOAT_EQ(delay.delaySamples(), static_cast<float>(0.25 * kRate));
}

TEST(TempoDelay, FeedbackFiltersShapeTheRepeats) {
    const int period = 6000;   // "1/16" at 120 bpm
    // Limits for the gain of a single repeat. Filter 1 at 8 kHz is two octaves above the cutoff,
    // so 12 dB per octave gives about -24 dB, inside -60..-20.
    struct Case { int filter; double hz; double minDb, maxDb; };
    const Case cases[] = {
        {1, 200, -2, 1},   {1, 8000, -60, -20},   // low-pass 12 dB at 2 kHz
        {2, 8000, -80, -35},                      // low-pass 24 dB
        {3, 200, -60, -25}, {4, 200, -100, -50},  // high-passes
        {5, 2000, -3, 1},  {5, 200, -40, -12},    // band-pass
        {6, 2000, -100, -20}, {6, 200, -2, 1},    // notch
    };
    for (const Case& c : cases) {
        const std::vector<float> x = burst(2 * period, c.hz, 2400, 0.1);
        const Stereo out = renderEcho(echo(0, 0.0f, 1, c.filter), both(x));
        // Feedback is 0, so this is one pass through the filter. The first 1200 of the burst's
        // 2400 frames are skipped to leave out the filter's transient.
        const double gain = analysis::rms(out.left, period + 1200, period + 2400) / analysis::rms(x, 1200, 2400);
        EXPECT_GT(db(gain), c.minDb) << c.filter << " " << c.hz;
        EXPECT_LT(db(gain), c.maxDb) << c.filter << " " << c.hz;
    }
}
