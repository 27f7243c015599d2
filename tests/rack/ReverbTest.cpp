// The reverb stage: geometry per size, the dry/wet law, decay time, low shelf and glides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/rack/RackSignals.h"
#include "tests/support/AudioAnalysis.h"

using namespace racktest;

namespace {

// Checks the reverb by separating its wet part from the known dry share and measuring that: when
// it arrives, how fast it decays and how loud its lows are. Other tests read delay lengths
// straight from the object after a call, since process is what applies the settings. Each test
// prepares its own RackReverb, because tails and gliding lengths carry over from call to call.
ReverbSettings settings(float size, float decay, float amount = 1.0f, float damping = 0.0f,
                        float lowCut = 0.0f) {
    // The amount comes third among the arguments but last in the struct.
    return {size, decay, damping, lowCut, amount};
}

Stereo renderReverb(RackReverb& reverb, const ReverbSettings& s, Stereo in, int block = 64) {
    return renderBlocks(std::move(in), block, [&](float* l, float* r, int n) { reverb.process(l, r, n, s); });
}

// The wet signal alone: at amount 1 the stage gives 0.65 input + 0.78 wet.
std::vector<float> wetOf(const std::vector<float>& out, const std::vector<float>& in) {
    std::vector<float> w(out.size());
    for (size_t i = 0; i < out.size(); ++i) w[i] = (out[i] - 0.65f * in[i]) / 0.78f;
    return w;
}

// RT60 from the Schroeder integral of the wet response, fitted between -5 and -35 dB.
float rt60(const std::vector<float>& wet, float rate) {
    std::vector<double> tail(wet.size() + 1, 0.0);
    // Summing backwards makes tail[i] the energy from frame i to the end, and tail[0] the total
    // that the drops are measured against.
    for (size_t i = wet.size(); i-- > 0;) tail[i] = tail[i + 1] + static_cast<double>(wet[i]) * wet[i];
    auto timeAt = [&](double dropDb) {
        for (size_t i = 0; i < wet.size(); ++i)
            if (10.0 * std::log10(tail[i] / tail[0]) < -dropDb) return static_cast<float>(i) / rate;
        return static_cast<float>(wet.size()) / rate;
    };
    // The fit covers 30 dB and is doubled to give 60. Crossings at 0.1 s and 0.85 s, for example,
    // mean an RT60 of 1.5 s.
    return 2.0f * (timeAt(35.0) - timeAt(5.0));
}

std::vector<float> impulse(int frames) {
    std::vector<float> x(frames, 0.0f);
    x[0] = 1.0f;
    return x;
}

}  // namespace

TEST(Reverb, PreDelayAndLineLengthsFollowTheSize) {
    struct Case { float size; int preDelay; float line0; };
    // The pre-delays are 3 ms and 12 ms at 44.1 kHz. The line lengths grow by the same factor of
    // four as the size scale, from 0.4 to 1.6.
    for (const Case& c : {Case{0.0f, 132, 559.0f}, Case{1.0f, 529, 2237.0f}}) {
        RackReverb reverb;
        reverb.prepare(44100.0f);
        Stereo block(64);
        // One call is enough, since the first one after prepare takes the size at once instead of
        // gliding to it.
        reverb.process(block.left.data(), block.right.data(), 64, settings(c.size, 2.0f));
        EXPECT_EQ(reverb.preDelaySamples() - 1, c.preDelay) << c.size;
        EXPECT_NEAR(reverb.lineLength(0), c.line0, 16.0f) << c.size;   // +-0.34 ms of modulation
        EXPECT_FLOAT_EQ(reverb.sizeScale(), 1.2f * c.size + 0.4f);
    }
}

TEST(Reverb, ImpulseGivesTheDryShareFirstAndTheWetAfterTheShortestPath) {
    RackReverb reverb;
    reverb.prepare(44100.0f);
    const std::vector<float> x = impulse(4096);
    const Stereo out = renderReverb(reverb, settings(0.0f, 2.0f), both(x));
    EXPECT_FLOAT_EQ(out.left[0], 0.65f);
    int path = reverb.preDelaySamples() - 1;
    for (int d = 0; d < 3; ++d) {
        // The 24 taps form three stages of eight. The earliest sound takes the smallest tap of
        // each stage, and a tap of n delays by n - 1 samples, so the three minima less one each
        // add to the pre-delay.
        int shortest = reverb.tap(8 * d);
        for (int c = 1; c < 8; ++c) shortest = std::min(shortest, reverb.tap(8 * d + c));
        path += shortest - 1;
    }
    const std::vector<float> wetL = wetOf(out.left, x), wetR = wetOf(out.right, x);
    int first = -1;
    // The search starts at frame 1 because frame 0 holds the dry impulse, where rounding could
    // leave a trace of wet signal.
    for (int i = 1; i < 4096 && first < 0; ++i)
        if (wetL[i] != 0.0f || wetR[i] != 0.0f) first = i;
    EXPECT_EQ(first, path);
}

TEST(Reverb, OutputMovesLinearlyWithTheAmount) {
    const Stereo in = both(noise(8192, 5, 0.5f));
    RackReverb full, half, none;
    for (RackReverb* r : {&full, &half, &none}) r->prepare(48000.0f);
    const Stereo a = renderReverb(full, settings(0.6f, 1.2f, 1.0f, 0.3f, 0.35f), in);
    const Stereo b = renderReverb(half, settings(0.6f, 1.2f, 0.5f, 0.3f, 0.35f), in);
    const Stereo c = renderReverb(none, settings(0.6f, 1.2f, 0.0f, 0.3f, 0.35f), in);
    EXPECT_EQ(c.left, in.left);
    // a = 0.65 x + 0.78 w and b = 0.825 x + 0.39 w, so a - 2 b + x = 0.
    for (int i = 0; i < in.frames(); ++i) ASSERT_NEAR(a.left[i] - 2.0f * b.left[i] + in.left[i], 0.0f, 1e-5f) << i;
    // Rules out a silent wet part, which would satisfy the linear relation without proving
    // anything.
    EXPECT_GT(analysis::rms(wetOf(a.left, in.left), 4096), 0.05f);
}

