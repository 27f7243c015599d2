// The table as one drummer or player plays it: hits of one choke group on one step, swing that
// moves something, the pulse a genre is known by, two hands and two feet, fills of the genre,
// traditional rhythms in their own cycle, accented time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "tests/groovetable/GrooveGrid.h"

using namespace groovetest;

namespace {

constexpr int kHouseMain = 0, kHouseMainFill = 4101, kTrapDrill = 99;   // quoted as the table must hold them

// Choke group of every pad of each genre's kit as built (0 = none).
struct ChokeGroups {
    int group[kGrooveGenreCount][kPadCount] = {};
};

const ChokeGroups& chokeGroups() {
    static const ChokeGroups table = [] {
        ChokeGroups t;
        for (int g = 0; g < kGrooveGenreCount; ++g) {
            const DrumKit kit = buildBuiltinKit(g);
            for (int p = 0; p < kPadCount; ++p) t.group[g][p] = static_cast<int>(kit.pads[p].values[PadRow::Choke]);
        }
        return t;
    }();
    return table;
}

// Row numbers in the order the pattern text writes them (the order the builder parses them).
std::vector<int> keysInTextOrder(const GrooveInfo& row) {
    std::vector<int> keys;
    const std::string text = row.pattern;
    for (size_t at = 0; at < text.size();) {
        keys.push_back(std::stoi(text.substr(at, text.find(':', at) - at)));
        const size_t end = text.find(';', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return keys;
}

bool hit(const Grid& g, int key, int step) { return velocityOf(g.at(key, step)) > 0.0; }

bool isAcousticGenre(int genre) { return genre == 11 || genre >= 20; }

std::string styleOf(const GrooveInfo& row) { return grooveStyleName(row.genre, grooveSlotOf(row.id)); }

const GrooveInfo& mainOf(const GrooveInfo& row) {
    return grooveTable()[static_cast<size_t>(findGroove(row.baseId))];
}

bool kickOnEveryBeat(const GrooveInfo& row) {
    const Grid g = Grid::of(row);
    for (int beat = 0; beat < g.steps; beat += 4) {
        bool kick = false;
        for (const auto& [key, cells] : g.rows) kick = kick || (categoryOf(row.genre, key % 100) == "kick" && hit(g, key, beat));
        if (!kick) return false;
    }
    return true;
}

// Kinds that leave the pulse on purpose: the kick drops out, comes in late, or halves.
bool leavesThePulse(const GrooveInfo& row) {
    const std::string kind = row.variationName;
    return kind == "Break" || kind == "Intro" || kind == "Fill" || kind == "Half time" ||
           (row.baseId < 0 && std::string(row.name).ends_with("Fill"));
}

TEST(GroovePlaying, ChokePartnersOnOneStepSoundInWrittenOrderOpenLast) {
    int stacks = 0;
    for (const GrooveInfo& row : grooveTable()) {
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row);
        const auto& group = chokeGroups().group[row.genre];
        const std::vector<int> keys = keysInTextOrder(row);
        for (int step = 0; step < g.steps; ++step) {
            std::map<int, std::vector<int>> partners;   // choke group -> keys hit here, in text order
            for (int key : keys)
                if (group[key % 100] != 0 && hit(g, key, step)) partners[group[key % 100]].push_back(key);
            for (const auto& [choke, onStep] : partners) {
                std::set<int> pads;
                bool withOpen = false;
                for (int key : onStep) {
                    pads.insert(key % 100);
                    withOpen = withOpen || categoryOf(row.genre, key % 100) == "ohat";
                }
                if (pads.size() < 2 || !withOpen) continue;
                ++stacks;
                // The builder keeps plain hits of one step in written order; a doubled hit's second
                // stroke comes half a step later whatever the order, and cuts the open one.
                bool open = false;
                for (int key : onStep) {
                    EXPECT_LT(key, 100) << "doubled choke partner on step " << step;
                    const bool isOpen = categoryOf(row.genre, key % 100) == "ohat";
                    EXPECT_FALSE(open && !isOpen) << "a closed sound written after the open one on step " << step;
                    open = open || isOpen;
                }
                EXPECT_TRUE(row.id == kHouseMain || row.id == kHouseMainFill || row.id == kTrapDrill)
                    << "closed and open sounds stacked on step " << step;
            }
        }
    }
    EXPECT_GT(stacks, 0) << "the quoted House Main writes a hat ghost under each open hat";
}

TEST(GroovePlaying, EverySwungRowHasAHitTheSwingMoves) {
    int swung = 0;
    for (const GrooveInfo& row : grooveTable()) {
        if (row.swing <= 0.0f) continue;
        ++swung;
        const Grid g = Grid::of(row);
        auto plain = [](int, int key, const std::string&) { return key < 100; };
        EXPECT_GT(countHits(g, plain, [](int j, char) { return j % 2 == 1; }), 0) << row.name;
    }
    EXPECT_GT(swung, 1000);
}

TEST(GroovePlaying, FourOnTheFloorStaysOnTheFloor) {
    for (const GrooveInfo& row : grooveTable()) {
        if (leavesThePulse(row)) continue;
        SCOPED_TRACE(row.name);
        // Broken techno is the one house or techno style whose kick leaves the beats by name.
        if ((row.genre == 0 || row.genre == 1) && styleOf(row) != "Techno Broken") {
            EXPECT_TRUE(kickOnEveryBeat(row));
        }
        if (row.baseId >= 0 && kickOnEveryBeat(mainOf(row))) {
            EXPECT_TRUE(kickOnEveryBeat(row));
        }
    }
}

// Feet play the kick pads and the hi-hat pedal; everything else takes a hand.
TEST(GroovePlaying, AcousticRowsNeedTwoHandsAndTwoFeet) {
    for (const GrooveInfo& row : grooveTable()) {
        if (!isAcousticGenre(row.genre)) continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row);
        for (int step = 0; step < g.steps; ++step) {
            std::set<int> hands, feet, kicks;
            for (const auto& [key, cells] : g.rows) {
                if (!hit(g, key, step)) continue;
                const int pad = key % 100;
                const bool kick = categoryOf(row.genre, pad) == "kick";
                (kick || pad == 8 ? feet : hands).insert(pad);
                if (kick) kicks.insert(pad);
            }
            EXPECT_LE(hands.size(), 2u) << "step " << step;
            EXPECT_LE(feet.size(), 2u) << "step " << step;
            EXPECT_LE(kicks.size(), 1u) << "one foot per kick note, step " << step;
        }
    }
}

TEST(GroovePlaying, NoPadIsWrittenTwiceOnOneStep) {
    for (const GrooveInfo& row : grooveTable()) {
        const Grid g = Grid::of(row);
        for (const auto& [key, cells] : g.rows) {
            if (key < 100) continue;
            for (int step = 0; step < g.steps; ++step)
                EXPECT_FALSE(hit(g, key, step) && hit(g, key % 100, step)) << row.name << " pad " << key % 100 << " step " << step;
        }
    }
}

}  // namespace
