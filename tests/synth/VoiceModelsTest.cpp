// Each sound model on rendered audio: it sounds, stays finite, decays as Decay says and sits at
// its Tune; the resonator edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

constexpr float kRate = 48000.0f;

struct ModelCase {
    int model;
    const char* name;
    float tuneHz;
    float expectedHz;      // 0 = not pitched
    bool periodic;         // harmonic: judged by autocorrelation, else by the strongest bin
    float decayPer60Db;    // measured 40 dB decay / (the controlling decay * 2/3)
    float decayTolerance;  // relative
};

// Tube breathes for Noise decay; the others ring for Decay. The Membrane's louder upper modes
// die first, so the whole sound falls faster than its fundamental; the Cymbal's low partials
// outlast Decay a little. The Bell's lowest mode (the hum) lies an octave below Tune.
const ModelCase kModels[] = {
    {VoiceModel::Analog, "Analog", 110.0f, 110.0f, true, 1.0f, 0.15f},
    {VoiceModel::FM, "FM", 110.0f, 110.0f, true, 1.0f, 0.15f},
    {VoiceModel::Metal, "Metal", 400.0f, 0.0f, false, 1.0f, 0.2f},
    {VoiceModel::Pair, "Pair", 300.0f, 300.0f, true, 1.0f, 0.2f},
    {VoiceModel::Membrane, "Membrane", 120.0f, 120.0f, false, 0.7f, 0.2f},
    {VoiceModel::Plate, "Plate", 300.0f, 300.0f, false, 1.0f, 0.2f},
    {VoiceModel::Bar, "Bar", 600.0f, 600.0f, false, 1.0f, 0.2f},
    {VoiceModel::Bell, "Bell", 500.0f, 250.0f, false, 1.0f, 0.25f},
    {VoiceModel::Tube, "Tube", 200.0f, 200.0f, true, 1.0f, 0.3f},
    {VoiceModel::String, "String", 196.0f, 196.0f, true, 0.8f, 0.25f},
    {VoiceModel::Cymbal, "Cymbal", 400.0f, 0.0f, false, 0.9f, 0.3f},
};

LayerValues pitchedLayer(const ModelCase& c, float decaySeconds) {
    // Pure settings: "Analog" a sine, "FM" without depth, "Pair" in unison, "Tube" on its
    // fundamental, "String" undamped, modal models with the strike off the nodes.
    return layerWith(c.model, {{LayerRow::Tune, c.tuneHz}, {LayerRow::Decay, decaySeconds},
                               {LayerRow::NoiseDecay, decaySeconds}, {LayerRow::Char, 0.0f},
                               {LayerRow::Spread, c.model == VoiceModel::Cymbal ? 0.5f : 0.0f}});
}

TEST(VoiceModels, EachModelSoundsFiniteAtItsPitchAndDecaysAsDecaySays) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        for (float decay : {0.3f, 1.2f}) {
            const std::vector<float> out = renderLayer(pitchedLayer(c, decay), decay * 1.5f + 0.2f);
            ASSERT_TRUE(analysis::allFinite(out));
            const float level = analysis::peak(out);
            EXPECT_GT(level, 0.1f);
            EXPECT_LT(level, 3.0f);
            const float measured = analysis::decayTime(out, kRate, 40.0f) / (decay * 2.0f / 3.0f);
            EXPECT_NEAR(measured, c.decayPer60Db, c.decayTolerance * c.decayPer60Db) << "decay " << decay;
        }
        if (c.expectedHz > 0.0f) {
            const std::vector<float> out = renderLayer(pitchedLayer(c, 1.0f), 0.4f);
            const float hz = c.periodic ? analysis::pitchEstimate(out, kRate, 0.6f * c.expectedHz, 1.6f * c.expectedHz)
                                        : analysis::dominantFrequency(out, kRate);
            EXPECT_NEAR(hz, c.expectedHz, 0.02f * c.expectedHz + 6.0f);
        }
    }
}

TEST(VoiceModels, UnpitchedModelsFollowTune) {
    for (int model : {VoiceModel::Metal, VoiceModel::Cymbal}) {
        const auto centroidAt = [model](float tune) {
            return analysis::spectralCentroid(renderLayer(layerWith(model, {{LayerRow::Tune, tune}}), 0.3f), kRate);
        };
        EXPECT_GT(centroidAt(1600.0f), 1.1f * centroidAt(200.0f)) << model;
    }
}

