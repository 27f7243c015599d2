// Every pad of every built-in kit sounds like its category word says, measured on the offline
// renderer's hit ("Dry", velocity 1.0) against the bounds the House kit's own pads satisfy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/BuiltinKits.h"
#include "tests/kitsound/KitSoundBounds.h"

namespace {

// Long enough for a crash to fall 40 dB; longer rings are cut here, the audit tool renders 12 s.
constexpr float kMaxSeconds = 3.0f;

std::string categoryWord(const char* line) {
    const char* first = std::strchr(line, '|');
    const char* second = first != nullptr ? std::strchr(first + 1, '|') : nullptr;
    return second != nullptr ? std::string(first + 1, second) : std::string();
}

std::string describe(const PadMeasurement& m) {
    return "peak " + std::to_string(m.peakDb) + " dB, unlimited " + std::to_string(m.unlimitedPeakDb) + " dB, rms " +
           std::to_string(m.rmsDb) + " dB, centroid " + std::to_string(m.sound.centroidHz) + " Hz, low share " +
           std::to_string(m.sound.lowShare) + ", decay " + std::to_string(m.sound.decaySeconds) + " s";
}

class KitSound : public ::testing::TestWithParam<int> {};

TEST_P(KitSound, EveryPadSoundsLikeItsCategoryAndTheKitStaysBalanced) {
    const int row = GetParam();
    const DrumKit kit = buildBuiltinKit(row);
    const PadRenderSetup setup{48000, 1.0f, 0, kMaxSeconds};
    float loudest = -200.0f, quietest = 200.0f;
    for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
        const char* line = builtinKits[row].padLines[pad];
        if (line == nullptr || line[0] == '\0') continue;
        SCOPED_TRACE(std::string(kit.name) + " pad " + std::to_string(pad) + " " + kit.pads[pad].name);
        const std::string word = categoryWord(line);
        const kitsound::CategoryBounds* bounds = kitsound::boundsFor(word.c_str());
        ASSERT_NE(bounds, nullptr) << word;
        const PadMeasurement m = measurePad(kit, pad, setup);
        ASSERT_TRUE(m.finite);
        ASSERT_GT(m.peakDb, kitsound::kSilentDb) << "silent";
        EXPECT_LT(m.dcRatio, kitsound::kMaxDcRatio);
        EXPECT_LT(m.unlimitedPeakDb, kitsound::kMaxUnlimitedPeakDb) << describe(m);
        EXPECT_LT(m.unlimitedPeakDb - m.peakDb, kitsound::kMaxLimiterDb) << describe(m);
        std::string missed;
        for (const char* name : kitsound::missedBounds(*bounds, m)) missed += std::string(name) + " ";
        EXPECT_EQ(missed, "") << word << ": " << describe(m);
        loudest = std::max(loudest, m.rmsDb);
        quietest = std::min(quietest, m.rmsDb);
    }
    EXPECT_LT(loudest - quietest, kitsound::kMaxKitSpreadDb) << kit.name;
}

INSTANTIATE_TEST_SUITE_P(BuiltinKits, KitSound, ::testing::Range(0, kBuiltinKitCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "Row" + std::to_string(info.param); });

}  // namespace
