// Grooves in the engine: loading under the lock, the pads that have sound, sample-exact timing
// of a built groove, open hats that ring through the hats written with them, and an audio path
// that never rebuilds or allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/BuiltinPadLayouts.h"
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

// One pass of a built-in kit's groove as the engine plays it, with every open hat of a choke
// group on output pair 1; with `partnersMuted` the other pads of its group never sound.
struct OpenHatPass {
    GrooveState groove;
    std::vector<int> openPads;
    std::vector<float> openHatOutput;   // left channel of pair 1
    double samplesPerStep = 0.0;
    int latency = 0;                    // the aux pairs are delayed like the limited main pair
};

constexpr double kRenderRate = 48000.0;

OpenHatPass playOpenHats(int genre, int id, float feel, bool partnersMuted) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRenderRate);
    engine->applyKit(buildBuiltinKit(genre));
    OpenHatPass pass;
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        DrumPad* pads = engine->kit.pads;
        for (int p = 0; p < kBuiltinLayoutPads; ++p) {
            if (std::string(kBuiltinPadLayouts[genre][p].category) != "ohat" || pads[p].values[PadRow::Choke] == 0.0f) continue;
            pass.openPads.push_back(p);
            pads[p].values[PadRow::Output] = 1.0f;
            for (int q = 0; q < kPadCount && partnersMuted; ++q) {
                const bool partner = pads[q].values[PadRow::Choke] == pads[p].values[PadRow::Choke];
                if (partner && std::string(kBuiltinPadLayouts[genre][q % kBuiltinLayoutPads].category) != "ohat") {
                    pads[q].values[PadRow::Mute] = 1.0f;
                }
            }
        }
        engine->feel = feel;
        engine->loadGroove(id);
        pass.groove = engine->groove;
        engine->tempo = engine->groove.tempo;
    }
    engine->followHost = false;
    engine->playing = true;
    pass.samplesPerStep = kRenderRate * 15.0 / engine->tempo;
    pass.latency = engine->limiter.lookahead - 1;
    const long frames = static_cast<long>(pass.groove.steps * pass.samplesPerStep) + 4800;
    constexpr int kBlock = 64;
    std::vector<std::vector<float>> channels(4, std::vector<float>(kBlock));
    float* outputs[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
    for (long done = 0; done < frames; done += kBlock) {
        engine->processBlock(outputs, 2, kBlock);
        pass.openHatOutput.insert(pass.openHatOutput.end(), channels[2].begin(), channels[2].end());
    }
    return pass;
}

double rmsOf(const std::vector<float>& x, long from, long to) {
    double sum = 0.0;
    for (long i = from; i < to; ++i) sum += static_cast<double>(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
    return std::sqrt(sum / static_cast<double>(std::max(1L, to - from)));
}

// Every open hat rings for its first 40 ms as loud as it does with its closed partners silent,
// whichever of the hits written on its step humanising moves first.
TEST(GrooveChokes, OpenHatsRingThroughTheHatsWrittenOnTheirStep) {
    struct Case {
        int genre, id;
        float feel;
    };
    const Case cases[] = {
        {0, 0, 99.0f},     // House Main: a closed-hat ghost under each open hat
        {0, 0, 1.6f},      // the same, humanised as far as it goes
        {1, 16, 99.0f},    // Techno Main
        {2, 32, 99.0f},    // Trance Main
        {3, 48, 99.0f},    // DnB Two Step
        {5, 80, 99.0f},    // Hip-Hop Boom Bap
        {7, 112, 99.0f},   // Synthwave Main
        {9, 144, 99.0f},   // Breakbeat Main
        {20, 322, 99.0f},  // GM Funk
    };
    for (const Case& c : cases) {
        const OpenHatPass played = playOpenHats(c.genre, c.id, c.feel, false);
        const OpenHatPass alone = playOpenHats(c.genre, c.id, c.feel, true);
        SCOPED_TRACE(std::string(played.groove.name) + " feel " + std::to_string(c.feel));
        int openHits = 0, cut = 0;
        for (int i = 0; i < played.groove.count; ++i) {
            const GrooveEvent& e = played.groove.events[i];
            if (std::find(played.openPads.begin(), played.openPads.end(), e.pad) == played.openPads.end()) continue;
            const long onset = static_cast<long>(e.time * played.samplesPerStep) + played.latency;
            const long from = onset + static_cast<long>(0.005 * kRenderRate), to = onset + static_cast<long>(0.04 * kRenderRate);
            ++openHits;
            const double ringing = rmsOf(played.openHatOutput, from, to), reference = rmsOf(alone.openHatOutput, from, to);
            ASSERT_GT(reference, 1e-4) << "open hat at " << e.time;
            if (ringing < 0.5 * reference) ++cut;
        }
        EXPECT_GT(openHits, 0);
        EXPECT_EQ(cut, 0) << "of " << openHits << " open hats";
    }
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
