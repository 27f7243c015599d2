// The committed groove table is the generator's output, and its figures: rows per genre, styles
// per variation and feel, step counts, swing and feel counts, ids, pads, doubled rows, the rows
// quoted in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/BuiltinKits.h"
#include "grooves/GrooveBuilder.h"
#include "tests/groovetable/GrooveGrid.h"
#include "tools/groovegen/GrooveGen.h"

using namespace groovetest;

namespace {

// Main rows carry their own id as baseId (Trap Drill is 99 and 99) and variations carry their
// main's id, so a negative baseId, as on House Fill, marks a row that stands outside any style.
bool isStyleRow(const GrooveInfo& row) { return row.baseId >= 0; }

// Rows are compared by position, not looked up by id, so a row moved in either list fails here
// even when its content is unchanged.
TEST(GrooveTableContent, CommittedRowsAreTheGeneratorsOutput) {
    const auto generated = groovegen::generateGrooveRows();
    const auto rows = grooveTable();
    // The sizes must match before the loop, because it indexes the generated list with the table's
    // row numbers.
    ASSERT_EQ(generated.size(), rows.size()) << "regenerate grooves/GrooveRows.inc with tools/groovegen";
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& g = generated[r];
        const GrooveInfo& t = rows[r];
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.id, t.id);
        EXPECT_EQ(g.genre, t.genre);
        EXPECT_EQ(g.baseId, t.baseId);
        EXPECT_EQ(g.name, t.name);
        EXPECT_EQ(g.variationName, t.variationName);
        // Tempo, swing and feel are compared without tolerance, so the generated value and the
        // committed literal must be the very same float.
        EXPECT_EQ(g.tempo, t.tempo);
        EXPECT_EQ(g.swing, t.swing);
        EXPECT_EQ(g.feel, t.feel);
        EXPECT_EQ(g.steps, t.steps);
        EXPECT_EQ(g.pattern, t.pattern);
    }
}

TEST(GrooveTableContent, RowsPerGenreAndStylesPerVariationAndFeel) {
    // Indexed by genre number. The entries add up to the 3935 rows checked below, so adding a
    // groove changes both figures, and the count of its kind as well.
    const int expectedRows[kGrooveGenreCount] = {226, 191, 201, 192, 191, 220, 224, 212, 226, 214, 192, 208,
                                                 118, 141, 144, 144, 71, 82, 83, 77, 226, 167, 185};
    const auto rows = grooveTable();
    EXPECT_EQ(rows.size(), 3935u);
    int perGenre[kGrooveGenreCount] = {};
    std::map<std::string, int> perKind;
    int standAlone = 0, largest = 0;
    for (const GrooveInfo& row : rows) {
        ++perGenre[row.genre];
        if (isStyleRow(row)) ++perKind[row.variationName];
        else ++standAlone;
        largest = std::max(largest, row.id);
    }
    for (int g = 0; g < kGrooveGenreCount; ++g) EXPECT_EQ(perGenre[g], expectedRows[g]) << "genre " << g;
    // Whole maps are compared, so a kind missing here, or a new spelling of a variation name,
    // fails just like a wrong count. These counts sum to 3914, and the 21 stand-alone rows make up
    // the rest of the 3935.
    const std::map<std::string, int> expectedKinds = {
        {"Main", 293}, {"Variation", 293}, {"Busy", 293}, {"Break", 293}, {"Fill", 293}, {"Loose", 293},
        {"Ghost notes", 281}, {"Intro", 275}, {"Syncopated", 264}, {"Accents", 257}, {"Tight", 242},
        {"Sparse", 241}, {"Crash in", 220}, {"Ride", 142}, {"Open hats", 133}, {"Half time", 101}};
    EXPECT_EQ(perKind, expectedKinds);
    EXPECT_EQ(standAlone, 21);
    EXPECT_EQ(largest, 22263);
}

TEST(GrooveTableContent, StepsSwingAndFeelCounts) {
    // Keyed by step count, so a row of some new length adds an entry and fails the comparison
    // below. At 16 steps a bar, the four lengths are one to four bars.
    std::map<unsigned, int> steps;
    int tripletRows = 0, withoutFeel = 0;
    for (const GrooveInfo& row : grooveTable()) {
        ++steps[row.steps];
        if (row.feel == 0.0f) ++withoutFeel;
        // An exact match on the float literal picks out the triplet rows. A row written with more
        // or fewer digits would be passed over here and show up only as a wrong total.
        if (row.swing != -0.333333f) continue;
        ++tripletRows;
        // The style name is searched rather than the row's name, because a long row name is cut
        // within its style part and could lose the very word looked for.
        const std::string name = grooveStyleName(row.genre, grooveSlotOf(row.id));
        SCOPED_TRACE(row.name);
        const bool tripletStyle = row.genre == 21 || name.find("Shuffle") != std::string::npos ||
                                  name.find("Bolero") != std::string::npos;
        EXPECT_TRUE(tripletStyle);
        // Triplet notes are written on odd steps, and no straight eighth sits between them.
        const Grid g = Grid::of(row);
        // One hit on an odd step is enough. Orchestral Bolero passes with pad 4, which has an x on
        // steps 7 and 15.
        EXPECT_GT(countHits(g, anyPad(), [](int j, char) { return j % 2 == 1; }), 0);
    }
    EXPECT_EQ(steps, (std::map<unsigned, int>{{16, 1078}, {32, 2368}, {48, 2}, {64, 487}}));
    EXPECT_EQ(tripletRows, 148);
    EXPECT_EQ(withoutFeel, 885);
}

