// Grooves in the engine: loading under the lock, the pads that have sound, sample-exact timing
// of a built groove, and an audio path that never rebuilds or allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "grooves/GrooveBuilder.h"
#include "tests/engine/EngineFixture.h"
#include "tests/grooves/GrooveCompare.h"
#include "tests/support/RealtimeProbe.h"

namespace {

constexpr int kHouseMain = 0;

void load(DrumEngine& engine, int id) {
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.loadGroove(id);
}

TEST(GrooveLoad, BuildsWithTheEngineSettingsAndResynchronises) {
    EngineFixture f;
    f.engine.speed = GrooveSpeed::Half;
    f.engine.swing = 0.3f;
    f.engine.feel = 0.0f;
    f.engine.wasRunning = true;
    load(f.engine, kHouseMain);
    EXPECT_FALSE(f.engine.wasRunning);
    GrooveState expected;
    buildGroove(kHouseMain, expected, GrooveSpeed::Half, 0.3f, 0.0f, nullptr, 0);
    EXPECT_TRUE(sameGroove(f.engine.groove, expected));
    EXPECT_EQ(f.engine.groove.steps, 64);

    load(f.engine, -1);
    EXPECT_STREQ(f.engine.groove.name, "No groove");
    EXPECT_EQ(f.engine.groove.count, 0);
    EXPECT_EQ(f.engine.groove.id, -1);
}

TEST(GrooveLoad, FlairSeesOnlyPadsThatHaveSound) {
    EngineFixture f;
    for (DrumPad& pad : f.engine.kit.pads) {
        pad.name[0] = '\0';
        for (DrumLayer& layer : pad.layers) layer.values[LayerRow::On] = 0.0f;
    }
    f.engine.kit.pads[0].layers[2].values[LayerRow::On] = 1.0f;   // kick: a layer on
    f.engine.flair.on = 1;
    load(f.engine, kHouseMain);
    ASSERT_EQ(f.engine.groove.steps, 128);
    auto padsAt = [&](int step) {
        std::vector<int> pads;
        for (int i = 0; i < f.engine.groove.count; ++i) {
            if (f.engine.groove.events[i].step == step) pads.push_back(f.engine.groove.events[i].pad);
        }
        return pads;
    };
    std::vector<int> landing = padsAt(64);
    EXPECT_EQ(std::count(landing.begin(), landing.end(), 13), 0);   // the crash has no sound

    std::strcpy(f.engine.kit.pads[13].name, "Crash");                // a name alone gives sound
    load(f.engine, kHouseMain);
    landing = padsAt(64);
    EXPECT_EQ(std::count(landing.begin(), landing.end(), 13), 1);
    EXPECT_EQ(std::count(landing.begin(), landing.end(), 0), 1);
}

struct Fired {
    long frame;
    int pad;
    bool operator==(const Fired&) const = default;
};

// Frames at which pads were triggered, processing one frame per block; several pads of one
// frame in ascending order. (Voices can be stolen within the frame, the pad-hit bits cannot.)
std::vector<Fired> fireFrames(EngineFixture& f, long frames) {
    std::vector<Fired> fired;
    for (long at = 0; at < frames; ++at) {
        f.process(1);
        for (int word = 0; word < 2; ++word) {
            const uint32_t bits = f.engine.padHitBits[word].exchange(0);
            for (int b = 0; b < 32; ++b) {
                if (bits >> b & 1u) fired.push_back({at, 32 * word + b});
            }
        }
    }
    return fired;
}

TEST(GrooveTiming, EachEventFiresAtTheSampleOfItsTimeAcrossTheLoop) {
    EngineFixture f(48000.0);
    load(f.engine, kHouseMain);   // humanised: times off the grid
    const GrooveState& g = f.engine.groove;
    ASSERT_EQ(g.count, 76);
    f.engine.tempo = 120.0;
    f.engine.followHost = false;
    f.engine.playing = true;

    // 120 bpm at 48 kHz: 6,000 samples per step; an event is due at the first frame whose
    // position is no more than half a sample before it.
    const double samplesPerStep = 48000.0 * 15.0 / 120.0;
    const long loopFrames = static_cast<long>(g.steps * samplesPerStep);
    const long total = loopFrames + loopFrames / 2;
    std::vector<Fired> expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < g.count; ++i) {
            const double at = (g.events[i].time + pass * g.steps) * samplesPerStep;
            const long frame = static_cast<long>(std::ceil(at - 0.5));
            if (frame < total) expected.push_back({frame, g.events[i].pad});
        }
    }
    std::sort(expected.begin(), expected.end(), [](const Fired& a, const Fired& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.pad < b.pad;
    });
    const uint64_t serialBefore = f.engine.voiceSerial;
    const std::vector<Fired> fired = fireFrames(f, total);
    EXPECT_EQ(f.engine.voiceSerial - serialBefore, expected.size());   // one voice per event
    ASSERT_EQ(fired.size(), expected.size());
    int offGrid = 0;
    for (size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].frame, expected[i].frame) << "event " << i;
        EXPECT_EQ(fired[i].pad, expected[i].pad) << "event " << i;
        offGrid += fired[i].frame % 6000 != 0 ? 1 : 0;
    }
    EXPECT_GT(offGrid, 0);
}

TEST(GrooveRealtime, PlayingAFlairPartNeverRebuildsOrAllocates) {
    EngineFixture f(48000.0);
    f.engine.flair.on = 1;
    long buildAllocations = 0;
    {
        std::lock_guard<std::mutex> hold(f.engine.lock);
        RealtimeProbe probe;
        f.engine.loadGroove(kHouseMain);
        buildAllocations = probe.counts().allocations;
    }
    EXPECT_GT(buildAllocations, 0);   // Flair's working lists: the probe would see a rebuild
    const GrooveState loaded = f.engine.groove;
    f.engine.followHost = false;
    f.engine.playing = true;
    std::vector<std::vector<float>> channels(2, std::vector<float>(512));
    float* outputs[2] = {channels[0].data(), channels[1].data()};
    const uint64_t before = f.engine.voiceSerial;
    RealtimeProbe probe;
    for (int block = 0; block < 600; ++block) f.engine.processBlock(outputs, 1, 1 + block * 37 % 512);
    const RealtimeCounts counts = probe.counts();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
    EXPECT_GT(f.engine.voiceSerial, before);
    EXPECT_TRUE(sameGroove(f.engine.groove, loaded));
}

}  // namespace
