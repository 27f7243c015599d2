// Every pad of every built-in kit sounds like its category word or its recorded instrument says,
// measured on the offline renderer's hit ("Dry", velocity 1.0): electronic kits against the
// bounds the House kit's own pads satisfy, the acoustic and percussion kits' drums, cymbals and
// hand drums against the ranges recorded samples of the same instrument span.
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

bool occupied(int row, int pad) {
    const char* line = builtinKits[row].padLines[pad];
    return line != nullptr && line[0] != '\0';
}

std::string describe(const PadMeasurement& m) {
    return "peak " + std::to_string(m.peakDb) + " dB, unlimited " + std::to_string(m.unlimitedPeakDb) + " dB, rms " +
           std::to_string(m.rmsDb) + " dB, centroid " + std::to_string(m.sound.centroidHz) + " Hz, low share " +
           std::to_string(m.sound.lowShare) + ", dominant " + std::to_string(m.sound.dominantHz) + " Hz, decay " +
           std::to_string(m.sound.decaySeconds) + " s, attack " + std::to_string(m.sound.attackSeconds) +
           " s, flatness " + std::to_string(m.sound.flatness);
}

class KitSound : public ::testing::TestWithParam<int> {};

TEST_P(KitSound, EveryPadSoundsLikeItsCategoryAndTheKitStaysBalanced) {
    const int row = GetParam();
    const kitsound::KitFamily family = kitsound::familyOfRow(row);
    const DrumKit kit = buildBuiltinKit(row);
    const PadRenderSetup setup{48000, 1.0f, 0, kMaxSeconds};
    float loudest = -200.0f, quietest = 200.0f;
    for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
        if (!occupied(row, pad)) continue;
        SCOPED_TRACE(std::string(kit.name) + " pad " + std::to_string(pad) + " " + kit.pads[pad].name);
        const std::string word = categoryWord(builtinKits[row].padLines[pad]);
        const PadMeasurement m = measurePad(kit, pad, setup);
        ASSERT_TRUE(m.finite);
        ASSERT_GT(m.peakDb, kitsound::kSilentDb) << "silent";
        EXPECT_LT(m.dcRatio, kitsound::kMaxDcRatio);
        EXPECT_LT(m.unlimitedPeakDb, kitsound::kMaxUnlimitedPeakDb) << describe(m);
        EXPECT_LT(m.unlimitedPeakDb - m.peakDb, kitsound::kMaxLimiterDb) << describe(m);
        std::string missed;
        for (const std::string& name : kitsound::missedBounds(family, kit.pads[pad].name, word.c_str(), m)) {
            missed += name + " ";
        }
        EXPECT_EQ(missed, "") << word << ": " << describe(m);
        loudest = std::max(loudest, m.rmsDb);
        quietest = std::min(quietest, m.rmsDb);
    }
    EXPECT_LT(loudest - quietest, kitsound::kMaxKitSpreadDb) << kit.name;
}

INSTANTIATE_TEST_SUITE_P(BuiltinKits, KitSound, ::testing::Range(0, kBuiltinKitCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "Row" + std::to_string(info.param); });

// Of all (kit, role, measure) cells of a family, the goal's share lies inside the recorded range
// widened by 15 %. Electronic kits have no recorded roles; a family without role pads would be a
// fault of the role table, so each family must have some.
class RecordedFamily : public ::testing::TestWithParam<kitsound::KitFamily> {};

TEST_P(RecordedFamily, PadsOfRecordedInstrumentsMeasureLikeTheRecordings) {
    const kitsound::KitFamily family = GetParam();
    const PadRenderSetup setup{48000, 1.0f, 0, kMaxSeconds};
    int cells = 0, inside = 0;
    std::string outside;
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        if (kitsound::familyOfRow(row) != family) continue;
        const DrumKit kit = buildBuiltinKit(row);
        for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
            const int role = occupied(row, pad) ? kitsound::roleOfPad(family, kit.pads[pad].name) : -1;
            if (role < 0) continue;
            const kitsound::RecordedRange* range = kitsound::recordedRangeOf(kitsound::kRecordedRoles[role].name);
            ASSERT_NE(range, nullptr) << kitsound::kRecordedRoles[role].name;
            const PadMeasurement m = measurePad(kit, pad, setup);
            for (int k : kitsound::kJudgedMeasures) {
                ++cells;
                if (kitsound::insideRecorded(*range, k, kitsound::measureOf(m.sound, k))) {
                    ++inside;
                } else {
                    outside += std::string(kit.name) + " " + kit.pads[pad].name + " " + kitsound::kMeasureNames[k] + "; ";
                }
            }
        }
    }
    ASSERT_GT(cells, 0);
    EXPECT_GE(static_cast<float>(inside), kitsound::recordedGoalOf(family) * static_cast<float>(cells))
        << inside << " of " << cells << " inside; outside: " << outside;
}

INSTANTIATE_TEST_SUITE_P(Families, RecordedFamily,
                         ::testing::Values(kitsound::KitFamily::Acoustic, kitsound::KitFamily::Percussion),
                         [](const ::testing::TestParamInfo<kitsound::KitFamily>& info) {
                             return std::string(kitsound::familyName(info.param));
                         });

}  // namespace