// Any longer pattern or denser groove changes these two maxima, so they serve as exact figures for
// the table and not as upper limits. The text length leaves out the terminating zero.
TEST(GrooveTableContent, LongestTextAndMostHits) {
    size_t longest = 0;
    int mostHits = 0;
    GrooveState built;
    for (const GrooveInfo& row : grooveTable()) {
        longest = std::max(longest, std::strlen(row.pattern));
        buildGroove(row.id, built, GrooveSpeed::Normal, kAsWritten, 0.0f, nullptr, ~0ull);
        mostHits = std::max(mostHits, built.count);
    }
    EXPECT_EQ(longest, 672u);
    EXPECT_EQ(mostHits, 175) << "doubled hits counted twice";
}

// A row key holds the pad in its last two digits, and 100 is added for double strokes: 102 is pad
// 2 doubled. Hence keys stay below 200.
TEST(GrooveTableContent, PadsSoundInTheGenresKitAndDoubleStrokesAreRollsOfDrums) {
    const std::set<int> rollPads = {1, 2, 5, 8, 20, 24, 25, 27};
    std::set<int> doubledPads;
    for (const GrooveInfo& row : grooveTable()) {
        SCOPED_TRACE(row.name);
        for (const auto& [n, cells] : Grid::of(row).rows) {
            const int pad = n % 100;
            ASSERT_GE(n, 0);
            ASSERT_LT(n, 200);
            // This stops the test before the pad number is used as an index into the layout on the
            // next line.
            ASSERT_LE(pad, 29);
            EXPECT_STRNE(kBuiltinPadLayouts[row.genre][pad].name, "") << "pad " << pad << " is empty in this kit";
            EXPECT_NE(cells.find_first_not_of('-'), std::string::npos) << "empty row " << n;
            if (n < 100) continue;
            doubledPads.insert(pad);
            EXPECT_TRUE(rollPads.count(pad)) << "doubled pad " << pad;
            // A double stroke needs a short sound: no kick, cymbal, open hat or effect.
            const std::string_view c = categoryOf(row.genre, pad);
            EXPECT_TRUE(c == "snare" || c == "tom" || c == "hat" || c == "perc") << pad << " " << c;
        }
    }
    // Equality works both ways: no other pad may be doubled, and each roll pad has to be doubled
    // in at least one row.
    EXPECT_EQ(doubledPads, rollPads);
}

// Against the kits as built: a pad has sound when it has a name or a layer switched on.
TEST(GrooveTableContent, EveryPadAGroovePlaysSoundsInTheBuiltGenreKit) {
    bool sounds[kGrooveGenreCount][kPadCount] = {};
    for (int g = 0; g < kGrooveGenreCount; ++g) {
        const DrumKit kit = buildBuiltinKit(g);
        for (int p = 0; p < kPadCount; ++p) {
            sounds[g][p] = kit.pads[p].name[0] != '\0';
            for (const DrumLayer& layer : kit.pads[p].layers) sounds[g][p] = sounds[g][p] || layer.isOn();
            // The built kit and the layout must agree in both directions, so a pad without a
            // layout name has to be silent. The bound is tested first because the layout may hold
            // fewer pads than the kit.
            EXPECT_EQ(sounds[g][p], p < kBuiltinLayoutPads && kBuiltinPadLayouts[g][p].name[0] != 0) << g << "/" << p;
        }
    }
    for (const GrooveInfo& row : grooveTable())
        for (const auto& entry : Grid::of(row).rows) EXPECT_TRUE(sounds[row.genre][entry.first % 100]) << row.name;
}

// A feel that finds nothing of its kind to change in its pattern (a groove already played tight)
// differs by how loosely it is played.
TEST(GrooveTableContent, NoTwoRowsOfAStyleAreAlike) {
    // Per style, the pairs of pattern and feel seen so far. Inserting a pair already there returns
    // false, so rows sharing a pattern need different feels; a difference in name, tempo or swing
    // alone doesn't count.
    std::map<int, std::set<std::pair<std::string, float>>> played;
    for (const GrooveInfo& row : grooveTable()) {
        if (!isStyleRow(row)) continue;
        EXPECT_TRUE(played[row.baseId].insert({row.pattern, row.feel}).second) << row.name;
    }
}

