// The groove clock: free-running timing, loop wrap, host sync with bend and jump.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/EngineFixture.h"

namespace {

// Each time becomes one event at full velocity, two steps long, on the pad of its place in the
// list: {0, 4, 8} plays pads 0, 1 and 2. The times are stored in the order given, unsorted.
GrooveState grooveOf(int steps, std::initializer_list<float> times) {
    GrooveState g;
    g.id = 1;
    g.steps = steps;
    for (float t : times) {
        GrooveEvent& e = g.events[g.count++];
        e.time = t;
        e.pad = static_cast<uint8_t>(g.count - 1);
        e.step = static_cast<uint8_t>(t);
        e.velocity = 1.0f;
        e.length = 2.0f;
    }
    return g;
}

// Frames (from the start of the run) at which each voice serial was started, in blocks of `block`.
std::vector<long> triggerFrames(EngineFixture& f, long totalFrames, int block) {
    // A rise of voiceSerial across a block marks the hits started in it, so a hit is known only to
    // its block's first frame; blocks of one frame give the exact one. Two hits in one block list
    // that frame twice.
    std::vector<long> frames;
    for (long at = 0; at < totalFrames; at += block) {
        const uint64_t before = f.engine.voiceSerial;
        f.process(block);
        for (uint64_t s = before; s < f.engine.voiceSerial; ++s) frames.push_back(at);
    }
    return frames;
}

TEST(GrooveClock, EventAtStepFourFiresAtFrame24000) {
    for (int block : {1, 100, 512}) {
        EngineFixture f(48000.0);
        f.engine.groove = grooveOf(16, {4.0f});
        f.engine.tempo = 120.0;
        f.engine.followHost = false;
        f.engine.playing = true;
        const std::vector<long> frames = triggerFrames(f, 24000 + 2 * 512, block);
        ASSERT_EQ(frames.size(), 1u) << block;
        // At 120 bpm a step lasts 6,000 frames, so step 4 falls on 24,000. The division rounds
        // that down to the start of its block: 24,000 for blocks of 1 and 100, but 46 * 512 =
        // 23,552 for 512.
        EXPECT_EQ(frames[0], 24000 / block * block) << block;
    }
}

TEST(GrooveClock, LoopsWithTheGrooveLength) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f, 8.0f});
    f.engine.followHost = false;
    f.engine.playing = true;
    // 16 steps at 120 bpm = 2 s = 96,000 frames per pass.
    const std::vector<long> frames = triggerFrames(f, 2 * 96000 + 10, 1);
    // The run covers frames 0 to 192,009: two hits in each of two full passes, then the first hit
    // of the third, of which ten frames are played.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[1], 48000);
    EXPECT_EQ(frames[2], 96000);
    EXPECT_EQ(frames[3], 144000);
    EXPECT_EQ(frames[4], 192000);
    EXPECT_LT(f.engine.seqPosition, 16.0);
    EXPECT_NEAR(f.engine.playPosition.load(), 10 * 120.0 / 15 / 48000, 1e-6);
}

TEST(GrooveClock, EventsShorterThanASampleGetAOneSampleGate) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f});
    // At 6,000 frames a step this is 0.000006 of a frame, which would round to no gate at all.
    f.engine.groove.events[0].length = 1e-9f;
    f.engine.followHost = false;
    f.engine.playing = true;
    f.process(1);
    // A gate of one sample: the release begins right after the hit's first sample.
    EXPECT_EQ(f.engine.voices[0].gateSamples, 0);
    EXPECT_LT(f.engine.voices[0].releaseFactor, 1.0f);
}

TEST(GrooveClock, EventsForPadsBeyondTheKitAreSkipped) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f, 0.0f});
    // The event to be skipped comes first and shares its time with the good one, so the skip must
    // move on to the next event rather than end the block's triggers.
    f.engine.groove.events[0].pad = 64;
    f.engine.groove.events[1].pad = 9;
    f.engine.followHost = false;
    f.engine.playing = true;
    f.process(64);
    EXPECT_EQ(f.engine.voiceSerial, 1u);
    EXPECT_EQ(f.engine.voices[0].pad, 9);
}

