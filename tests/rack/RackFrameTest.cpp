// The rack frame: pass-through, amount smoothing, reorder fades, building and damaged values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/rack/RackSignals.h"

using namespace racktest;

namespace {

// Tests what the rack does around its stages: passing audio through when idle, smoothing amounts,
// changing the stage order behind a fade, clearing state and surviving damaged numbers. Most
// checks render through one rack and compare with the input, with a formula or with a twin rack
// given the same calls. The twin comparisons rely on equal racks giving equal output from equal
// input. The order word holds one stage id per four bits, with slot 0 in the lowest bits.
constexpr double kRate = 48000.0;

// Sets only the reverb fields and leaves the other stages at their defaults, so tests can predict
// the dry share without other effects in the way.
FxRackParams reverbOn() {
    FxRackParams p;
    p.reverbSize = 0.5f;
    p.reverbDecay = 1.5f;
    p.reverbDamping = 0.4f;
    p.reverbAmount = 1.0f;
    p.reverbLowCut = 0.35f;
    return p;
}

// Every stage given work to do.
FxRackParams everyStageOn() {
    FxRackParams p = reverbOn();
    p.shapeType = 3; p.shapeDrive = 0.4f; p.shapeTone = 0.7f; p.shapeAmount = 0.6f;
    p.phaserRate = 0.7f; p.phaserDepth = 0.8f; p.phaserFeedback = 0.5f; p.phaserAmount = 0.5f;
    p.chorusRate = 0.8f; p.chorusDepth = 0.6f; p.chorusMode = 5; p.chorusAmount = 0.5f;
    p.echoTime = 3; p.echoFeedback = 0.6f; p.echoTone = 0.5f; p.echoAmount = 0.4f;
    p.echoFilter = 2; p.echoCutoff = 3000; p.echoReso = 0.5f;
    p.dynAmount = 1; p.dynSplitLow = 250; p.dynSplitHigh = 4000; p.dynKnee = 6;
    for (FxDynBand& b : p.dynBands) b = {-24.0f, 3.0f, 5.0f, 80.0f, 0.5f, 1.0f};
    p.eqOn = 1; p.eqLowCut = 40; p.eqBell1Freq = 900; p.eqBell1Gain = 4; p.eqBell1Q = 1.2f;
    p.eqHighShelfFreq = 6000; p.eqHighShelfGain = -3;
    return p;
}

FxRackPtr rackAt(double rate) {
    FxRackPtr rack = makeFxRack(rate);
    // ASSERT_NE cannot be used here, since googletest allows fatal assertions only in functions
    // that return void.
    EXPECT_NE(rack, nullptr);
    return rack;
}

}  // namespace

TEST(RackFrame, DormantRackPassesTheSignalBitForBit) {
    FxRackPtr rack = rackAt(kRate);
    FxRackParams p;
    rack->order = 0x01234560u;   // an order change while nothing runs switches at once
    const Stereo in = both(noise(4096, 7));
    const Stereo out = renderRack(*rack, p, in);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
    EXPECT_EQ(rack->currentOrder(), 0x01234560u);
    EXPECT_EQ(rack->fadeGain(), 1.0f);
}