TEST(GrooveTableContent, TheRowsQuotedInFullAreExact) {
    struct Quoted {
        int id, genre, baseId;
        const char* name;
        const char* variation;
        float tempo, swing, feel;
        unsigned steps;
        const char* pattern;
    };
    // Each pattern entry is a key, a colon and one character per step. House Main Fill shows how a
    // fill sits on its main: through step 23 it matches House Main, then the hats stop, the kick
    // plays a last time on step 24 and the fill's own pads take over.
    const Quoted quoted[] = {
        {0, 0, 0, "House Main", "Main", 124, 0.1f, 0.25f, 32,
         "0:X---x---X---x---X---x---X---x---;3:----x-------x-------x-------x---;6:x-.-x-.xx-.-x-.-x-.-x-.xx-.-x-.-;10:--x---x---x---x---x---x---x---x-;16:..o...o...o...o...o...o...o...o.;18:----------x--x-----x------x-----;19:------x---------------x---------"},
        {4101, 0, 0, "House Main Fill", "Fill", 124, 0.1f, 0.25f, 32,
         "0:X---x---X---x---X---x---X-------;2:------------------------xo-----X;3:----x-------x-------x-----------;6:x-.-x-.xx-.-x-.-x-.-x-.x--------;7:------------------------------X-;10:--x---x---x---x---x---x---------;11:----------------------------xx--;14:--------------------------xx----;16:..o...o...o...o...o...o.--------;18:----------x--x-----x------------;19:------x---------------x---------"},
        {4, 0, -1, "House Fill", "", 124, 0.1f, 0.25f, 16,
         "0:X---x---X-------;2:----------..xxXX;3:----x-----------;6:x-x-------------;11:--------x-x-----;14:----x-x---------"},
        {99, 6, 99, "Trap Drill", "Main", 142, 0, 0.1f, 32,
         "2:--------X---------------X-------;6:x-xx-xx-x-xx-xx-x-xx-xx-x-xx-xx-;10:-------------o---------------o--;16:X---------X--------X------X-----;23:---x-----------x---x-----------x;102:----------------------------ooxX"},
        {262, 16, 262, "Orchestral Bolero", "Main", 76, -0.333333f, 0.5f, 32,
         "0:X---------------X---------------;2:--------x---------------o-------;4:x--.o--xx--.o-oxx--.o--xx--.o-ox;16:----------------------------o-x-"},
    };
    for (const Quoted& q : quoted) {
        // findGroove gives a table position, negative when the id is absent, so it has to be
        // checked before it is used as an index.
        const int r = findGroove(q.id);
        ASSERT_GE(r, 0) << q.name;
        const GrooveInfo& row = grooveTable()[static_cast<size_t>(r)];
        EXPECT_EQ(row.genre, q.genre);
        EXPECT_EQ(row.baseId, q.baseId);
        EXPECT_STREQ(row.name, q.name);
        EXPECT_STREQ(row.variationName, q.variation);
        EXPECT_EQ(row.tempo, q.tempo);
        EXPECT_EQ(row.swing, q.swing);
        EXPECT_EQ(row.feel, q.feel);
        EXPECT_EQ(row.steps, q.steps);
        EXPECT_STREQ(row.pattern, q.pattern);
    }
}

TEST(GrooveTableContent, LongNamesAreShortenedAtTheStyleName) {
    int shortened = 0;
    for (const GrooveInfo& row : grooveTable()) {
        // Main rows are skipped because their name is the style name alone, with no variation
        // added: Trap Drill, not Trap Drill Main.
        if (!isStyleRow(row) || row.id == row.baseId) continue;
        const std::string style = grooveStyleName(row.genre, grooveSlotOf(row.id));
        const std::string full = style + " " + row.variationName;
        if (full.size() <= 31) continue;
        ++shortened;
        const std::string name = row.name;
        EXPECT_LE(name.size(), 31u) << name;
        const std::string tail = std::string(" ") + row.variationName;
        EXPECT_TRUE(name.ends_with(tail)) << name;
        // What precedes the variation must be a leading piece of the style name. In the example
        // below, " Accents" takes 8 of the 31 characters and leaves 23 for "Breakbeat Chemical
        // Bloc".
        EXPECT_TRUE(style.starts_with(name.substr(0, name.size() - tail.size()))) << name;
    }
    // Without this, the test would pass unnoticed if no name were long enough to be checked.
    EXPECT_GT(shortened, 0);
    const int r = findGroove(grooveFeelId(grooveBaseId(9, 15), 7));
    ASSERT_GE(r, 0);
    EXPECT_STREQ(grooveTable()[static_cast<size_t>(r)].name, "Breakbeat Chemical Bloc Accents");
}

}  // namespace
