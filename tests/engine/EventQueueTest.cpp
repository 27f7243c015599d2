// The lock-free event queue: intake order, overruns, concurrent writers, the busy lock, held hits
// and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/PadEvent.h"
#include "tests/engine/EngineFixture.h"

namespace {

// A hit has bit 31 set, its held flag in bit 30, the pad from bit 16 up and a 16-bit velocity in
// the low half: pad 5 held at full velocity is 0x80000000 + 0x40000000 + 0x00050000 + 0xFFFF. A
// release has bit 30 without bit 31 and carries a note, not a pad.
TEST(PadEventWords, Layout) {
    EXPECT_EQ(PadEvent::hit(5, 65535, true), 0xC005FFFFu);
    EXPECT_EQ(PadEvent::hit(63, 0, false), 0x803F0000u);
    EXPECT_EQ(PadEvent::release(60), 0x4000003Cu);
}

// No block runs here, so the ring can be inspected as queueHit left it. Pads 64 and -1 must not
// take a slot, which is why the four accepted hits land in slots 0 to 3.
TEST(EventQueue, QueueHitBoundsPadAndVelocity) {
    DrumEngine engine;
    engine.queueHit(64, 1.0f, false);
    engine.queueHit(-1, 1.0f, false);
    EXPECT_EQ(engine.writeIndex.load(), 0);
    engine.queueHit(1, 1.5f, false);
    engine.queueHit(2, -1.0f, true);
    // NaN velocity becomes 0, yet the hit itself is still queued.
    engine.queueHit(3, NAN, false);
    engine.queueHit(4, 0.5f, false);
    EXPECT_EQ(engine.eventRing[0].load(), PadEvent::hit(1, 65535, false));
    EXPECT_EQ(engine.eventRing[1].load(), PadEvent::hit(2, 0, true));
    EXPECT_EQ(engine.eventRing[2].load(), PadEvent::hit(3, 0, false));
    EXPECT_EQ(engine.eventRing[3].load(), PadEvent::hit(4, 32768, false));   // 32767.5 rounds up
}

// With every voice busy at full peak the newest voice is the one stolen, so voices 0..30 keep
// the first 31 hits of a block in trigger order and voice 31 the last one.
std::vector<int> padsInVoiceOrder(const DrumEngine& engine) {
    std::vector<int> pads;
    for (const DrumVoice& voice : engine.voices) pads.push_back(voice.pad);
    return pads;
}

// The serial counts voices started, not voices still sounding, so it reaches 64 although only 32
// voices exist. Hits on pads 31 to 63 all pass through voice 31, each replacing the one before,
// which leaves pad 63 there.
TEST(EventQueue, SixtyFourHitsTriggerInQueueOrder) {
    EngineFixture f;
    for (int i = 0; i < 64; ++i) f.engine.queueHit(i, 1.0f, false);
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, 64u);
    const std::vector<int> pads = padsInVoiceOrder(f.engine);
    for (int v = 0; v < 31; ++v) EXPECT_EQ(pads[v], v);
    EXPECT_EQ(pads[31], 63);
}

TEST(EventQueue, OverrunLosesTheOldestAndKeepsReading) {
    EngineFixture f;
    // The index wraps with i % 64, so the 65th hit is for pad 0 again. Finding pad 0 in voice 31,
    // and not in voice 0, shows that the old first hit is gone and the new one was read last.
    for (int i = 0; i < 65; ++i) f.engine.queueHit(i % 64, 1.0f, false);   // hit 65 replaces hit 1
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, 64u);
    const std::vector<int> pads = padsInVoiceOrder(f.engine);
    for (int v = 0; v < 31; ++v) EXPECT_EQ(pads[v], v + 1);   // hits 2..32 first, oldest first
    EXPECT_EQ(pads[31], 0);                                   // the 65th last

    // Long after the overrun, later hits are still heard at once.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) f.engine.queueHit(5, 1.0f, false);
        // The serial moves only while a block runs, so it can be sampled after queueing and before
        // process.
        const uint64_t before = f.engine.voiceSerial;
        f.process(64);
        EXPECT_EQ(f.engine.voiceSerial, before + 10);
    }
    // A backlog of more than three rings must still yield exactly the newest 64. The single hit
    // that follows must add exactly 1: a read index left short of the write index would replay old
    // slots, and one set past it would miss the new hit.
    for (int i = 0; i < 200; ++i) f.engine.queueHit(7, 1.0f, false);
    uint64_t before = f.engine.voiceSerial;
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, before + 64);
    f.engine.queueHit(8, 1.0f, false);
    before = f.engine.voiceSerial;
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, before + 1);
}