TEST(GrooveClock, StoppedOrEmptyPublishesNoPosition) {
    EngineFixture f;
    f.engine.playing = true;   // no groove loaded
    f.process(256);
    EXPECT_EQ(f.engine.playPosition.load(), -1.0f);
    EXPECT_EQ(f.engine.voiceSerial, 0u);
    f.engine.groove = grooveOf(16, {1.0f});
    // The event stays in the list, so only the zero length keeps the clock from running.
    f.engine.groove.steps = 0;   // a groove of no length never runs
    f.process(256);
    EXPECT_EQ(f.engine.playPosition.load(), -1.0f);
}

TEST(GrooveClock, FollowsTheHostOnceItPlays) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f, 4.0f, 8.0f, 12.0f});
    f.engine.playing = true;
    f.process(64);   // host stopped: free-running from step 0
    EXPECT_NEAR(f.engine.seqPosition, 64 * 8.0 / 48000, 1e-9);
    f.engine.hostPlaying = true;
    f.engine.hostPosition = 2.5;   // quarter notes: step 10
    f.process(64);
    EXPECT_NEAR(f.engine.seqPosition, 10.0 + 64 * 8.0 / 48000, 1e-9);
    EXPECT_EQ(f.engine.nextEvent, 3);   // events before step 10 skipped
}

TEST(GrooveClock, SmallDriftBendsLargeDriftJumps) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f, 4.0f, 8.0f, 12.0f});
    // Only hostPlaying is set here, not playing: the host's transport alone runs the clock.
    f.engine.hostPlaying = true;
    f.engine.hostPosition = 0.5;   // step 2
    f.process(64);
    const double rate = 8.0 / 48000;
    EXPECT_NEAR(f.engine.seqPosition, 2.0 + 64 * rate, 1e-9);

    // Host 0.1 step ahead: no jump; the rate bends by drift / (0.25 s) for this block.
    const double position = f.engine.seqPosition;
    f.engine.hostPosition = (position + 0.1) / 4.0;
    f.process(64);
    // The bend adds 0.1 / 12,000 step to each frame, about 5 % over the normal rate, so these 64
    // frames close only about half a percent of the drift.
    const double bent = rate + 0.1 / (0.25 * 48000);
    EXPECT_NEAR(f.engine.seqPosition, position + 64 * bent, 1e-9);

    // Host 0.3 step ahead: the clock jumps there.
    f.engine.hostPosition = (f.engine.seqPosition + 0.3) / 4.0;
    // Taken before the block, because processing can rewrite hostPosition, as the non-finite cases
    // in the next test show.
    const double target = f.engine.hostPosition * 4.0;
    f.process(64);
    EXPECT_NEAR(f.engine.seqPosition, target + 64 * rate, 1e-9);
}

TEST(GrooveClock, BadTempoAndHostPositionStayDefined) {
    EngineFixture f(48000.0);
    f.engine.groove = grooveOf(16, {0.0f, 4.0f});
    f.engine.playing = true;
    f.engine.hostPlaying = true;
    // Positions include ones that overflow when turned into steps.
    const double positions[] = {double(NAN), 1e308, -1e308, double(INFINITY), 1e15};
    // One engine goes through all 25 pairs, so a bad value that one pair left in the clock would
    // show in the next. The position 1e15 stays finite as 4e15 steps and must still fold into the
    // groove's 16.
    for (double tempo : {double(NAN), 0.0, -5.0, 1e9, double(INFINITY)}) {
        for (double position : positions) {
            f.engine.tempo = tempo;
            f.engine.hostPosition = position;
            f.process(512);
            EXPECT_TRUE(std::isfinite(f.engine.seqPosition)) << tempo << " " << position;
            EXPECT_TRUE(std::isfinite(f.engine.hostPosition));
            EXPECT_GE(f.engine.playPosition.load(), 0.0f);
            EXPECT_LT(f.engine.playPosition.load(), 16.0f);
        }
    }
}

TEST(GrooveClock, NonFiniteEventTimesCannotHangTheBlock) {
    EngineFixture f(48000.0);
    // Comparisons with NaN are false, so a loop waiting for the event time to pass could spin
    // forever. Returning from process is half of the check; the other half is that a hit still
    // sounds.
    f.engine.groove = grooveOf(16, {NAN, NAN});
    f.engine.followHost = false;
    f.engine.playing = true;
    f.process(256);
    EXPECT_GT(f.engine.voiceSerial, 0u);
}

}  // namespace
