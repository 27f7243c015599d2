// Noise keeps its level per hertz at every sample rate: each noise path of a voice on its own,
// the band above what 48 kHz can hold, and the House snare's wires through the whole engine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

constexpr float kReferenceRate = 48000.0f;
constexpr float kOtherRates[] = {44100.0f, 96000.0f, 192000.0f};
// Noise bursts differ from hit to hit: levels are averaged over several start counts.
constexpr int kHits = 8;

double decibels(double energy) { return 10.0 * std::log10(energy); }

// Mean energy of a layer's hits between loHz and hiHz at a rate, in dB.
double bandDb(const LayerValues& layer, float rate, float seconds, float loHz, float hiHz) {
    double sum = 0.0;
    for (int hit = 0; hit < kHits; ++hit) {
        const std::vector<float> out = renderLayer(layer, seconds, rate, 1.0f, 64, 2 + 5 * hit);
        sum += analysis::bandEnergy(out, rate, loHz, hiHz);
    }
    return decibels(sum / kHits);
}

LayerValues noiseLayer(int type, float tone) {
    return layerWith(VoiceModel::Analog, {{LayerRow::Body, 0.0f}, {LayerRow::Noise, 1.0f},
                                          {LayerRow::NoiseType, static_cast<float>(type)}, {LayerRow::Tone, tone},
                                          {LayerRow::NoiseReso, 0.2f}, {LayerRow::NoiseDecay, 0.3f}});
}

TEST(NoiseAcrossRates, EveryNoisePathKeepsItsLevelPerHertz) {
    struct Case {
        const char* name;
        LayerValues layer;
        float seconds;
        float loHz, hiHz;   // where the path is heard
    };
    const Case cases[] = {
        {"low", noiseLayer(NoiseType::Low, 0.9f), 0.5f, 2000.0f, 8000.0f},
        {"band", noiseLayer(NoiseType::Band, 0.65f), 0.5f, 2000.0f, 8000.0f},
        {"high", noiseLayer(NoiseType::High, 0.5f), 0.5f, 2000.0f, 8000.0f},
        {"clap", noiseLayer(NoiseType::Clap, 0.65f), 0.5f, 2000.0f, 8000.0f},
        // Its pulse is the same at every rate, its noise is scaled.
        {"snap", layerWith(VoiceModel::Analog, {{LayerRow::Body, 0.0f}, {LayerRow::Snap, 1.0f}}), 0.05f, 2000.0f,
         8000.0f},
        // The breath heard directly, above the resonances of a low tube.
        {"tube breath",
         layerWith(VoiceModel::Tube, {{LayerRow::Tune, 100.0f}, {LayerRow::Char, 0.8f}, {LayerRow::Spread, 0.0f},
                                      {LayerRow::NoiseDecay, 0.3f}}),
         0.5f, 6000.0f, 20000.0f},
        // The excitation fills one period, which holds more samples at a higher rate. Only the
        // lowest harmonics: the loop's per-sample filters make a string brighter at higher rates.
        {"string", layerWith(VoiceModel::String, {{LayerRow::Tune, 220.0f}, {LayerRow::Decay, 0.5f},
                                                  {LayerRow::Char, 0.2f}, {LayerRow::Tone, 1.0f}}),
         0.3f, 20.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        const double reference = bandDb(c.layer, kReferenceRate, c.seconds, c.loHz, c.hiHz);
        for (float rate : kOtherRates) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz");
            EXPECT_NEAR(bandDb(c.layer, rate, c.seconds, c.loHz, c.hiHz), reference, 0.75);
        }
    }
}

TEST(NoiseAcrossRates, AboveTheReferenceBandTheNoiseFades) {
    // White noise at 96 and 192 kHz would carry as much above 24 kHz as a limiter or a drive can
    // hear; the noise of the reference rate ends there.
    const LayerValues high = noiseLayer(NoiseType::High, 0.5f);
    for (float rate : {96000.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        const std::vector<float> out = renderLayer(high, 0.5f, rate);
        const double heard = analysis::bandEnergy(out, rate, 2000.0f, 20000.0f);
        const double above = analysis::bandEnergy(out, rate, 30000.0f, rate / 2.0f);
        EXPECT_LT(decibels(above), decibels(heard) - 15.0);
    }
}

// The House snare's mean 2-8 kHz energy through the whole engine, in dB: "Dry", its own
// master chain with the limiter.
double houseSnareWiresDb(float rate) {
    constexpr int kSnarePad = 2;
    double sum = 0.0;
    for (int hit = 0; hit < kHits; ++hit) {
        auto engine = std::make_unique<DrumEngine>();
        engine->prepare(rate);
        {
            std::lock_guard<std::mutex> hold(engine->lock);
            engine->kit = buildBuiltinKit(0);
            engine->kit.selectFxState(0, true);
            engine->voiceStarts = 1 + 7 * hit;
        }
        engine->queueHit(kSnarePad, 1.0f, false);
        const int frames = static_cast<int>(0.6f * rate);
        std::vector<float> left(256), right(256), mono;
        float* outputs[2] = {left.data(), right.data()};
        for (int done = 0; done < frames; done += 256) {
            engine->processBlock(outputs, 1, 256);
            for (int i = 0; i < 256; ++i) mono.push_back(0.5f * (left[i] + right[i]));
        }
        sum += analysis::bandEnergy(mono, rate, 2000.0f, 8000.0f);
    }
    return decibels(sum / kHits);
}

TEST(NoiseAcrossRates, TheHouseSnareKeepsItsWiresThroughTheLimiter) {
    const double reference = houseSnareWiresDb(kReferenceRate);
    for (float rate : kOtherRates) {
        SCOPED_TRACE(rate);
        // The limiter reads peaks more finely at higher rates: a little more reduction remains.
        EXPECT_NEAR(houseSnareWiresDb(rate), reference, 1.5);
    }
}

}  // namespace
