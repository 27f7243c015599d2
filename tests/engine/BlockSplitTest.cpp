// One note sequence renders the same samples however a host splits it into blocks, and again
// after a reset or a state load: what an offline bounce, a freeze and a null test rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/PadEvent.h"
#include "grooves/GrooveTable.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPairs = 3;
constexpr int kBlockSizes[] = {1, 7, 64, 512, 4096};

struct TimedEvent {
    int frame;
    uint32_t word;
};

struct Sequence {
    const char* name;
    std::vector<TimedEvent> events;   // in frame order
    int frames;
    bool groove;                      // the House kit's first groove plays along
    float aggro = 0.5f;
};

uint32_t hitWord(int pad, float velocity, bool held) {
    return PadEvent::hit(pad, static_cast<uint32_t>(std::lround(velocity * 65535.0f)), held);
}

// Forty kicks 300 frames apart: from the 33rd on, every hit steals a voice.
Sequence kicks() {
    Sequence s{"kicks", {}, 40 * 300 + kRate, false};
    for (int k = 0; k < 40; ++k) s.events.push_back({300 * k, hitWord(0, 1.0f, false)});
    return s;
}

// 65 hits within half a second on the first 16 pads at random frames and velocities (the crash, ride and
// open hat ring on, so voices are stolen), half of them held and released
// a little later by their note.
Sequence randomNotes() {
    Sequence s{"random notes", {}, 3 * kRate, false};
    uint32_t x = 20240611u;
    auto next = [&x](uint32_t range) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % range;
    };
    for (int k = 0; k < 65; ++k) {
        const int frame = static_cast<int>(next(kRate / 2));
        const int pad = static_cast<int>(next(16));
        const float velocity = 0.3f + 0.7f * static_cast<float>(next(1000)) / 1000.0f;
        const bool held = next(2) == 0;
        s.events.push_back({frame, hitWord(pad, velocity, held)});
        if (held) s.events.push_back({frame + 50 + static_cast<int>(next(4000)), PadEvent::release(60 + pad)});
    }
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    return s;
}

// Groove hits with their gates, split into sub-blocks at each of them; AGGRO below half brings
// in the master tone stage and its make-up gain.
Sequence groove() { return {"groove", {}, 4 * kRate, true, 0.35f}; }

// The House kit in "Big", so every pad feeds the reverb and the delay, two pads on outputs of
// their own, the sequence's AGGRO; its groove, when it has one.
void setUp(DrumEngine& engine, const Sequence& s) {
    engine.prepare(kRate);
    engine.applyKit(buildBuiltinKit(0));
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.kit.selectFxState(3, true);
    engine.kit.aggro = s.aggro;
    engine.kit.pads[3].values[PadRow::Output] = 1.0f;
    engine.kit.pads[6].values[PadRow::Output] = 2.0f;
    if (s.groove) engine.loadGroove(grooveTable()[firstGrooveOfGenre(0)].id);
}

// Before every render: a loaded state has stopped the groove.
void startGroove(DrumEngine& engine, const Sequence& s) {
    engine.followHost = false;
    engine.playing = s.groove;
    if (s.groove) engine.tempo = engine.groove.tempo;
}

