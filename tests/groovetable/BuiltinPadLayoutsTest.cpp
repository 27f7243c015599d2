// The pad layouts occupy exactly the slots each built-in kit fills, with known category words,
// and the drum kits share pads 0-15.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/BuiltinPadLayouts.h"

namespace {

TEST(BuiltinPadLayouts, OccupiedSlotsAndCategories) {
    // Empty slots per kit: Latin 31; Middle Eastern, Indian, Orchestral and Jazz 30-31; Foley 27-31;
    // Metal and Bells 24-31; Synthetic 12 and 24-30; Metal 31.
    const std::set<int> empty[kBuiltinLayoutKits] = {
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
        {31}, {}, {30, 31}, {30, 31}, {30, 31}, {27, 28, 29, 30, 31}, {24, 25, 26, 27, 28, 29, 30, 31},
        {12, 24, 25, 26, 27, 28, 29, 30}, {}, {30, 31}, {31}};
    const std::set<std::string_view> categories = {"kick", "snare", "clap", "tom", "hat", "ohat",
                                                   "ride", "cym", "perc", "fx", "riser"};
    for (int kit = 0; kit < kBuiltinLayoutKits; ++kit) {
        std::set<std::string_view> names;
        for (int pad = 0; pad < kBuiltinLayoutPads; ++pad) {
            const BuiltinPadSlot& slot = kBuiltinPadLayouts[kit][pad];
            SCOPED_TRACE(std::to_string(kit) + "/" + std::to_string(pad));
            const bool occupied = slot.name[0] != 0;
            EXPECT_EQ(occupied, empty[kit].count(pad) == 0);
            if (!occupied) continue;
            EXPECT_LE(std::string_view(slot.name).size(), 23u) << "pad names keep 23 characters";
            EXPECT_TRUE(categories.count(slot.category)) << slot.category;
            EXPECT_TRUE(names.insert(slot.name).second) << "two pads named " << slot.name;
        }
    }
    const char* const drumPads[16] = {"Kick", "Side Stick", "Snare", "Clap", "Snare 2", "Low Tom 2",
                                      "Closed Hat", "Low Tom", "Pedal Hat", "Mid Tom 2", "Open Hat",
                                      "Mid Tom", "Hi Tom 2", "Crash", "Hi Tom", "Ride"};
    for (int kit : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 22})
        for (int pad = 0; pad < 16; ++pad) EXPECT_STREQ(kBuiltinPadLayouts[kit][pad].name, drumPads[pad]);
    // Percussion kits keep the roles of the drum layout on pads 0-15, so grooves and Flair find
    // the low drum, the backbeat stroke, the time keeper and the fill drums in the same places.
    const char* const roles[16] = {"kick", "perc", "snare", "clap", "snare", "tom", "hat", "tom",
                                   "hat", "tom", "ohat", "tom", "tom", "cym", "tom", "ride"};
    for (int kit = 12; kit <= 19; ++kit) {
        for (int pad = 0; pad < 16; ++pad) {
            if (kBuiltinPadLayouts[kit][pad].name[0]) {
                EXPECT_STREQ(kBuiltinPadLayouts[kit][pad].category, roles[pad]) << kit << "/" << pad;
            }
        }
    }
}

}  // namespace
