// The audio path allocates nothing and never waits on a lock.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/PadEvent.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/RealtimeProbe.h"

namespace {

void benchmarkEscape(void* p) { asm volatile("" : : "g"(p) : "memory"); }

GrooveState busyGroove() {
    GrooveState g;
    g.id = 1;
    g.steps = 16;
    for (int i = 0; i < 64; ++i) {
        GrooveEvent& e = g.events[g.count++];
        e.time = i * 0.25f;
        e.pad = static_cast<uint8_t>(i % 16);
        e.velocity = 0.4f + 0.6f * static_cast<float>(i % 3) / 2.0f;
        e.length = 0.5f;
    }
    return g;
}

TEST(Realtime, ProcessBlockAllocatesNothingAndTakesNoBlockingLock) {
    EngineFixture f(48000.0);
    f.engine.groove = busyGroove();
    f.engine.followHost = false;
    f.engine.playing = true;
    f.engine.kit.aggro = 0.9f;
    for (int p = 0; p < 16; ++p) {
        f.engine.kit.pads[p].values[PadRow::Reverb] = 0.4f;
        f.engine.kit.pads[p].values[PadRow::Delay] = 0.3f;
        f.engine.kit.pads[p].values[PadRow::Output] = static_cast<float>(p % 17);
        f.engine.kit.pads[p].values[PadRow::Choke] = static_cast<float>(p % 3);
        f.engine.kit.pads[p].layers[0].values[LayerRow::Model] = static_cast<float>(p % 11);
    }
    f.engine.setHostParameter(kFxStateHostParam, 1.0f);
    std::vector<std::vector<float>> channels(34, std::vector<float>(512));
    std::vector<float*> outputs;
    for (auto& c : channels) outputs.push_back(c.data());

    RealtimeProbe probe;
    for (int block = 0; block < 400; ++block) {
        if (block % 5 == 0) f.engine.queueHit(block % 64, 0.9f, block % 2 == 0);
        if (block % 7 == 0) f.engine.pushEvent(PadEvent::release(60 + block % 64));
        f.engine.processBlock(outputs.data(), block % 2 == 0 ? 17 : 1, 1 + block * 37 % 512);
    }
    const RealtimeCounts counts = probe.counts();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
}

TEST(Realtime, TheProbeSeesAllocationsAndLocks) {
    std::mutex m;
    RealtimeCounts counts;
    {
        RealtimeProbe probe;
        std::vector<int> grown;
        grown.push_back(3);
        { std::lock_guard<std::mutex> hold(m); }
        counts = probe.counts();
        benchmarkEscape(grown.data());
    }
    EXPECT_EQ(counts.allocations, 1);
    if (RealtimeProbe::canSeeLocks()) {
        EXPECT_EQ(counts.blockingLocks, 1);
    }
}

}  // namespace
