// The Cymbal model: FFT and kernel tables, sizes per rate, partial layout and its sound.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "synth/CymbalModel.h"
#include "synth/FftTables.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

// Tests the cymbal from the inside out: first the inverse FFTs and the kernel table, then the
// partial layout that a note-on sets up, and last the rendered sound. The transforms are held
// against a direct sum, the layout is read straight from the model's fields through a VoiceRig,
// and the sound is judged by centroid and RMS. The final test plays one model through a series of
// strikes beside a newly prepared one and demands identical samples.
constexpr double kPi = 3.14159265358979323846;

// x[n] = sum_b X[b] e^(+i 2 pi b n / N), unscaled, in double.
std::vector<std::complex<double>> naiveInverse(const std::vector<float>& re, const std::vector<float>& im) {
    const int n = static_cast<int>(re.size());
    std::vector<std::complex<double>> x(n);
    for (int t = 0; t < n; ++t) {
        // The product is taken in double from the left, so b * t is never formed as an int.
        for (int b = 0; b < n; ++b) x[t] += std::complex<double>(re[b], im[b]) * std::polar(1.0, 2.0 * kPi * b * t / n);
    }
    return x;
}

// Fills bins 1 to n / 2 - 1 and leaves DC, the middle bin and the upper half at zero. The real
// parts are returned and the imaginary parts go into `im`; the same seed gives the same spectrum.
std::vector<float> randomHalfSpectrum(int n, uint32_t seed, std::vector<float>& im) {
    std::vector<float> re(n, 0.0f);
    im.assign(n, 0.0f);
    for (int b = 1; b < n / 2; ++b) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly: 0..16777215 divided by 2^23, less 1, lies in -1
        // up to just under 1.
        re[b] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        seed = seed * 1664525u + 1013904223u;
        im[b] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return re;
}

TEST(CymbalFft, BothTransformsMatchTheDefinition) {
    const FftTables* tables = fftTablesFor(1024);
    ASSERT_NE(tables, nullptr);
    std::vector<float> im;
    const std::vector<float> re = randomHalfSpectrum(1024, 7, im);
    const auto want = naiveInverse(re, im);

    // The transforms overwrite their input, so each gets its own copy.
    std::vector<float> fullRe = re, fullIm = im;
    inverseFft(*tables, fullRe.data(), fullIm.data(), 1024);
    std::vector<float> halfRe = re, halfIm = im;
    realPartOfInverseFft(*tables, halfRe.data(), halfIm.data());
    double worstFull = 0.0, worstHalf = 0.0;
    for (int t = 0; t < 1024; ++t) {
        worstFull = std::max({worstFull, std::fabs(fullRe[t] - want[t].real()), std::fabs(fullIm[t] - want[t].imag())});
        // The real-part transform packs its output in pairs, even samples in halfRe and odd ones
        // in halfIm: sample 5 is halfIm[2].
        const float half = (t % 2 == 0) ? halfRe[t / 2] : halfIm[t / 2];
        worstHalf = std::max(worstHalf, std::fabs(half - want[t].real()));
    }
    // Sums of 511 unit terms: float rounding stays far below one part in 10^4 of their size.
    EXPECT_LT(worstFull, 2e-3);
    EXPECT_LT(worstHalf, 2e-3);
}

TEST(CymbalFft, BinKernelIsTheHannSpectrum) {
    // The table has 32 steps per bin with its centre at 128, so index 0 is four bins below and 48
    // is 2.5 bins below.
    const float* k = binKernel();
    EXPECT_FLOAT_EQ(k[128], 0.5f);    // centre
    EXPECT_NEAR(k[96], 0.25f, 1e-7);  // one bin away
    EXPECT_NEAR(k[160], 0.25f, 1e-7);
    EXPECT_NEAR(k[64], 0.0f, 1e-7);   // two bins: the Hann window's first zero
    EXPECT_NEAR(k[0], 0.0f, 1e-7);
    EXPECT_NEAR(k[256], 0.0f, 1e-7);
    EXPECT_LT(k[48], 0.0f);           // side lobe between two and three bins
}

