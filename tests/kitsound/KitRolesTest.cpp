// The role table against the recorded ranges and the built-in kits: every role has a measured
// range, every pad name it lists plays in an acoustic or percussion kit (a misspelt name would
// silently leave a pad unjudged), and recorded file names reach the roles they record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "tests/kitsound/KitSoundBounds.h"

namespace {

TEST(KitRoles, EveryRoleHasARecordedRangeAndEveryRangeARole) {
    for (const kitsound::RecordedRole& role : kitsound::kRecordedRoles) {
        SCOPED_TRACE(role.name);
        const kitsound::RecordedRange* range = kitsound::recordedRangeOf(role.name);
        ASSERT_NE(range, nullptr);
        EXPECT_GT(range->samples, 0);
        for (int k = 0; k < kitsound::kMeasureCount; ++k) EXPECT_LE(range->low[k], range->high[k]) << k;
    }
    for (const kitsound::RecordedRange& range : kitsound::kRecordedRanges) {
        EXPECT_NE(kitsound::recordedRoleNamed(range.role), nullptr) << range.role;
    }
}

TEST(KitRoles, EveryRolePadNamePlaysInAnAcousticOrPercussionKit) {
    for (const kitsound::RecordedRole& role : kitsound::kRecordedRoles) {
        for (const char* name : role.padNames) {
            if (name == nullptr) continue;
            bool found = false;
            for (int row = 0; row < kBuiltinKitCount && !found; ++row) {
                if (kitsound::familyOfRow(row) == kitsound::KitFamily::Electronic) continue;
                const DrumKit kit = buildBuiltinKit(row);
                for (const DrumPad& pad : kit.pads) found = found || std::string(pad.name) == name;
            }
            EXPECT_TRUE(found) << role.name << ": " << name;
        }
    }
}

std::vector<std::string> rolesOfSample(const std::string& fileName) {
    std::vector<std::string> roles;
    for (const kitsound::RecordedRole& role : kitsound::kRecordedRoles) {
        if (kitsound::samplePlaysRole(fileName, role)) roles.push_back(role.name);
    }
    return roles;
}

TEST(KitRoles, RecordedFileNamesReachTheirRoles) {
    struct Case {
        const char* file;
        std::vector<std::string> roles;
    };
    const Case cases[] = {
        {"Tom2-Hard.wav", {"tom"}},
        {"Djembe3 Slap.wav", {"djembe slap"}},
        {"HatPedal-Soft.wav", {"hat", "pedal hat"}},   // a foot-closed hat is both
        {"Pedal Hat-v40.wav", {"pedal hat"}},          // the sound fonts' pedal hat is not a closed hat
        {"HatOpen-v127.wav", {"open hat"}},
        {"Cowbell-v100.wav", {"iron bell"}},
        {"Agogo Lo-v70.wav", {"agogo"}},
        {"Bongo Hi-v100.wav", {"bongo"}},
        {"Conga Mute-v40.wav", {"conga"}},
        {"Wood Block Lo-v127.wav", {"wood block"}},
        {"HandClap.wav", {"hand clap"}},
        {"Vibraslap-v100.wav", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rolesOfSample(c.file), c.roles) << c.file;
}

}  // namespace
