// The waveshaper: curves against their antiderivatives, harmonics against drive, aliasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/rack/RackSignals.h"
#include "tests/support/AudioAnalysis.h"

using namespace racktest;

namespace {

// Checks the shaping curves directly as functions, then the whole Waveshaper on rendered sines.
// shaped() runs a fresh shaper in 64-frame blocks and hands back the left channel, whose spectrum
// or tone amplitudes the tests compare. Most limits are relative, one drive, tone or method
// against another, with loose absolute bounds added.
constexpr double kRate = 44100.0;

std::vector<float> shaped(const std::vector<float>& x, int type, float drive, float tone = 1.0f) {
    Waveshaper shaper;
    shaper.prepare(static_cast<float>(kRate));
    return renderBlocks(both(x), 64, [&](float* l, float* r, int n) {
        shaper.process(l, r, n, type, drive, tone, 1.0f);
    }).left;
}

// Energy share, in dB, of everything that is neither a harmonic of f0 nor near DC.
double aliasDb(const std::vector<float>& y, double f0) {
    // Takes the last 16384 samples, past the start-up, so `y` must be at least that long. One bin
    // is about 2.7 Hz.
    const int size = 16384;
    std::vector<float> tail(y.end() - size, y.end());
    const std::vector<float> s = analysis::magnitudeSpectrum(tail, size);
    const double binHz = kRate / size;
    double harmonic = 0.0, alias = 0.0;
    for (int k = static_cast<int>(60 / binHz); k < size / 2; ++k) {
        const double hz = k * binHz;
        // A folded harmonic normally lands between the multiples of f0. With f0 = 3100, the 9th
        // harmonic at 27900 Hz folds to 16200 Hz, 700 Hz from the nearest multiple, 15500, and
        // counts as alias; the margin of 6 bins is only about 16 Hz.
        const double nearest = std::round(hz / f0) * f0;
        const double e = static_cast<double>(s[k]) * s[k];
        (std::fabs(hz - nearest) < 6 * binHz ? harmonic : alias) += e;
    }
    return 10.0 * std::log10(alias / harmonic);
}

}  // namespace

TEST(Waveshaper, AntiderivativesMatchTheirCurves) {
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17}) {
        // The odd start and step keep the points off 0 and ±1, where a curve may have a corner:
        // the nearest to 0 are about -0.02 and 0.05.
        for (double x = -6.0137; x < 6.0; x += 0.0731) {
            const double h = 1e-5;
            // A central difference, whose error shrinks with the square of h for a smooth curve.
            const double slope = (shapeAntiderivative(type, x + h) - shapeAntiderivative(type, x - h)) / (2 * h);
            ASSERT_NEAR(slope, shapeCurve(type, x), 2e-4) << "type " << type << " x " << x;
        }
    }
}

TEST(Waveshaper, HarmonicsRiseWithDrive) {
    const std::vector<float> x = sine(44100, 220.5, kRate, 0.3);
    for (int type : {0, 4, 12, 17}) {
        // Low enough for the first drive to pass; from then on each drive must raise the third
        // harmonic, relative to the fundamental, by more than 3 dB.
        double previous = -200.0;
        for (float drive : {0.0f, 0.3f, 0.6f}) {
            const std::vector<float> y = shaped(x, type, drive);
            const double h1 = toneAmplitude(y, 220.5, kRate, 22050, 44100);
            const double h3 = toneAmplitude(y, 661.5, kRate, 22050, 44100);
            const double thd = db(h3 / h1);
            EXPECT_GT(thd, previous + 3.0) << "type " << type << " drive " << drive;
            previous = thd;
        }
        EXPECT_GT(previous, -40.0) << type;
    }
}

TEST(Waveshaper, AntiAliasingKeepsFoldedHarmonicsLow) {
    const double f0 = 3100.0;
    const std::vector<float> x = sine(32768, f0, kRate, 0.5);
    for (int type : {0, 1, 9}) {
        const float drive = 0.5f;
        // Gives the naive version a matching drive, or the comparison would be unfair: at drive
        // 0.5 the gain is 1.2 * 2^3 = 9.6, and 7.68 for type 9.
        const float gain = (type == 9 ? 0.8f : 1.0f) * 1.2f * std::exp2(6.0f * drive);
        std::vector<float> naive(x.size());
        for (size_t i = 0; i < x.size(); ++i) naive[i] = static_cast<float>(shapeCurve(type, gain * x[i]));
        const double ours = aliasDb(shaped(x, type, drive), f0);
        // Both limits are needed: the first shows a gain over plain sample-by-sample shaping, the
        // second bounds the aliasing itself.
        EXPECT_LT(ours, aliasDb(naive, f0) - 6.0) << type;
        EXPECT_LT(ours, -25.0) << type;
    }
}

TEST(Waveshaper, ToneZeroDarkensAndEveryCurveStaysBounded) {
    const std::vector<float> x = sine(44100, 441, kRate, 0.8);
    auto fifth = [&](float tone) {   // 5th harmonic against the fundamental
        const std::vector<float> y = shaped(x, 0, 0.8f, tone);
        return db(toneAmplitude(y, 2205, kRate, 22050, 44100) / toneAmplitude(y, 441, kRate, 22050, 44100));
    };
    EXPECT_LT(fifth(0.0f), fifth(1.0f) - 20.0);
    for (int type = 0; type < kShapeTypeCount; ++type) {
        for (float drive : {0.0f, 1.0f}) {
            const std::vector<float> y = shaped(x, type, drive);
            // Checked apart from the peak because analysis::peak() passes over NaN samples.
            EXPECT_TRUE(analysis::allFinite(y)) << type;
            EXPECT_LT(analysis::peak(y), 12.0f) << type << " " << drive;
            // Rejects a curve that stays bounded by going silent; only the second half is
            // measured.
            EXPECT_GT(analysis::rms(y, 22050), 0.01f) << type << " " << drive;
        }
    }
}