TEST(CymbalModel, FftSizeFollowsTheRate) {
    // The size grows with the rate to keep the frame's duration: 1024 at 48 kHz and 4096 at 192
    // kHz both last about 21.3 ms.
    const std::pair<float, int> cases[] = {{32000.0f, 1024}, {44100.0f, 1024}, {48000.0f, 1024},
                                           {96000.0f, 2048}, {192000.0f, 4096}};
    for (const auto& [rate, size] : cases) {
        CymbalModel m;
        m.prepare(rate);
        EXPECT_EQ(m.fftSize, size) << rate;
        EXPECT_EQ(m.hop, size / 2) << rate;
        EXPECT_EQ(static_cast<int>(m.output.size()), size);
        EXPECT_EQ(static_cast<int>(m.partials.size()), CymbalModel::kPartialCount);
    }
}

TEST(CymbalModel, PartialsSpanHalfTheTuneToTheTopOfTheAxis) {
    for (float rate : {32000.0f, 44100.0f}) {
        VoiceRig rig(rate);
        rig.start(layerWith(VoiceModel::Cymbal, {{LayerRow::Tune, 400.0f}}));
        const CymbalModel& c = rig.voice->cymbal;
        // The two rates cover both sides of the minimum: 0.46 * 32000 = 14720 Hz, while at 44.1
        // kHz the 18000 Hz cap applies.
        const float top = std::min(0.46f * rate, 18000.0f);
        float lowest = 1e9f, highest = 0.0f;
        for (const CymbalPartial& p : c.partials) {
            // A partial's position is a whole bin plus 32nds. At 44.1 kHz with size 1024, bin 4
            // and fraction 21 give 4.656 * 43.07, about 200.5 Hz.
            const float hz = (p.bin + p.binFraction / 32.0f) * rate / c.fftSize;
            lowest = std::min(lowest, hz);
            highest = std::max(highest, hz);
            EXPECT_GE(p.binFraction, 0);
            // 32 is allowed, as a fraction rounded up to a whole bin.
            EXPECT_LE(p.binFraction, 32);
        }
        EXPECT_NEAR(lowest, 200.0f, 30.0f) << rate;
        EXPECT_GT(highest, 0.97f * top) << rate;
        EXPECT_LT(highest, 1.01f * top) << rate;
    }
}

TEST(CymbalModel, StrikeKeyFixesTheFrequenciesAndTheVoiceDrawsThePhases) {
    const LayerValues v = layerWith(VoiceModel::Cymbal, {{LayerRow::Vary, 0.5f}});
    VoiceRig a, b;
    // The same layer values go to both voices, which differ only in the last argument.
    a.start(v, 1.0f, 5);
    b.start(v, 1.0f, 6);
    int samePhase = 0;
    for (int i = 0; i < CymbalModel::kPartialCount; ++i) {
        EXPECT_EQ(a.voice->cymbal.partials[i].bin, b.voice->cymbal.partials[i].bin);
        EXPECT_EQ(a.voice->cymbal.partials[i].binFraction, b.voice->cymbal.partials[i].binFraction);
        samePhase += a.voice->cymbal.partials[i].re == b.voice->cymbal.partials[i].re ? 1 : 0;
    }
    // A few equal values may occur by chance, so the limit is not zero.
    EXPECT_LT(samePhase, 5);
}

TEST(CymbalModel, NoWashMeansNoShimmerJitterOrBloom) {
    VoiceRig rig;
    rig.start(layerWith(VoiceModel::Cymbal, {{LayerRow::Char, 0.0f}}));
    // This reference is read again after the second start(), so start() has to reuse the same
    // voice object.
    const CymbalModel& c = rig.voice->cymbal;
    EXPECT_EQ(c.shimmerDepth, 0.0f);
    for (const CymbalPartial& p : c.partials) {
        EXPECT_EQ(p.jitter, 0.0f);
        EXPECT_EQ(p.dip, 0.0f);
    }
    rig.start(layerWith(VoiceModel::Cymbal, {{LayerRow::Char, 1.0f}}));
    EXPECT_GT(c.shimmerDepth, 0.1f);
}