TEST(RackFrame, SilenceStaysExactlySilentWithTheReverbRunning) {
    FxRackPtr rack = rackAt(kRate);
    FxRackParams p = everyStageOn();
    p.shapeType = 0;   // a curve through the origin (type 3 is offset by design)
    const Stereo out = renderRack(*rack, p, Stereo(48000));
    for (int i = 0; i < out.frames(); ++i) {
        // ASSERT stops at the first bad sample instead of reporting up to 48000 of them.
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
}

TEST(RackFrame, NaNInputCountsAsSilenceAndLeavesNoTrace) {
    FxRackPtr damaged = rackAt(kRate), clean = rackAt(kRate);
    FxRackParams p = everyStageOn();
    Stereo bad = both(noise(24000, 5)), good = bad;
    // With 64-frame blocks the damaged run covers the end of one block, frames 1000 to 1023, and
    // the start of the next, 1024 to 1063. The twin gets zeros in the same places, so any NaN left
    // in a filter or delay line would make the outputs differ.
    for (int i = 1000; i < 1064; ++i) {
        bad.left[i] = std::numeric_limits<float>::quiet_NaN();
        good.left[i] = 0.0f;
    }
    const Stereo a = renderRack(*damaged, p, bad), b = renderRack(*clean, p, good);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(RackFrame, ResetClearsEveryTail) {
    FxRackPtr rack = rackAt(kRate);
    FxRackParams p = everyStageOn();
    p.shapeType = 0;
    // Noise fills the delay lines and filters first, so that the reset has something to clear. The
    // silent render afterwards must be exactly zero, which again needs the curve through the
    // origin.
    renderRack(*rack, p, both(noise(9600, 8)));
    rack->reset();
    const Stereo out = renderRack(*rack, p, Stereo(24000));
    const std::vector<float> silence(24000, 0.0f);
    EXPECT_EQ(out.left, silence);
    EXPECT_EQ(out.right, silence);
}

TEST(RackFrame, AmountRisesOverTenMillisecondsAndTheDryShareFollowsIt) {
    FxRackPtr rack = rackAt(kRate);
    FxRackParams p = reverbOn();
    Stereo block = both(std::vector<float>(48, 0.5f));
    // The amount moves once per 64-frame cell of the rack's own time: a 48-frame call begins
    // the first cell and takes its step.
    rack->process(block.left.data(), block.right.data(), 48, p, 120.0);
    const float a1 = 1.0f - std::exp(-64.0f / 480.0f);
    EXPECT_NEAR(rack->amount(RackStage::Reverb), a1, 1e-6f);
    // The wet part has not arrived yet (pre-delay), so the block is dry * (1 - 0.35 a).
    for (float v : block.left) EXPECT_NEAR(v, 0.5f * (1.0f - 0.35f * a1), 1e-6f);
    for (int call = 1; call < 10; ++call) {
        Stereo more(48);
        rack->process(more.left.data(), more.right.data(), 48, p, 120.0);
    }
    // 480 frames have begun eight cells: 512 frames of a 10 ms rise.
    EXPECT_NEAR(rack->amount(RackStage::Reverb), 1.0f - std::exp(-512.0f / 480.0f), 1e-5f);
}

TEST(RackFrame, ReorderFadesOutSwitchesAndFadesBackIn) {
    FxRackParams p;
    p.eqOn = 1.0f;
    p.eqBell1Freq = 1000; p.eqBell1Gain = 6; p.eqBell1Q = 1;
    FxRackPtr moved = rackAt(kRate), still = rackAt(kRate);
    const Stereo in = both(sine(9600, 1000, kRate, 0.5));
    auto run = [&](FxRack& rack, int from, int to) {
        Stereo part;
        part.left.assign(in.left.begin() + from, in.left.begin() + to);
        part.right = part.left;
        return renderRack(rack, p, part, 120.0, 48);
    };
    run(*moved, 0, 4800);
    run(*still, 0, 4800);
    ASSERT_EQ(moved->amount(RackStage::Eq), 1.0f);
    moved->order = 0x05641230u;
    const Stereo a = run(*moved, 4800, 9600), b = run(*still, 4800, 9600);
    EXPECT_EQ(moved->currentOrder(), 0x05641230u);
    // 5 ms = 240 frames down and up again, in steps of 64 frames, linear within each: the last
    // step down and the last step up are cut short at 0 and 1, and the switch comes at the cell
    // where the gain reached 0.
    const float knots[] = {1.0f, 1.0f - 64 / 240.0f, 1.0f - 128 / 240.0f, 1.0f - 192 / 240.0f, 0.0f,
                           64 / 240.0f, 128 / 240.0f, 192 / 240.0f, 1.0f};
    for (int i = 0; i < 960; ++i) {
        const int c = i / 64;
        const float g = c < 8 ? knots[c] + (knots[c + 1] - knots[c]) * static_cast<float>(i % 64 + 1) / 64.0f : 1.0f;
        ASSERT_NEAR(a.left[i], b.left[i] * g, 1e-4f) << i;
    }
    EXPECT_EQ(moved->fadeGain(), 1.0f);
}

// The amount's rise, a reorder fade and the reverb's glides all follow the rack's own time, so
// a signal split into calls of any size comes out the same to the bit.
TEST(RackFrame, AnySplitIntoCallsGivesTheSameSamples) {
    FxRackParams p = reverbOn();
    p.eqOn = 1.0f;
    p.eqBell1Freq = 1200; p.eqBell1Gain = 4; p.eqBell1Q = 1;
    const Stereo in = both(noise(9600, 13));
    auto render = [&](int block) {
        FxRackPtr rack = rackAt(kRate);
        Stereo first, second;
        first.left.assign(in.left.begin(), in.left.begin() + 4800);
        first.right = first.left;
        second.left.assign(in.left.begin() + 4800, in.left.end());
        second.right = second.left;
        Stereo out = renderRack(*rack, p, first, 120.0, block);
        rack->order = 0x05641230u;
        p.reverbSize = 0.9f;   // the taps and the pre-delay glide from here
        const Stereo rest = renderRack(*rack, p, second, 120.0, block);
        p.reverbSize = 0.5f;
        out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
        out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
        return out;
    };
    const Stereo whole = render(64);
    for (int block : {1, 7, 48, 200, 1000}) {
        const Stereo split = render(block);
        EXPECT_EQ(split.left, whole.left) << block;
        EXPECT_EQ(split.right, whole.right) << block;
    }
}

TEST(RackFrame, IdsAboveSixRunTheReverb) {
    FxRackParams p = reverbOn();
    FxRackPtr plain = rackAt(kRate), odd = rackAt(kRate);
    odd->order = 0x056F3210u;   // slot 4 holds id 15 instead of 4
    FxRackParams dormant;
    // Without this idle block the new order would be taken up behind a fade, and the output could
    // not match the plain rack.
    renderRack(*odd, dormant, Stereo(64));   // adopts the order at once: nothing runs yet
    ASSERT_EQ(odd->currentOrder(), 0x056F3210u);
    const Stereo in = both(noise(2048, 3));
    EXPECT_EQ(renderRack(*odd, p, in).left, renderRack(*plain, p, in).left);
}

TEST(RackFrame, BuildingFailsQuietlyForRatesNoMemoryCanHold) {
    EXPECT_NE(makeFxRack(44100.0), nullptr);
    EXPECT_NE(makeFxRack(192000.0), nullptr);
    for (double rate : {0.0, -48000.0, 1e12, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()})
        EXPECT_EQ(makeFxRack(rate), nullptr) << rate;
}

// Every field set to one value (amounts and switches on), the curve, mode and filter
// enumerations cycled per block, and damaged samples in the input.
TEST(RackFrame, ExtremeValuesAndDamagedInputStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, 0.5f, 1.0f, -1.0f, 100.0f, 1e9f, -1e9f, nan, inf, -inf};
    for (float v : values) {
        FxRackPtr rack = rackAt(kRate);
        // Treats the parameters as a plain array of floats, so FxRackParams must hold nothing but
        // floats for the fill to reach its fields with the intended value.
        float fields[sizeof(FxRackParams) / sizeof(float)];
        for (float& f : fields) f = v;
        FxRackParams p;
        std::memcpy(&p, fields, sizeof p);
        // Puts the amounts back to 1, because a fill value of 0 would leave the stages idle and
        // test nothing.
        p.shapeAmount = p.phaserAmount = p.chorusAmount = p.echoAmount = p.reverbAmount = 1.0f;
        p.dynAmount = p.eqOn = 1.0f;
        p.eqBell1Gain = 12.0f;

        Stereo in = both(noise(48000, 11));
        in.left[100] = nan;
        in.right[200] = inf;
        in.left[300] = -inf;
        in.right[400] = 1e30f;
        float peak = 0.0f;
        // 48000 is a multiple of 64, so the last block is whole. The mix of curve, mode and filter
        // repeats after 126 blocks, and the 750 blocks go through it almost six times.
        for (int i = 0, block = 0; i < in.frames(); i += 64, ++block) {
            p.shapeType = static_cast<float>(block % 18);
            p.chorusMode = static_cast<float>(block % 9);
            p.echoFilter = static_cast<float>(block % 7);
            p.echoMode = static_cast<float>(block % 3);
            // The fill value also serves as the tempo, so NaN and infinite tempos are covered too.
            rack->process(in.left.data() + i, in.right.data() + i, 64, p, v);
            for (int k = i; k < i + 64; ++k) {
                ASSERT_TRUE(std::isfinite(in.left[k]) && std::isfinite(in.right[k]))
                    << "value " << v << " frame " << k;
                peak = std::max({peak, std::fabs(in.left[k]), std::fabs(in.right[k])});
            }
        }
        // At most +24 dB per EQ band and 96 dB of dynamics gain, so no runaway feedback.
        EXPECT_LT(peak, 1e10f) << v;
        EXPECT_GT(peak, 0.0f) << v;   // damaged samples did not silence the rack for good
    }
}
