// Block processing cost of the engine: an idle engine and a stream of hits, 128-frame blocks at 48 kHz.
#include <benchmark/benchmark.h>

#include "engine/DrumEngine.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 128;

void processSeconds(benchmark::State& state, bool hits) {
    DrumEngine engine;
    engine.prepare(kRate);
    for (int p = 0; p < 8; ++p) engine.kit.pads[p].layers[0].values[LayerRow::On] = 1.0f;
    float left[kBlock], right[kBlock];
    float* outputs[2] = {left, right};
    long blocks = 0;
    for (auto _ : state) {
        if (hits && blocks % 47 == 0) engine.queueHit(static_cast<int>(blocks / 47 % 8), 0.9f, false);
        engine.processBlock(outputs, 1, kBlock);
        benchmark::DoNotOptimize(left[0]);
        ++blocks;
    }
    // Seconds of audio per second of CPU.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(blocks) * kBlock / kRate,
                                                    benchmark::Counter::kIsRate);
}

void BM_IdleEngine(benchmark::State& state) { processSeconds(state, false); }
void BM_HitStream(benchmark::State& state) { processSeconds(state, true); }

}  // namespace

BENCHMARK(BM_IdleEngine);
BENCHMARK(BM_HitStream);
