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
bool isTraditionalGenre(int genre) { return genre >= 12 && genre <= 15; }
bool isFeel(const GrooveInfo& row) { return row.baseId >= 0 && grooveIdKind(row.id) == GrooveIdKind::Feel; }

std::string styleOf(const GrooveInfo& row) { return grooveStyleName(row.genre, grooveSlotOf(row.id)); }

const GrooveInfo& mainOf(const GrooveInfo& row) {
    return grooveTable()[static_cast<size_t>(findGroove(row.baseId))];
}

// The main groove as the row takes it up, repeated or cut to the row's length.
Grid mainGridOf(const GrooveInfo& row) {
    return withoutHatsUnderOpenOnes(Grid::of(mainOf(row)).tiled(static_cast<int>(row.steps)), row.genre);
}

// The hat or ride row with the most hits, -1 when none.
int timeKeeperOf(const Grid& g, int genre) {
    int best = -1, most = 0;
    for (const auto& [key, cells] : g.rows) {
        const std::string_view c = categoryOf(genre, key % 100);
        if (key >= 100 || (c != "hat" && c != "ride")) continue;
        const int hits = countHits(g, [key](int, int n, const std::string&) { return n == key; }, anyStep());
        if (hits > most) { best = key; most = hits; }
    }
    return best;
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

TEST(GroovePlaying, FeelsKeepTheOneDropTheJazzHatFootAndTheStrokesOfATraditionalRhythm) {
    int oneDropRows = 0, traditionalRows = 0;
    for (const GrooveInfo& row : grooveTable()) {
        if (!isFeel(row) && std::string(row.variationName) != "Crash in") continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row);
        if (styleOf(row) == "GM One Drop") {
            ++oneDropRows;
            EXPECT_GT(countHits(g, padsOf(row.genre, {"kick"}), anyStep()), 0);
            EXPECT_EQ(countHits(g, padsOf(row.genre, {"kick"}), [](int j, char) { return j % 16 != 8; }), 0) << "the kick drops on three alone";
        }
        // The jazz drummer's hi-hat foot on two and four plays through every feel.
        if (row.genre == 21 && isFeel(row) && mainGridOf(row).rows.count(8)) {
            const Grid m = mainGridOf(row);
            for (int j = 4; j < g.steps; j += 8) {
                if (hit(m, 8, j)) {
                    EXPECT_TRUE(hit(g, 8, j)) << "hat foot at " << j;
                }
            }
        }
        if (!isTraditionalGenre(row.genre) || !isFeel(row)) continue;
        ++traditionalRows;
        // Every doum and tek of the main groove is still struck on its step.
        const Grid m = mainGridOf(row);
        for (const auto& [key, cells] : m.rows) {
            const std::string_view c = categoryOf(row.genre, key % 100);
            if (c != "kick" && c != "snare") continue;
            for (int j = 0; j < m.steps; ++j) {
                if (velocityOf(cells[static_cast<size_t>(j)]) > 0.35) {
                    EXPECT_TRUE(hit(g, key, j) || hit(g, key % 100, j)) << "pad " << key << " step " << j;
                }
            }
        }
    }
    EXPECT_GT(oneDropRows, 5);
    EXPECT_GT(traditionalRows, 200);
}

// Sparse and Intro keep the time keeper in every bar, on places the main groove plays it: a hat
// on the off-beats stays on the off-beats.
TEST(GroovePlaying, SparseAndIntroThinTheTimeKeeperOnItsOwnPlaces) {
    for (const GrooveInfo& row : grooveTable()) {
        const std::string kind = row.variationName;
        if (kind != "Sparse" && kind != "Intro") continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row), m = mainGridOf(row);
        const int keeper = timeKeeperOf(m, row.genre);
        if (keeper < 0) continue;
        for (int bar = 0; bar < g.steps / 16; ++bar) {
            int kept = 0, written = 0;
            for (int j = 16 * bar; j < 16 * bar + 16; ++j) {
                kept += hit(g, keeper, j) ? 1 : 0;
                written += hit(m, keeper, j) ? 1 : 0;
                if (hit(g, keeper, j)) {
                    EXPECT_TRUE(hit(m, keeper, j)) << "step " << j;
                }
            }
            if (written > 0) {
                EXPECT_GT(kept, 0) << "bar " << bar;
            }
        }
    }
}

