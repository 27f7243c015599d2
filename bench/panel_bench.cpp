// The editor's 33 ms timer tick: idle (nothing to paint) and with a groove playing (a few pad
// flashes, the meter and the play position). Reports microseconds per tick and rectangles made.
#include "engine/BuiltinKits.h"
#include "panel/DrumPanelImpl.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/FakePlatform.h"

#include <benchmark/benchmark.h>

namespace {

struct SettledPanel {
    FakeDrumHost host;
    DrumPanelImpl* panel;
    FakePanelWindow* window;

    SettledPanel() {
        resetFakePlatform();
        installFakePanelWindows();
        host.engine.applyKit(buildBuiltinKit(0));
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        window = lastFakeWindow();
        for (int i = 0; i < 12; ++i) tick();
        panel->consumeDirtyList();
        window->invalidated.clear();
    }
    ~SettledPanel() {
        panel->close();
        restorePanelWindows();
    }
    void tick() {
        fakePlatform().tickMs += 33;
        panel->onTimer();
    }
};

void BM_IdleTick(benchmark::State& state) {
    SettledPanel s;
    for (auto _ : state) s.tick();
    state.counters["rects"] = static_cast<double>(s.window->invalidated.size());
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

void BM_PlayingTick(benchmark::State& state) {
    SettledPanel s;
    std::size_t rects = 0;
    int n = 0;
    for (auto _ : state) {
        // What a groove leaves between two ticks: two hits, a new peak, the next half step.
        s.host.engine.padHitBits[0] |= (n % 4 == 0) ? 0x5u : 0x2u;
        s.host.engine.masterPeaks[0] = 0.3f + 0.1f * static_cast<float>(n % 3);
        s.host.engine.playPosition = static_cast<float>(n % 64) * 0.5f;
        s.tick();
        rects += s.panel->dirtyRects.size();
        s.panel->consumeDirtyList();
        ++n;
    }
    state.counters["rects/tick"] = static_cast<double>(rects) / static_cast<double>(n);
}
BENCHMARK(BM_PlayingTick)->Unit(benchmark::kMicrosecond);

}  // namespace
