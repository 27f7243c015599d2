// The undo check every sixth tick: how long it holds the engine lock (one plain copy of the kit)
// against the serialising and comparing it does afterwards without the lock.
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/KitCopy.h"
#include "panel/DrumPanelImpl.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

// What the check does while it holds the lock.
void BM_UndoCheckLockHeld(benchmark::State& state) {
    DrumEngine engine;
    engine.applyKit(buildBuiltinKit(0));
    DrumKit copy;
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(engine.lock);
        copyKitRelaxed(copy, engine.kit);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_UndoCheckLockHeld)->Unit(benchmark::kMicrosecond);

// What it does afterwards, outside the lock: the image and its comparison.
void BM_UndoCheckImageOutsideTheLock(benchmark::State& state) {
    const DrumKit kit = buildBuiltinKit(0);
    const std::vector<uint8_t> committed = kitUndoImage(kit);
    for (auto _ : state) {
        const std::vector<uint8_t> image = kitUndoImage(kit);
        benchmark::DoNotOptimize(image == committed);
    }
    state.counters["image bytes"] = static_cast<double>(committed.size());
}
BENCHMARK(BM_UndoCheckImageOutsideTheLock)->Unit(benchmark::kMicrosecond);

}  // namespace
