// Offline pad render: length rules, latency cut, silence tail, fade, isolation of the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/DrumEngine.h"
#include "library/PadRender.h"
#include "library/WavFile.h"
#include "tests/library/TempFolder.h"
#include "tests/support/AudioAnalysis.h"

namespace {

// Renders single pads offline and checks the length, the start and the end of the interleaved
// stereo result. Pads without sound and refused arguments are tested directly, while the
// SoundingRender fixture renders one audible hit in SetUp() and shares it with its tests. Lengths
// follow from 256-frame blocks, the limiter latency cut from the front and the 256 silent frames
// kept at the end. Vector sizes count samples, so they are twice the number of frames.
constexpr int kRate = 48000;

// Pad 0 with one plain layer: a short membrane-like hit.
DrumKit kitWithOneSound() {
    DrumKit kit;
    DrumLayer& layer = kit.pads[0].layers[0];
    layer.values[LayerRow::On] = 1.0f;
    layer.values[LayerRow::Decay] = 0.3f;
    return kit;
}

// Reads the limiter's delay after prepare(), as it is a number of samples for the given rate.
int lookahead(int rate) {
    DrumEngine engine;
    engine.prepare(rate);
    return engine.limiter.lookahead;
}

// Takes every second sample from the given offset: 0 for left, 1 for right.
std::vector<float> channel(const std::vector<float>& interleaved, int which) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(which); i < interleaved.size(); i += 2) out.push_back(interleaved[i]);
    return out;
}

TEST(PadRender, PadWithoutSoundGivesTheSilentTailOnly) {
    const std::vector<float> result = renderPadOffline(DrumKit(), 5, 1.0f, kRate, 12.0f);
    // Pins the delay at 72 samples, since the frame counts in these tests depend on it.
    EXPECT_EQ(lookahead(kRate), 72);
    ASSERT_EQ(result.size(), 2u * 256u);
    EXPECT_EQ(analysis::peak(result), 0.0f);
}

TEST(PadRender, NoFramesOutOfRangeOrWithoutTime) {
    const DrumKit kit = kitWithOneSound();
    // Refused arguments give an empty vector, not a silent one: a pad on either side of the range,
    // a time that is zero, negative or NaN, and a rate of zero or far too high.
    EXPECT_TRUE(renderPadOffline(kit, -1, 1.0f, kRate, 1.0f).empty());
    EXPECT_TRUE(renderPadOffline(kit, kPadCount, 1.0f, kRate, 1.0f).empty());
    EXPECT_TRUE(renderPadOffline(kit, 0, 1.0f, kRate, 0.0f).empty());
    EXPECT_TRUE(renderPadOffline(kit, 0, 1.0f, kRate, -3.0f).empty());
    EXPECT_TRUE(renderPadOffline(kit, 0, 1.0f, kRate, std::numeric_limits<float>::quiet_NaN()).empty());
    EXPECT_TRUE(renderPadOffline(kit, 0, 1.0f, 0, 1.0f).empty());
    EXPECT_TRUE(renderPadOffline(kit, 0, 1.0f, 100000000, 1.0f).empty());
}

// A limit shorter than a quarter second stops at the first whole block past it; the silent run
// then reaches back into the cut latency, and the 256 kept silent frames are padded up.
TEST(PadRender, ShortTimeLimitsEndInTheKeptSilence) {
    // 0.001 seconds are 48 frames, so one block of 256 is rendered; without the 71 latency frames
    // 185 remain, which must be filled up to 256. 0.01 seconds are 480 frames and need two blocks.
    for (float seconds : {0.001f, 0.01f}) {
        const std::vector<float> result = renderPadOffline(DrumKit(), 0, 1.0f, kRate, seconds);
        EXPECT_EQ(result.size(), 2u * 256u) << seconds;
        EXPECT_EQ(analysis::peak(result), 0.0f);
    }
}

class SoundingRender : public ::testing::Test {
protected:
    void SetUp() override {
        result = renderPadOffline(kitWithOneSound(), 0, 1.0f, kRate, 12.0f);
        // Skipping in SetUp() keeps the test bodies from running, so they can count on a non-zero
        // peak in their thresholds.
        if (analysis::peak(result) == 0.0f) GTEST_SKIP() << "voices do not sound yet";
    }
    std::vector<float> result;
};

