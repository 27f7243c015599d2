// Voice cost at 48 kHz: one voice of each model, 32 voices of the costliest ones, and the Cymbal
// note-on.
// "realtime" is seconds of audio per second of CPU on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/DenormalGuard.h"
#include "engine/ParamInfo.h"
#include "synth/DrumVoice.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 64;

// A long, busy layer: noise and snap on, so every stage of the voice runs.
void benchValues(float* values, int model) {
    std::copy(layerDefaults, layerDefaults + LayerRow::Count, values);
    values[LayerRow::Model] = static_cast<float>(model);
    values[LayerRow::Tune] = model == VoiceModel::Cymbal ? 400.0f : 180.0f;
    values[LayerRow::Decay] = 12.0f;
    values[LayerRow::Noise] = 0.3f;
    values[LayerRow::NoiseDecay] = 4.0f;
    values[LayerRow::Drive] = 0.3f;
}

void renderVoices(benchmark::State& state, int model, int count) {
    DenormalGuard denormals;   // as in the engine's block processing
    auto voices = std::make_unique<DrumVoice[]>(count);
    float values[LayerRow::Count];
    benchValues(values, model);
    int starts = 0;
    for (int v = 0; v < count; ++v) {
        voices[v].prepare(kRate);
        ++starts;
        voices[v].start(values, 1.0f, 0, 0, starts, static_cast<uint64_t>(starts));
    }
    float out[kBlock] = {};
    long blocks = 0;
    for (auto _ : state) {
        for (int v = 0; v < count; ++v) {
            if (!voices[v].render(out, kBlock)) {
                ++starts;
        voices[v].start(values, 1.0f, 0, 0, starts, static_cast<uint64_t>(starts));
            }
        }
        benchmark::DoNotOptimize(out[0]);
        ++blocks;
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(blocks) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_OneVoice(benchmark::State& state) { renderVoices(state, static_cast<int>(state.range(0)), 1); }
void BM_32Voices(benchmark::State& state) { renderVoices(state, static_cast<int>(state.range(0)), 32); }

void BM_CymbalNoteOn(benchmark::State& state) {
    DenormalGuard denormals;
    DrumVoice voice;
    voice.prepare(kRate);
    float values[LayerRow::Count];
    benchValues(values, VoiceModel::Cymbal);
    int starts = 0;
    for (auto _ : state) {
        ++starts;
        voice.start(values, 0.9f, 0, 0, starts, static_cast<uint64_t>(starts));
        benchmark::DoNotOptimize(voice.cymbal.output[0]);
    }
    // One 64-frame block lasts 1.33 ms: the note-on's share of such a block is 1 / (this * 750).
    state.counters["noteOnsPerSecond"] = benchmark::Counter(static_cast<double>(starts), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_OneVoice)->DenseRange(0, VoiceModel::Count - 1)->ArgName("model");
// The Cymbal is the costliest with many voices (its buffers leave the cache); the modal models
// and FM lead among the per-sample models.
BENCHMARK(BM_32Voices)->Arg(VoiceModel::Cymbal)->Arg(VoiceModel::Membrane)->Arg(VoiceModel::FM)->ArgName("model");
BENCHMARK(BM_CymbalNoteOn);