TEST(Reverb, DecayTimeFollowsTheDecaySetting) {
    for (float decay : {0.6f, 1.5f, 4.0f}) {
        RackReverb reverb;
        reverb.prepare(48000.0f);
        // A decay of 4 s gives 6.5 s of audio, by which time the tail is nearly 100 dB down.
        // Cutting it off there barely moves the -35 dB crossing.
        const int frames = static_cast<int>(48000 * (decay * 1.5f + 0.5f));
        const std::vector<float> x = impulse(frames);
        const Stereo out = renderReverb(reverb, settings(0.8f, decay), both(x));   // size scale 1.36
        const float measured = rt60(wetOf(out.left, x), 48000.0f);
        EXPECT_NEAR(measured, decay, 0.15f * decay) << decay;
    }
}

TEST(Reverb, LowCutTakesTenDecibelsOffTheLowsOnly) {
    const Stereo in = both(noise(65536, 9, 0.5f));
    RackReverb flat, cut;
    flat.prepare(48000.0f);
    cut.prepare(48000.0f);
    const std::vector<float> wFlat = wetOf(renderReverb(flat, settings(0.5f, 1.0f, 1.0f, 0.0f, 0.0f), in).left, in.left);
    const std::vector<float> wCut = wetOf(renderReverb(cut, settings(0.5f, 1.0f, 1.0f, 0.0f, 0.35f), in).left, in.left);
    const std::vector<float> sFlat = analysis::magnitudeSpectrum(wFlat, 65536);
    const std::vector<float> sCut = analysis::magnitudeSpectrum(wCut, 65536);
    auto bandDb = [&](double lo, double hi) {
        double eFlat = 0.0, eCut = 0.0;
        // A bin is 48000 / 65536 = 0.73 Hz wide, so 40 to 120 Hz covers bins 54 to 163. Both
        // reverbs get the same noise, and its uneven spectrum largely drops out of the ratio.
        for (int k = static_cast<int>(lo * 65536 / 48000); k <= static_cast<int>(hi * 65536 / 48000); ++k) {
            eFlat += static_cast<double>(sFlat[k]) * sFlat[k];
            eCut += static_cast<double>(sCut[k]) * sCut[k];
        }
        return 10.0 * std::log10(eCut / eFlat);
    };
    EXPECT_NEAR(bandDb(40, 120), -10.5, 1.5);
    EXPECT_NEAR(bandDb(2000, 8000), 0.0, 0.5);
}

TEST(Reverb, SizeChangesGlideOneTapSampleAndTwoPercentPerCall) {
    RackReverb reverb;
    reverb.prepare(44100.0f);
    Stereo block(64);
    // This first call sets the lengths for size 0, and the next one shows a single step of the
    // glide.
    reverb.process(block.left.data(), block.right.data(), 64, settings(0.0f, 2.0f));
    int taps[24];
    for (int t = 0; t < 24; ++t) taps[t] = reverb.tap(t);
    const int pre = reverb.preDelaySamples();
    reverb.process(block.left.data(), block.right.data(), 64, settings(1.0f, 2.0f));
    for (int t = 0; t < 24; ++t) EXPECT_EQ(reverb.tap(t), taps[t] + 1) << t;
    EXPECT_EQ(reverb.preDelaySamples(), pre + 1);
    // Two percent of the way from 0.4 to 1.6 is 0.024, which gives 0.424.
    EXPECT_FLOAT_EQ(reverb.sizeScale(), 0.4f + (1.6f - 0.4f) * 0.02f);
}

// Until the first echo returns from the feedback lines the output is pre-delay, input filters,
// diffusers and shelf alone, which no call size may change by a single bit. At 9,600 Hz and size
// 1 the largest diffuser taps sit near the top of their rings; 200-frame calls take several
// passes.
TEST(Reverb, EarlyResponseIsTheSameBitForBitWhateverTheCallSize) {
    for (float rate : {9600.0f, 48000.0f}) {
        Stereo in(3000);
        in.left = noise(3000, 5);
        // Different noise on the two sides lets a mix-up of the channels show.
        in.right = noise(3000, 9);
        std::vector<Stereo> outs;
        int window = 0;
        for (int block : {1, 64, 200}) {
            RackReverb reverb;
            reverb.prepare(rate);
            outs.push_back(renderReverb(reverb, settings(1.0f, 2.0f, 1.0f, 0.5f, 0.35f), in, block));
            window = reverb.preDelaySamples() + static_cast<int>(0.9f * reverb.lineLength(0));
        }
        ASSERT_LT(window, in.frames());
        const std::vector<float> wet = wetOf(outs[0].left, in.left);
        // The wet signal must already be audible within the window, or the comparison would cover
        // nothing but the dry share.
        EXPECT_GT(*std::max_element(wet.begin(), wet.begin() + window), 0.01f) << rate;
        for (int b = 1; b < 3; ++b)
            for (int i = 0; i < window; ++i) {
                ASSERT_EQ(outs[b].left[i], outs[0].left[i]) << rate << " block " << b << " frame " << i;
                ASSERT_EQ(outs[b].right[i], outs[0].right[i]) << rate << " block " << b << " frame " << i;
            }
    }
}
