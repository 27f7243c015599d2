// The audio path allocates nothing and never waits on a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <xmmintrin.h>

#include "engine/DenormalGuard.h"
#include "engine/PadEvent.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/RealtimeProbe.h"

namespace {

constexpr unsigned kFlushModes = 0x8040;     // MXCSR flush-to-zero and denormals-are-zero
// Rendering raises these bits as a side effect, so the mode comparisons mask them out; with them
// in, a restored mode would still look changed.
constexpr unsigned kExceptionFlags = 0x3f;   // sticky, set by any arithmetic

float product(float a, float b) {
    // The volatile operands force the multiplication to happen at run time, under the MXCSR mode
    // of that moment. A constant folded by the compiler would ignore the mode.
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

// The empty asm claims to read and write memory through p, so the compiler can't drop the copy or
// the vector whose cost is being measured.
void benchmarkEscape(void* p) { asm volatile("" : : "g"(p) : "memory"); }

// Events sit a quarter step apart, so the last one, i = 63, starts at 15.75, still inside the 16
// steps. Pads 0 to 15 get four events each, with velocities cycling through 0.4, 0.7 and 1.0.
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
    // 34 channels are 17 stereo pairs, the largest output count passed to processBlock below.
    std::vector<std::vector<float>> channels(34, std::vector<float>(512));
    std::vector<float*> outputs;
    for (auto& c : channels) outputs.push_back(c.data());

    // An editor beside it takes the engine lock again and again for short copies, so that blocks
    // also wait for it.
    std::atomic<bool> done{false};
    std::thread editor([&] {
        DrumKit copy;
        while (!done) {
            {
                std::lock_guard<std::mutex> hold(f.engine.lock);
                copy.aggro = f.engine.kit.aggro;
                for (int i = 0; i < 200; ++i) benchmarkEscape(&copy);
            }
            std::this_thread::yield();
        }
    });
    // The probe starts after the buffers and the thread exist, so their allocations stay out of
    // the count.
    RealtimeProbe probe;
    for (int block = 0; block < 400; ++block) {
        if (block % 5 == 0) f.engine.queueHit(block % 64, 0.9f, block % 2 == 0);
        if (block % 7 == 0) f.engine.pushEvent(PadEvent::release(60 + block % 64));
        // Lengths run from 1 to 512 frames, never past the buffers: block 14 gives 518 % 512 + 1 =
        // 7.
        f.engine.processBlock(outputs.data(), block % 2 == 0 ? 17 : 1, 1 + block * 37 % 512);
    }
    const RealtimeCounts counts = probe.counts();
    done = true;
    editor.join();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
}

TEST(Realtime, TheProbeSeesAllocationsAndLocks) {
    std::mutex m;
    RealtimeCounts counts;
    {
        RealtimeProbe probe;
        std::vector<int> grown;
        // An empty vector has no capacity, so this first element costs exactly one allocation. The
        // test is the control for the zeros expected above.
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

TEST(Realtime, DenormalsFlushOnlyInsideTheGuard) {
    const unsigned caller = _mm_getcsr();
    {
        DenormalGuard guard;
        EXPECT_EQ(product(1e-30f, 1e-10f), 0.0f);   // a denormal result
        // The true product, 1e-30, is a normal float, so only denormals-are-zero can make it 0;
        // the line above needs flush-to-zero for its 1e-40.
        EXPECT_EQ(product(1e-40f, 1e10f), 0.0f);    // a denormal input
    }
    EXPECT_EQ(_mm_getcsr(), caller);
    EXPECT_GT(product(1e-30f, 1e-10f), 0.0f);
}

TEST(Realtime, ProcessBlockRestoresTheCallersFloatingPointMode) {
    EngineFixture f;
    const unsigned caller = _mm_getcsr();
    std::atomic<bool> held{false}, done{false};
    // Both modes are tried because a block that merely left flushing on, or off, would pass with
    // one of them.
    for (unsigned mode : {caller & ~kFlushModes, caller | kFlushModes}) {
        _mm_setcsr(mode);
        f.process(64);
        const unsigned afterBlock = _mm_getcsr();
        held = done = false;
        std::thread ui([&] {
            std::lock_guard<std::mutex> hold(f.engine.lock);
            held = true;
            while (!done) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        f.process(64);   // the busy path returns early
        const unsigned afterBusy = _mm_getcsr();
        done = true;
        ui.join();
        // The caller's mode comes back before the checks, so a failed expectation doesn't leave
        // the thread in the test's mode.
        _mm_setcsr(caller);
        EXPECT_EQ(afterBlock & ~kExceptionFlags, mode & ~kExceptionFlags);
        EXPECT_EQ(afterBusy & ~kExceptionFlags, mode & ~kExceptionFlags);
    }
}

}  // namespace