// Renders the sequence in blocks of at most `block` frames, each event pushed at its own
// frame as a sample-accurate host does. Interleaved, every pair.
std::vector<float> render(DrumEngine& engine, const Sequence& s, int block) {
    std::vector<std::vector<float>> channels(2 * kPairs, std::vector<float>(block));
    std::vector<float*> outputs;
    for (auto& c : channels) outputs.push_back(c.data());
    std::vector<float> result;
    result.reserve(static_cast<std::size_t>(s.frames) * 2 * kPairs);
    std::size_t e = 0;
    for (int frame = 0; frame < s.frames;) {
        while (e < s.events.size() && s.events[e].frame <= frame) engine.pushEvent(s.events[e++].word);
        int n = std::min(block, s.frames - frame);
        if (e < s.events.size()) n = std::min(n, s.events[e].frame - frame);
        engine.processBlock(outputs.data(), kPairs, n);
        for (int i = 0; i < n; ++i) {
            for (const auto& c : channels) result.push_back(c[i]);
        }
        frame += n;
    }
    return result;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return INFINITY;
    float d = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

float peakOf(const std::vector<float>& a) {
    float p = 0.0f;
    for (float x : a) p = std::max(p, std::fabs(x));
    return p;
}

TEST(BlockSplit, AnySplitOfASequenceRendersTheSameSamples) {
    for (const Sequence& s : {kicks(), randomNotes(), groove()}) {
        std::vector<float> reference;
        for (int block : kBlockSizes) {
            SCOPED_TRACE(std::string(s.name) + " in blocks of " + std::to_string(block));
            auto engine = std::make_unique<DrumEngine>();
            setUp(*engine, s);
            startGroove(*engine, s);
            const std::vector<float> out = render(*engine, s, block);
            if (reference.empty()) {
                reference = out;
                ASSERT_GT(peakOf(out), 0.1f);
                continue;
            }
            EXPECT_EQ(largestDifference(out, reference), 0.0f);
        }
    }
}

TEST(BlockSplit, AResetOrAStateLoadReplaysTheSameSamples) {
    for (const Sequence& s : {kicks(), randomNotes(), groove()}) {
        SCOPED_TRACE(s.name);
        auto first = std::make_unique<DrumEngine>();
        setUp(*first, s);
        startGroove(*first, s);
        const std::vector<float> played = render(*first, s, 64);
        const std::vector<uint8_t> state = first->saveState();

        {   // a host's deactivation
            std::lock_guard<std::mutex> hold(first->lock);
            first->reset();
        }
        startGroove(*first, s);
        const float afterReset = largestDifference(render(*first, s, 512), played);
        EXPECT_EQ(afterReset, 0.0f) << "after a reset";

        // A new processing set-up of the same engine, then the state it saved.
        first->prepare(kRate);
        ASSERT_TRUE(first->loadState(state.data(), state.size()));
        startGroove(*first, s);
        const float afterLoad = largestDifference(render(*first, s, 7), played);
        EXPECT_EQ(afterLoad, 0.0f) << "after a state load";

        // The state copied into a second instance.
        auto second = std::make_unique<DrumEngine>();
        second->prepare(kRate);
        ASSERT_TRUE(second->loadState(state.data(), state.size()));
        startGroove(*second, s);
        const float copied = largestDifference(render(*second, s, 4096), played);
        EXPECT_EQ(copied, 0.0f) << "in a second instance";
    }
}

// A state loaded into an engine that has played and fallen silent, without a reset, plays its
// notes as a fresh engine does: every hit's variation and the Cymbal's jitter start again. In
// "Dry" no bus keeps a trace of what came before, nor does the limiter when it is off (after a
// reduction its release can stop a hair, about 1e-4, below unity).
TEST(BlockSplit, AStateLoadRestartsTheVariationOfARunningEngine) {
    for (const Sequence& s : {kicks(), randomNotes()}) {
        SCOPED_TRACE(s.name);
        auto played = std::make_unique<DrumEngine>();
        setUp(*played, s);
        played->kit.selectFxState(0, true);
        played->kit.master[MasterRow::Limiter] = 0.0f;
        render(*played, s, 64);
        const Sequence silence{"silence", {}, 8 * kRate, false};
        render(*played, silence, 512);
        ASSERT_TRUE(played->idle);
        const std::vector<uint8_t> state = played->saveState();

        auto fresh = std::make_unique<DrumEngine>();
        fresh->prepare(kRate);
        ASSERT_TRUE(fresh->loadState(state.data(), state.size()));
        const std::vector<float> reference = render(*fresh, s, 64);
        ASSERT_TRUE(played->loadState(state.data(), state.size()));
        EXPECT_EQ(largestDifference(render(*played, s, 64), reference), 0.0f);
    }
}

}  // namespace
