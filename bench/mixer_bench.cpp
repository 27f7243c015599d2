// Real-time factors of the mix: a busy kit with every bus on (a dense pattern and the "House Main"
// groove), the default kit's pads and the House kit's "House Main" groove in "Big", an idle engine
// whose tails have ended, and the limiter alone at 48 and 192 kHz.
// 48 kHz, 128-frame blocks unless named.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 128;

// Twenty-four pads of two layers with sends, the "Big" state, compressor, glue, tape and AGGRO drive;
// with `fullStrips` every strip stage of every pad is on as well (filter, grit, shaper, EQ).
void busyKit(DrumEngine& engine, bool fullStrips) {
    DrumKit& kit = engine.kit;
    for (int p = 0; p < 24; ++p) {
        for (int j = 0; j < 2; ++j) {
            float* layer = kit.pads[p].layers[j].values;
            layer[LayerRow::On] = 1.0f;
            layer[LayerRow::Model] = static_cast<float>((p + 5 * j) % 11);
            layer[LayerRow::Decay] = 0.2f + 0.1f * static_cast<float>(p % 5);
        }
        float* v = kit.pads[p].values;
        v[PadRow::Pan] = -0.8f + 0.1f * static_cast<float>(p);
        if (!fullStrips) continue;
        v[PadRow::Filter] = static_cast<float>(p % 4);
        v[PadRow::Grit] = static_cast<float>(p % 3);
        v[PadRow::GritAmount] = 0.3f;
        v[PadRow::Punch] = 0.4f;
        v[PadRow::Low] = 2.0f;
    }
    kit.master[MasterRow::Compressor] = 0.6f;
    kit.master[MasterRow::Glue] = 0.5f;
    kit.master[MasterRow::Tape] = 0.5f;
    kit.resetFxStates();
    kit.selectFxState(3, false);   // "Big": reverb and delay on every sounding pad
    kit.aggro = 0.75f;
}

// Renders 128-frame stereo blocks for as long as the benchmark runs; before each block `beforeBlock`
// gets the block's index (to queue hits). Reports seconds of audio per second of CPU.
template <typename BeforeBlock>
void renderBlocks(benchmark::State& state, DrumEngine& engine, BeforeBlock beforeBlock) {
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    long blocks = 0;
    for (auto _ : state) {
        beforeBlock(blocks);
        engine.processBlock(outputs, 1, kBlock);
        benchmark::DoNotOptimize(left[0]);
        ++blocks;
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(blocks) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void noHits(long) {}

void BM_BusyKit(benchmark::State& state) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    busyKit(*engine, state.range(0) != 0);
    // A 16th-note pattern at 120 bpm: a step every 6,000 samples, three or four pads per step.
    const int blocksPerStep = kRate / 8 / kBlock;
    renderBlocks(state, *engine, [&](long block) {
        if (block % blocksPerStep != 0) return;
        const int step = static_cast<int>(block / blocksPerStep);
        for (int k = 0; k < 3 + step % 2; ++k) engine->queueHit((step * 5 + k * 3) % 16, 0.6f + 0.1f * k, false);
    });
}

// The "House Main" groove played by the same kit.
void BM_HouseMainGroove(benchmark::State& state) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    busyKit(*engine, state.range(0) != 0);
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        engine->loadGroove(0);
    }
    engine->followHost = false;
    engine->playing = true;
    renderBlocks(state, *engine, noHits);
}

// The reference cases with the "Big" state: the default kit's pads hit in turn (every bus
// runs, the pads themselves are silent), and the House kit playing its "House Main" groove.
void BM_ReferenceKit(benchmark::State& state) {
    const bool house = state.range(0) != 0;
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    engine->applyKit(house ? buildBuiltinKit(0) : DrumKit());
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        engine->kit.selectFxState(3, true);
        if (house) engine->loadGroove(0);
    }
    engine->followHost = false;
    engine->playing = house;
    const int blocksPerStep = kRate / 8 / kBlock;
    renderBlocks(state, *engine, [&](long block) {
        if (!house && block % blocksPerStep == 0) engine->queueHit(static_cast<int>(block / blocksPerStep % 64), 0.9f, false);
    });
}

void BM_IdleEngineAfterTails(benchmark::State& state) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    busyKit(*engine, true);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int p = 0; p < 16; ++p) engine->queueHit(p, 1.0f, false);
    for (int i = 0; i < 60 * kRate / kBlock && !engine->idle; ++i) engine->processBlock(outputs, 1, kBlock);
    if (!engine->idle) state.SkipWithError("the engine never went idle");
    renderBlocks(state, *engine, noHits);
}

void BM_Limiter(benchmark::State& state) {
    const float rate = static_cast<float>(state.range(0));
    auto limiter = std::make_unique<Limiter>();
    limiter->prepare(rate);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::vector<float> source(4096);
    for (float& x : source) x = u(rng);
    std::vector<float> left(64), right(64);
    long blocks = 0;
    for (auto _ : state) {
        const int at = static_cast<int>(blocks * 64 % 4032);
        std::copy(source.begin() + at, source.begin() + at + 64, left.begin());
        std::copy(source.begin() + at, source.begin() + at + 64, right.begin());
        limiter->process(left.data(), right.data(), 64, true);
        benchmark::DoNotOptimize(left[0]);
        ++blocks;
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(blocks) * 64 / rate, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BusyKit)->ArgName("fullStrips")->Arg(0)->Arg(1);
BENCHMARK(BM_HouseMainGroove)->ArgName("fullStrips")->Arg(0)->Arg(1);
BENCHMARK(BM_ReferenceKit)->ArgName("houseMain")->Arg(0)->Arg(1);
BENCHMARK(BM_IdleEngineAfterTails);
BENCHMARK(BM_Limiter)->Arg(48000)->Arg(192000);