TEST(EventQueue, BusyLockGivesASilentBlockAndLosesNothing) {
    EngineFixture f;
    f.engine.queueHit(3, 1.0f, false);
    const double hostPosition = f.engine.hostPosition;
    std::mutex gate;
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    // The lock is held by a second thread because trying to take a std::mutex the calling thread
    // already owns is undefined behaviour.
    std::thread ui([&] {
        std::lock_guard<std::mutex> hold(f.engine.lock);
        held = true;
        while (!done) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    // This call has to return while the lock is still held. `done` is set only afterwards, so a
    // block that waited for the lock would hang the test.
    f.process(128);
    done = true;
    ui.join();
    for (const auto& channel : f.buffers) {
        for (float s : channel) EXPECT_EQ(s, 0.0f);
    }
    EXPECT_EQ(f.engine.voiceSerial, 0u);
    // The word is still in its slot, so the skipped block did not consume the hit; the next block,
    // run once the lock is free, starts it.
    EXPECT_NE(f.engine.eventRing[0].load(), 0u);
    EXPECT_EQ(f.engine.hostPosition, hostPosition);
    EXPECT_EQ(f.engine.playPosition.load(), -1.0f);
    f.process(128);
    EXPECT_EQ(f.engine.voiceSerial, 1u);
    EXPECT_EQ(f.engine.voices[0].pad, 3);
}

// Eight writers with eight hits each make 64 events, exactly one full ring. Nothing can be
// overwritten even if no block runs until all writers are finished, so the expected total does not
// depend on thread timing.
TEST(EventQueue, ManyWritersWhileTheAudioThreadRuns) {
    EngineFixture f;
    constexpr int kWriters = 8;
    constexpr int kHitsEach = 8;   // never more than the ring holds between two blocks
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        float left[32], right[32];
        float* outputs[2] = {left, right};
        while (!stop) f.engine.processBlock(outputs, 1, 32);
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // `w` is captured by value because the loop changes it while the thread may still be
        // reading.
        writers.emplace_back([&, w] {
            // The pads w * 8 + i cover 0 to 63 once each (writer 3, hit 5 is pad 29), so queueHit
            // refuses none of them.
            for (int i = 0; i < kHitsEach; ++i) f.engine.queueHit(w * kHitsEach + i, 0.8f, i % 2 == 0);
        });
    }
    for (std::thread& t : writers) t.join();
    // Let the audio thread drain what is left, then stop it. The serial is audio-thread state:
    // read it under the engine lock, as UI code would.
    const auto started = [&] {
        std::lock_guard<std::mutex> hold(f.engine.lock);
        return f.engine.voiceSerial;
    };
    // The wait is bounded at 2000 sleeps of at least 1 ms, so a lost hit ends in a failed
    // expectation and not in an endless loop.
    for (int spin = 0; spin < 2000 && started() < kWriters * kHitsEach; ++spin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    // After the join this thread is the only one running blocks, and this last one picks up
    // anything the wait left behind.
    f.process(32);
    EXPECT_EQ(f.engine.voiceSerial, static_cast<uint64_t>(kWriters * kHitsEach));
    EXPECT_EQ(f.engine.readIndex, kWriters * kHitsEach);
}

TEST(HostParameters, UnlockedStoresRaceCleanlyWithTheAudioThread) {
    EngineFixture f;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        float left[64], right[64];
        float* outputs[2] = {left, right};
        for (int block = 0; !stop; ++block) {
            // Cycling through the 64 pads makes the audio thread read parameters all over the kit
            // while the other thread stores them.
            f.engine.queueHit(block % 64, 0.9f, false);
            f.engine.processBlock(outputs, 1, 64);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // The normalized values run from 0.00 to 1.00 in steps of 0.01, both ends included. The
        // two cycles differ in length, so an id gets a different value on each pass: id 0 gets 0,
        // then 0.99, then 0.97.
        f.engine.setHostParameter(i % kHostParamCount, static_cast<float>(i % 101) / 100.0f);
    }
    stop = true;
    audio.join();
    for (int id = 0; id < kHostParamCount; ++id) {
        const float v = *f.engine.getHostParamPtr(id);
        EXPECT_GE(v, hostParamInfo(id)->min);
        EXPECT_LE(v, hostParamInfo(id)->max);
    }
}

TEST(EventQueue, HeldHitMarksOnlyTheVoicesItStarted) {
    EngineFixture f;
    // With a second layer on, each hit on pad 0 starts two voices: serials 1 and 2 for the plain
    // hit, 3 and 4 for the held one. Hence the `serial > 2` test below.
    f.engine.kit.pads[0].layers[1].values[LayerRow::On] = 1.0f;
    f.engine.queueHit(0, 1.0f, false);
    f.process(32);
    f.engine.queueHit(0, 1.0f, true);
    f.process(32);
    ASSERT_EQ(f.activeVoices(), 4);
    int held = 0;
    for (const DrumVoice& voice : f.engine.voices) {
        if (!voice.active) continue;
        EXPECT_EQ(voice.held, voice.serial > 2) << voice.serial;
        held += voice.held ? 1 : 0;
    }
    EXPECT_EQ(held, 2);
}

TEST(EventQueue, ReleaseEndsHeldVoicesOfItsNote) {
    EngineFixture f;
    f.engine.kit.pads[1].layers[0].values[LayerRow::Attack] = 0.5f;   // long attack: only loses held
    f.engine.queueHit(0, 1.0f, true);
    f.engine.queueHit(1, 1.0f, true);
    f.engine.queueHit(2, 1.0f, false);
    // The voices must exist before a release can find them, and hits in this order occupy voices
    // 0, 1 and 2. Note 99 belongs to none of the three pads, so it must change nothing.
    f.process(16);
    f.engine.pushEvent(PadEvent::release(99));
    f.process(16);
    for (const DrumVoice& voice : f.engine.voices) EXPECT_EQ(voice.releaseFactor, 1.0f);

    f.engine.pushEvent(PadEvent::release(60));
    f.engine.pushEvent(PadEvent::release(61));
    f.engine.pushEvent(PadEvent::release(62));
    f.process(16);
    const DrumVoice& pad0 = f.engine.voices[0];
    const DrumVoice& pad1 = f.engine.voices[1];
    const DrumVoice& pad2 = f.engine.voices[2];
    EXPECT_FALSE(pad0.held);
    const float longest = std::max(pad0.values[LayerRow::Decay], pad0.values[LayerRow::NoiseDecay]);
    // The fade takes a quarter of the longest decay plus 0.15 s. A decay of 0.4 gives 0.25 s, or
    // 12,000 frames, and a per-frame factor of exp(-6.9 / 12000), about 0.999425. Over the whole
    // fade that multiplies to e^-6.9, roughly a thousandth of the level.
    const float seconds = std::clamp(longest * 0.25f + 0.15f, 0.15f, 1.5f);
    // Neighbouring floats just below 1 lie about 6e-8 apart, so this tolerance in effect demands
    // the identical float.
    EXPECT_NEAR(pad0.releaseFactor, std::exp(-6.9f / (48000.0f * seconds)), 1e-9f);
    EXPECT_LT(pad0.releaseFactor, 1.0f);
    EXPECT_FALSE(pad1.held);
    EXPECT_EQ(pad1.releaseFactor, 1.0f);
    EXPECT_EQ(pad2.releaseFactor, 1.0f);   // never held
}

TEST(EventQueue, ZeroFramesDrainsEventsAndKeepsTheHostPosition) {
    EngineFixture f;
    f.engine.queueHit(9, 1.0f, false);
    f.engine.hostPosition = 3.0;
    f.process(0);
    EXPECT_EQ(f.engine.voiceSerial, 1u);
    EXPECT_EQ(f.engine.hostPosition, 3.0);
}

TEST(EventQueue, RawHitsForPadsBeyondTheKitAreSkipped) {
    EngineFixture f;
    // pushEvent takes a ready-made word and so bypasses the pad check in queueHit; the reading
    // side has to check again. 0x3fff fills all 14 pad bits. The valid hit comes last to show that
    // skipped words do not stop the drain.
    f.engine.pushEvent(PadEvent::hit(64, 65535, true));
    f.engine.pushEvent(PadEvent::hit(0x3fff, 65535, false));
    f.engine.pushEvent(PadEvent::hit(5, 65535, false));
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, 1u);
    EXPECT_EQ(f.engine.voices[0].pad, 5);
}

TEST(EventQueue, BadCallsDoNothing) {
    EngineFixture f;
    // This waiting hit is the witness: if one of the calls below ran a block, it would start a
    // voice and raise the serial.
    f.engine.queueHit(1, 1.0f, false);
    f.engine.processBlock(nullptr, 1, 64);
    float left[4];
    float* partial[2] = {left, nullptr};
    f.engine.processBlock(partial, 1, 4);
    f.engine.processBlock(partial, 0, 4);
    f.engine.processBlock(partial, -3, 4);
    EXPECT_EQ(f.engine.voiceSerial, 0u);
}

}  // namespace