TEST(CymbalModel, BrightSpectrumThatRisesWithToneAndTune) {
    const auto centroid = [](float tune, float tone) {
        // The centroid covers the first 8192 samples, about 0.17 s of the 0.5 s rendered, so it
        // describes the strike more than the tail.
        return analysis::spectralCentroid(
            renderLayer(layerWith(VoiceModel::Cymbal, {{LayerRow::Tune, tune}, {LayerRow::Tone, tone}}), 0.5f), 48000.0f);
    };
    // Tone and Tune are judged as ratios to this middle setting, so a general change of brightness
    // does not break them.
    const float base = centroid(400.0f, 0.5f);
    EXPECT_GT(base, 1500.0f);
    EXPECT_GT(centroid(400.0f, 1.0f), 1.15f * base);
    EXPECT_LT(centroid(400.0f, 0.0f), 0.85f * base);
    EXPECT_GT(centroid(1600.0f, 0.5f), 1.1f * base);
}

TEST(CymbalModel, SameLevelAtEveryRate) {
    // The partial amplitudes are normalised, so the FFT size must not change the loudness.
    const LayerValues v = layerWith(VoiceModel::Cymbal);
    const float at48 = analysis::rms(renderLayer(v, 0.3f, 48000.0f));
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        // Allows a ratio of 0.75 to 1.25, roughly 2 dB either way.
        EXPECT_NEAR(analysis::rms(renderLayer(v, 0.3f, rate)) / at48, 1.0f, 0.25f) << rate;
    }
}

// A note-on reuses the last strike's layout when rate, Tune, Char and strike key repeat: every hit
// must still sound exactly as it would on a fresh model.
TEST(CymbalModel, ReusedStrikeSoundsLikeAFreshOne) {
    CymbalParams a;
    a.tune = 5800.0f, a.decay = 0.3f, a.wash = 0.15f, a.edge = 0.9f, a.vary = 0.4f, a.strikeKey = 46834;
    CymbalParams other = a;
    other.tune = 900.0f, other.wash = 0.8f, other.strikeKey = 7212;
    // Changes one layout input alone, to show that wash by itself is enough to rebuild the layout.
    CymbalParams washOnly = a;
    washOnly.wash = 0.6f;
    CymbalParams hitOnly = a;   // what changes from hit to hit: nothing of the layout
    hitOnly.decay = 2.0f, hitOnly.tone = 0.1f, hitOnly.edge = 0.2f, hitOnly.brightness = 0.9f, hitOnly.velocity = 0.3f;

    struct Step { float rate; CymbalParams params; };
    // The order matters: `a` returns after other layouts and after a change of rate, and hitOnly
    // runs twice, the second time with nothing changed at all.
    const std::vector<Step> steps = {{48000.0f, a},     {48000.0f, other}, {48000.0f, a},       {48000.0f, washOnly},
                                     {48000.0f, a},     {96000.0f, a},     {48000.0f, hitOnly}, {48000.0f, hitOnly}};
    CymbalModel used;
    float preparedAt = 0.0f;
    uint32_t voiceRng = 4242;
    for (size_t k = 0; k < steps.size(); ++k) {
        // `used` is prepared only when the rate changes, because preparing it at every step would
        // leave no earlier strike to reuse. The initial 0 forces the first one.
        if (steps[k].rate != preparedAt) used.prepare(preparedAt = steps[k].rate);
        CymbalModel fresh;
        fresh.prepare(steps[k].rate);
        // `used` has moved its generator on in earlier steps, so the fresh model must take over
        // that state to draw the same numbers.
        fresh.lcg = used.lcg;
        // Copied before used.noteOn() advances voiceRng, so both strikes start from the same
        // value.
        uint32_t freshRng = voiceRng;
        used.noteOn(steps[k].params, voiceRng);
        fresh.noteOn(steps[k].params, freshRng);
        int differ = 0;
        // Three hops run past the first frame into later ones. The comparison is exact, with no
        // tolerance.
        for (int i = 0; i < 3 * used.hop; ++i) differ += used.nextSample() != fresh.nextSample() ? 1 : 0;
        EXPECT_EQ(differ, 0) << "step " << k;
        // A reused layout must still take as many random draws as a new one, or later strikes
        // would drift apart.
        EXPECT_EQ(voiceRng, freshRng);
    }
}

}  // namespace
