// Levels, pans, sends and the master volume ramp to a new value over 5 ms: automation points
// inside blocks never step the signal within one sample. Where nothing sounded through a gain
// yet, and for a new kit, it starts at its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/HostParams.h"
#include "tests/mixer/MixFixture.h"

namespace {

constexpr int kRate = 48000;

// A kick that rings: a 55 Hz sine falling over two seconds, sent to both buses.
void ringingKick(MixFixture& f) {
    float* layer = f.engine->kit.pads[0].layers[0].values;
    layer[LayerRow::Model] = 0.0f;
    layer[LayerRow::Tune] = 55.0f;
    layer[LayerRow::Decay] = 2.0f;
    layer[LayerRow::Pitch] = 0.0f;
    layer[LayerRow::Noise] = 0.0f;
    layer[LayerRow::Snap] = 0.0f;
    layer[LayerRow::Vary] = 0.0f;
    f.pad(0)[PadRow::Reverb] = 0.3f;
    f.pad(0)[PadRow::Delay] = 0.3f;
    f.engine->kit.master[MasterRow::ReverbLevel] = 1.0f;
    f.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
}

// Renders a second of the kick in 128-frame blocks; with `points`, the parameter alternates
// between a and b at two to four frames inside each block, as a host's automation arrives.
std::vector<float> renderKick(HostParamId id, float a, float b, bool points) {
    MixFixture f(kRate);
    ringingKick(f);
    f.engine->setHostParameter(id, b);
    f.engine->queueHit(0, 1.0f, false);
    std::vector<float> left(128), right(128), out;
    uint32_t x = 7u;
    bool atB = true;
    for (int block = 0; block < kRate / 128; ++block) {
        int done = 0;
        const int count = points ? 2 + static_cast<int>((x >> 16) % 3) : 0;
        for (int k = 0; k <= count; ++k) {
            x = x * 1664525u + 1013904223u;
            const int end = k == count ? 128 : std::min(127, done + 1 + static_cast<int>((x >> 8) % 60));
            float* parts[2] = {left.data() + done, right.data() + done};
            f.engine->processBlock(parts, 1, end - done);
            done = end;
            if (k < count) {
                atB = !atB;
                f.engine->setHostParameter(id, atB ? b : a);
            }
        }
        for (int i = 0; i < 128; ++i) {
            out.push_back(left[i]);
            out.push_back(right[i]);
        }
    }
    return out;
}

// The largest change from one sample to the next on either side, after the first 10 ms.
float largestJump(const std::vector<float>& interleaved) {
    float jump = 0.0f;
    for (std::size_t i = 2 * kRate / 100; i < interleaved.size(); ++i) {
        jump = std::max(jump, std::fabs(interleaved[i] - interleaved[i - 2]));
    }
    return jump;
}

TEST(LevelRamp, AutomationInsideBlocksNeverStepsTheSignal) {
    struct Case {
        const char* name;
        HostParamId id;
        float a, b;   // normalised; b is the louder end
    };
    const Case cases[] = {
        {"master Volume", 0, 0.6f, 1.0f},
        {"master Reverb level", MasterRow::ReverbLevel, 0.0f, 1.0f},
        {"master Delay level", MasterRow::DelayLevel, 0.0f, 1.0f},
        {"Pad A1 Level", padHostParam(0, 0), 0.6f, 1.0f},
        {"Pad A1 Pan", padHostParam(0, 1), 1.0f, 0.0f},
        {"Pad A1 Reverb", padHostParam(0, 5), 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float own = largestJump(renderKick(c.id, c.a, c.b, false));
        const float automated = largestJump(renderKick(c.id, c.a, c.b, true));
        ASSERT_GT(own, 0.0f);
        // A 5 ms line adds at most the step over 240 samples to the signal's own movement.
        EXPECT_LT(automated, 2.0f * own);
    }
}

TEST(LevelRamp, ASteppedValueArrivesAfterFiveMilliseconds) {
    MixFixture stepped(kRate), steady(kRate);
    for (MixFixture* f : {&stepped, &steady}) {
        ringingKick(*f);
        f->engine->setHostParameter(0, 0.9f);
    }
    steady.engine->setHostParameter(0, 0.7f);
    const Render before = stepped.render(4800, 1, {0});
    steady.render(4800, 1, {0});
    stepped.engine->setHostParameter(0, 0.7f);
    const Render after = stepped.render(4800);
    const Render reference = steady.render(4800);
    // On its way for 239 samples, from the 240th on exactly the new value's signal (both behind
    // the limiter's look-ahead).
    const int arrived = 239 + stepped.latency();
    EXPECT_NE(after.left()[arrived - 1], reference.left()[arrived - 1]);
    for (int i = arrived; i < 4800; ++i) ASSERT_EQ(after.left()[i], reference.left()[i]) << i;
    EXPECT_GT(std::fabs(before.left()[4799]), 0.01f);
}

// A level changed while nothing sounds through it, a pad's while the pad is silent or the
// master's while the engine idles, holds from the next hit's first sample.
TEST(LevelRamp, WhereNothingSoundedTheNextHitStartsAtItsValue) {
    struct Case {
        const char* name;
        HostParamId id;
        float value;
    };
    const Case cases[] = {
        {"Pad A1 Level", padHostParam(0, 0), 0.4f},
        {"Pad A1 Pan", padHostParam(0, 1), 0.1f},
        {"master Volume", 0, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixFixture played(kRate), fresh(kRate);
        for (MixFixture* f : {&played, &fresh}) {
            float* layer = f->engine->kit.pads[0].layers[0].values;
            layer[LayerRow::Vary] = 0.0f;   // every hit the same
            layer[LayerRow::Snap] = 0.0f;
        }
        played.render(kRate, 1, {0});   // the short test hit has ended and the engine idles
        ASSERT_TRUE(played.engine->idle);
        played.engine->setHostParameter(c.id, c.value);
        fresh.engine->setHostParameter(c.id, c.value);
        EXPECT_EQ(played.render(4800, 1, {0}).left(), fresh.render(4800, 1, {0}).left());
    }
}

// A kit applied or a state loaded while a pad rings takes its levels at once: here the pad's
// Level falls to the bottom of its range, and the very first sample behind it is silent.
TEST(LevelRamp, ANewKitOrStateTakesItsLevelsAtOnce) {
    for (bool fromState : {false, true}) {
        SCOPED_TRACE(fromState ? "state load" : "kit apply");
        MixFixture f(kRate);
        ringingKick(f);
        f.engine->kit.master[MasterRow::ReverbLevel] = 0.0f;
        f.engine->kit.master[MasterRow::DelayLevel] = 0.0f;
        f.render(4800, 1, {0});
        DrumKit quiet = f.engine->kit;
        quiet.pads[0].values[PadRow::Level] = -60.0f;
        if (fromState) {
            DrumEngine other;
            other.applyKit(quiet);
            const std::vector<uint8_t> state = other.saveState();
            ASSERT_TRUE(f.engine->loadState(state.data(), state.size()));
        } else {
            f.engine->applyKit(quiet);
        }
        const Render after = f.render(1024);
        EXPECT_GT(std::fabs(after.left()[f.latency() - 1]), 0.01f) << "still the ringing kick";
        for (int i = f.latency(); i < 1024; ++i) ASSERT_EQ(after.left()[i], 0.0f) << i;
    }
}

}  // namespace