TEST(VoiceModels, AnalogCharMorphsSineIntoTriangle) {
    const auto spectrum = [](float shape) {
        return analysis::magnitudeSpectrum(
            renderLayer(layerWith(VoiceModel::Analog, {{LayerRow::Tune, 375.0f}, {LayerRow::Decay, 12.0f},
                                                       {LayerRow::Char, shape}}), 0.2f), 8192);
    };
    // 375 Hz is bin 64 of 8192 points at 48 kHz; the third harmonic is bin 192.
    const std::vector<float> sine = spectrum(0.0f);
    const std::vector<float> triangle = spectrum(1.0f);
    EXPECT_LT(sine[192] / sine[64], 0.001f);
    EXPECT_NEAR(triangle[192] / triangle[64], 1.0f / 9.0f, 0.01f);   // odd harmonics at 1/n^2
}

TEST(VoiceModels, PitchEnvelopeStartsAboveTuneAndFallsToIt) {
    const LayerValues v = layerWith(VoiceModel::Analog, {{LayerRow::Tune, 100.0f}, {LayerRow::Decay, 4.0f},
                                                         {LayerRow::Pitch, 24.0f}, {LayerRow::PitchTime, 0.05f}});
    const std::vector<float> out = renderLayer(v, 1.0f);
    const std::vector<float> head(out.begin(), out.begin() + 480);   // first 10 ms
    const std::vector<float> tail(out.begin() + 24000, out.begin() + 33600);
    EXPECT_NEAR(analysis::pitchEstimate(head, kRate, 150.0f, 1000.0f), 330.0f, 70.0f);
    EXPECT_NEAR(analysis::pitchEstimate(tail, kRate, 50.0f, 1000.0f), 100.0f, 2.0f);
}

TEST(VoiceModels, BarKeepsOnlyModesBelowTheLimitButAlwaysItsFirst) {
    VoiceRig rig(44100.0f);
    rig.start(layerWith(VoiceModel::Bar, {{LayerRow::Tune, 2000.0f}}));
    EXPECT_EQ(rig.voice->modeCount, 4);
    rig.start(layerWith(VoiceModel::Bar, {{LayerRow::Tune, 30000.0f}}));
    EXPECT_EQ(rig.voice->modeCount, 1);
    EXPECT_TRUE(analysis::allFinite(rig.render(0.1f)));
    rig.start(layerWith(VoiceModel::Tube, {{LayerRow::Tune, 3000.0f}}));
    EXPECT_EQ(rig.voice->modeCount, 3);
}

TEST(VoiceModels, StrikeAtTheCentreSilencesTheEvenModes) {
    // The Plate's second mode sits at 2.5 x Tune; at 375 Hz and 8192 points the two are bins 64 and 160.
    const auto secondToFirst = [](float position) {
        const std::vector<float> s = analysis::magnitudeSpectrum(
            renderLayer(layerWith(VoiceModel::Plate, {{LayerRow::Tune, 375.0f}, {LayerRow::Decay, 2.0f},
                                                      {LayerRow::Spread, position}}), 0.2f), 8192);
        return s[160] / s[64];   // 937.5 Hz over 375 Hz
    };
    EXPECT_LT(secondToFirst(1.0f), 0.25f * secondToFirst(0.0f));
}

TEST(VoiceModels, StringDelayFollowsTuneWithinTheLine) {
    VoiceRig rig(44100.0f);
    rig.start(layerWith(VoiceModel::String, {{LayerRow::Tune, 20.0f}}));
    EXPECT_FLOAT_EQ(rig.voice->stringDelay, 2205.0f);
    rig.start(layerWith(VoiceModel::String, {{LayerRow::Tune, 8000.0f}, {LayerRow::Pitch, 48.0f}}));
    EXPECT_FLOAT_EQ(rig.voice->stringDelay, 2.0f);
    EXPECT_TRUE(analysis::allFinite(rig.render(0.2f)));
}

TEST(VoiceModels, StringDampingDarkensTheTone) {
    const auto centroid = [](float damping) {
        return analysis::spectralCentroid(
            renderLayer(layerWith(VoiceModel::String, {{LayerRow::Tune, 110.0f}, {LayerRow::Char, damping}}), 0.3f), kRate);
    };
    EXPECT_LT(centroid(1.0f), 0.6f * centroid(0.0f));
}

TEST(VoiceModels, FmDepthAddsSidebands) {
    const auto centroid = [](float depth) {
        return analysis::spectralCentroid(
            renderLayer(layerWith(VoiceModel::FM, {{LayerRow::Tune, 110.0f}, {LayerRow::Decay, 2.0f},
                                                   {LayerRow::Char, depth}, {LayerRow::Spread, 0.5f}}), 0.1f), kRate);
    };
    EXPECT_LT(centroid(0.0f), 150.0f);
    EXPECT_GT(centroid(1.0f), 300.0f);
}

}  // namespace