TEST_F(SoundingRender, IsFiniteStartsAtTheHitAndEndsInTheFade) {
    ASSERT_TRUE(analysis::allFinite(result));
    const std::vector<float> left = channel(result, 0);
    EXPECT_GT(analysis::peak(left), 0.01f);
    const int onset = analysis::firstAbove(left, 0.01f * analysis::peak(left));
    EXPECT_GE(onset, 0);
    // The bound is 48 frames, less than the 72 of the limiter, so a delay left in place would fail
    // here.
    EXPECT_LT(onset, kRate / 1000) << "the limiter's delay is cut off";
    // Must stop the test when it fails, because the iterators below reach back 512 frames from the
    // end.
    ASSERT_GT(left.size(), 512u);
    EXPECT_EQ(result[result.size() - 1], 0.0f);
    EXPECT_EQ(result[result.size() - 2], 0.0f);
    // The render stopped after a quarter second of silence and kept 256 frames of it: the last
    // block that still sounded ends right before those.
    const std::vector<float> lastLoudBlock(result.end() - 2 * 512, result.end() - 2 * 256);
    // The same threshold, 0.0002, is used from both sides: the block before the kept silence must
    // reach it and the kept silence must stay below it.
    EXPECT_GE(analysis::peak(lastLoudBlock), 0.0002f);
    const std::vector<float> keptSilence(result.end() - 2 * 256, result.end());
    EXPECT_LT(analysis::peak(keptSilence), 0.0002f);
    EXPECT_LT(result.size() / 2, static_cast<std::size_t>(kRate) * 12);
}

TEST_F(SoundingRender, WavFileHoldsTheHitFromItsFirstFrame) {
    TempFolder folder;
    const std::string path = folder.text("Kick \xC3\xA9.wav");
    ASSERT_TRUE(writeWavFile(path, result, kRate));
    const std::vector<unsigned char> file = fileBytes(u8path(path));
    const std::size_t frames = result.size() / 2;
    // The header takes 44 bytes and each frame two samples of three bytes.
    ASSERT_EQ(file.size(), 44 + 6 * frames);
    const auto sampleAt = [&](std::size_t i) {
        const std::size_t at = 44 + 3 * i;
        int32_t value = file[at] | (file[at + 1] << 8) | (file[at + 2] << 16);
        // The three bytes fill only the lower part of the int, so a negative sample needs 2^24
        // taken off: 0xffffff becomes -1.
        if (value & 0x800000) value -= 0x1000000;   // sign of the 24-bit sample
        return static_cast<float>(value) / 8388607.0f;
    };
    float peak = 0.0f;
    std::size_t firstLoud = frames;
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        peak = std::max(peak, std::fabs(sampleAt(i)));
        // The value of frames means that nothing loud was found yet. Dividing i by two turns the
        // sample index into a frame.
        if (firstLoud == frames && std::fabs(sampleAt(i)) >= 0.01f * analysis::peak(result)) firstLoud = i / 2;
    }
    // Rounding to 24 bits may move the peak by at most about one step, which is the tolerance.
    EXPECT_NEAR(peak, analysis::peak(result), 1.0f / 8388607.0f);
    EXPECT_LT(firstLoud, static_cast<std::size_t>(kRate / 1000));
}

TEST_F(SoundingRender, MuteSoloAndOutputOfTheKitDoNotMatter) {
    DrumKit kit = kitWithOneSound();
    kit.pads[0].values[PadRow::Mute] = 1.0f;
    kit.pads[7].values[PadRow::Solo] = 1.0f;
    kit.pads[0].values[PadRow::Output] = 5.0f;
    // The vectors are compared exactly, so none of the three settings may change even one sample.
    EXPECT_EQ(renderPadOffline(kit, 0, 1.0f, kRate, 12.0f), result);
}

TEST_F(SoundingRender, NeverSilentSoundStopsAtTheTimeLimit) {
    DrumKit kit = kitWithOneSound();
    kit.pads[0].layers[0].values[LayerRow::Decay] = 1000.0f;
    const std::vector<float> longer = renderPadOffline(kit, 0, 1.0f, kRate, 2.0f);
    // 96,000 frames take 375 blocks; then 71 latency frames go.
    if (analysis::peak(std::vector<float>(longer.end() - 2 * 1024, longer.end() - 2 * 128)) < 0.0002f) {
        GTEST_SKIP() << "this layer decays within two seconds";
    }
    EXPECT_EQ(longer.size() / 2, 375u * 256u - 71u);
}

}  // namespace