// Accents bring out each row's own accents: a note the main groove plays louder than another of
// its row is never the softer one, ghosts stay ghosts, no note comes or goes.
TEST(GroovePlaying, AccentsFollowEachRowsOwnAccents) {
    for (const GrooveInfo& row : grooveTable()) {
        if (std::string(row.variationName) != "Accents") continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row), m = mainGridOf(row);
        ASSERT_EQ(g.rows.size(), m.rows.size());
        for (const auto& [key, cells] : m.rows) {
            for (int a = 0; a < m.steps; ++a) {
                const double va = velocityOf(m.at(key, a)), wa = velocityOf(g.at(key, a));
                EXPECT_EQ(va > 0.0, wa > 0.0) << "pad " << key << " step " << a;
                if (m.at(key, a) == '.') {
                    EXPECT_EQ(g.at(key, a), '.') << "pad " << key << " step " << a;
                }
                for (int b = 0; b < m.steps; ++b) {
                    const double vb = velocityOf(m.at(key, b));
                    if (va > vb && vb > 0.0) {
                        EXPECT_GE(wa, velocityOf(g.at(key, b))) << "pad " << key << " steps " << a << " " << b;
                    }
                }
            }
        }
    }
}

// Tight takes away (ghosts, double strokes, the open hat over a closed-hat groove, a lone
// ornament) and adds nothing.
TEST(GroovePlaying, TightAddsNoStroke) {
    for (const GrooveInfo& row : grooveTable()) {
        if (std::string(row.variationName) != "Tight") continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row), m = mainGridOf(row);
        for (const auto& [key, cells] : g.rows)
            for (int j = 0; j < g.steps; ++j) {
                if (!hit(g, key, j)) continue;
                const bool written = hit(m, key, j) || hit(m, key + 100, j);
                const bool closedFromOpen = key == 6 && (hit(m, 10, j) || hit(m, 26, j));
                EXPECT_TRUE(written || closedFromOpen) << "pad " << key << " step " << j;
            }
    }
}

// The main groove's fill is its genre's own in every drum kit; a percussion fill plays only the
// groove's instruments.
TEST(GroovePlaying, FillsBelongToTheirGenre) {
    std::map<std::string, std::string> mainFills;   // last half bar -> genre's main groove
    for (const GrooveInfo& row : grooveTable()) {
        if (std::string(row.variationName) != "Fill") continue;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row);
        if (!isDrumGenre(row.genre)) {
            const Grid m = Grid::of(mainOf(row));
            for (const auto& [key, cells] : g.rows) EXPECT_TRUE(m.rows.count(key)) << "pad " << key;
            continue;
        }
        if (grooveSlotOf(row.id) != 0) continue;
        std::string phrase;
        for (const auto& [key, cells] : g.rows) phrase += std::to_string(key) + ":" + cells.substr(cells.size() - 8) + ";";
        const auto [at, fresh] = mainFills.insert({phrase, row.name});
        EXPECT_TRUE(fresh) << "the same fill as " << at->second;
    }
    EXPECT_EQ(mainFills.size(), 15u);
}

// Traditional rhythms keep their own cycle: no stroke stands alone on beats two and four.
TEST(GroovePlaying, TraditionalRhythmsTakeNoBackbeat) {
    const std::set<std::string> popular = {"Afrobeat", "Afro Highlife", "Afro Amapiano", "Afro Soukous", "Bhangra", "Bollywood Dance"};
    int styles = 0;
    for (const GrooveInfo& row : grooveTable()) {
        const std::string style = row.baseId >= 0 ? styleOf(row) : "";
        if (!(isTraditionalGenre(row.genre) || style == "Bells Gamelan") || popular.count(style) || row.baseId < 0) continue;
        styles += row.id == row.baseId ? 1 : 0;
        SCOPED_TRACE(row.name);
        const Grid g = Grid::of(row);
        for (const auto& [key, cells] : g.rows) {
            const std::string_view c = categoryOf(row.genre, key % 100);
            if (c != "snare" && c != "clap") continue;
            for (int bar = 0; bar < g.steps / 16; ++bar) {
                std::set<int> strokes;
                for (int j = 0; j < 16; ++j)
                    if (velocityOf(g.at(key, 16 * bar + j)) > 0.35) strokes.insert(j);
                EXPECT_NE(strokes, (std::set<int>{4, 12})) << "pad " << key << " bar " << bar;
            }
        }
    }
    EXPECT_EQ(styles, 41);
}

// A drummer's hand gives the hat or ride its accents: no acoustic main groove plays its time at
// one velocity.
TEST(GroovePlaying, AcousticTimeIsAccented) {
    int grooves = 0;
    for (const GrooveInfo& row : grooveTable()) {
        if (row.id != row.baseId || !isAcousticGenre(row.genre)) continue;
        const Grid g = Grid::of(row);
        for (const auto& [key, cells] : g.rows) {
            const std::string_view c = categoryOf(row.genre, key % 100);
            if (key >= 100 || key == 8 || (c != "hat" && c != "ride")) continue;
            std::set<char> velocities;
            for (char v : cells)
                if (v != '-') velocities.insert(v);
            // Time is at least a hit a beat; a tambourine on two and four is not.
            if (std::count_if(cells.begin(), cells.end(), [](char v) { return v != '-'; }) < g.steps / 4) continue;
            ++grooves;
            EXPECT_GT(velocities.size(), 1u) << row.name << " pad " << key;
        }
    }
    EXPECT_GT(grooves, 40);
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
