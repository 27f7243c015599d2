// Cost of the effect rack at 48 kHz in 64-frame calls: every stage on, the reverb alone (as the
// engine runs it), and a dormant rack.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "mixer/FxRack.h"

namespace {

// Feeds white noise through one effect rack, 64 frames at a time, and reports how many seconds of
// audio a second of CPU can process. The three benchmarks share the run loop and differ only in
// the parameters they pass, and everyStage builds on reverbBus so that both use the same reverb
// settings. The rack is made once per run, before timing starts, so its internal state carries
// over from block to block.
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

FxRackParams reverbBus() {
    FxRackParams p;
    p.reverbSize = 0.6f;
    p.reverbDecay = 2.0f;
    p.reverbDamping = 0.5f;
    p.reverbAmount = 1.0f;
    p.reverbLowCut = 0.35f;
    return p;
}

FxRackParams everyStage() {
    FxRackParams p = reverbBus();
    p.shapeType = 0; p.shapeDrive = 0.4f; p.shapeTone = 0.6f; p.shapeAmount = 0.7f;
    p.phaserRate = 0.5f; p.phaserDepth = 0.8f; p.phaserFeedback = 0.5f; p.phaserAmount = 0.6f;
    p.chorusMode = 6; p.chorusRate = 0.6f; p.chorusDepth = 0.5f; p.chorusAmount = 0.5f;
    p.echoTime = 3; p.echoFeedback = 0.6f; p.echoFilter = 2; p.echoCutoff = 3000; p.echoReso = 0.4f;
    p.echoAmount = 0.5f;
    p.dynAmount = 1; p.dynSplitLow = 200; p.dynSplitHigh = 4000; p.dynKnee = 6;
    for (FxDynBand& b : p.dynBands) b = {-24.0f, 3.0f, 5.0f, 60.0f, 0.5f, 1.0f};
    p.eqOn = 1; p.eqLowCut = 30; p.eqHighCut = 15000;
    p.eqLowShelfFreq = 120; p.eqLowShelfGain = 2; p.eqBell1Freq = 800; p.eqBell1Gain = -3; p.eqBell1Q = 1;
    p.eqBell2Freq = 3000; p.eqBell2Gain = 2; p.eqBell2Q = 2; p.eqHighShelfFreq = 8000; p.eqHighShelfGain = 1;
    return p;
}

void run(benchmark::State& state, FxRackParams params) {
    FxRackPtr rack = makeFxRack(kRate);
    float left[kBlock], right[kBlock];
    uint32_t seed = 1;
    // At 64 frames and 48 kHz, 750 blocks count as one second of audio.
    long blocks = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            seed = 1664525u * seed + 1013904223u;
            // The top 24 bits fit a float exactly and map to -0.25 up to just below 0.25; the
            // first seed, 1015568748, gives 3967065 and so about -0.132. Both channels get the
            // same sample, and making the noise is part of the timed work.
            left[i] = right[i] = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
        rack->process(left, right, kBlock, params, 120.0);
        benchmark::DoNotOptimize(left[0]);
        ++blocks;
    }
    // Seconds of audio per second of CPU.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(blocks) * kBlock / kRate,
                                                    benchmark::Counter::kIsRate);
}

void BM_RackEveryStage(benchmark::State& state) { run(state, everyStage()); }
void BM_RackReverbOnly(benchmark::State& state) { run(state, reverbBus()); }
void BM_RackDormant(benchmark::State& state) { run(state, FxRackParams{}); }

}  // namespace

BENCHMARK(BM_RackEveryStage);
BENCHMARK(BM_RackReverbOnly);
BENCHMARK(BM_RackDormant);
