// The groove table's rows obey the id scheme, the row order, the names and the value sets, and
// every pattern reads to its end; lookups and id arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "grooves/GrooveBuilder.h"
#include "grooves/GrooveTable.h"

namespace {

// Lookups in these sets are exact float matches, so a table row with a new tempo, swing or feel
// needs its value added here.
const std::set<float> kTempos = {60, 64, 66, 68, 70, 72, 74, 76, 78, 80, 81, 82, 84, 86, 88, 90,
                                 92, 94, 96, 98, 100, 101, 104, 108, 110, 112, 116, 117, 118, 120,
                                 121, 122, 124, 126, 127, 128, 130, 132, 134, 135, 136, 137, 138,
                                 140, 142, 144, 145, 150, 155, 160, 162, 164, 165, 166, 168, 170,
                                 172, 174, 175, 180, 190, 200, 220};
// The negative swing must have the same digits as the table: -1.0f / 3.0f is a different float and
// would not be found.
const std::set<float> kSwings = {0.0f, 0.05f, 0.06f, 0.08f, 0.1f, 0.12f, 0.14f, 0.15f, 0.16f,
                                 0.18f, 0.2f, 0.22f, 0.24f, 0.26f, 0.33f, -0.333333f};
const std::set<float> kFeels = {0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f,
                                0.85f, 0.9f, 1.0f, 1.1f, 1.15f, 1.2f, 1.3f, 1.4f, 1.5f, 1.55f, 1.6f};

// Position of a row in the table order: genre, then main grooves and their variations and feels
// by slot, then the genre's stand-alone grooves.
std::tuple<int, int, int, int, int> orderKey(const GrooveInfo& row) {
    // Tuples compare from left to right, so the second element puts a genre's stand-alone grooves
    // after its other rows whatever their slots. House slot 4 gives {0, 1, 4, 0, 0} and sorts
    // after a House style in slot 5.
    const int slot = grooveSlotOf(row.id);
    if (isStandAloneSlot(row.genre, slot)) return {row.genre, 1, slot, 0, 0};
    // The cast relies on GrooveIdKind listing its kinds in table order.
    const int kind = static_cast<int>(grooveIdKind(row.id));
    return {row.genre, 0, slot, kind, grooveKindIndexOf(row.id)};
}

std::string expectedName(const GrooveInfo& row) {
    const std::string style = grooveStyleName(row.genre, grooveSlotOf(row.id));
    // Main grooves are their own base and stand-alone ones have a negative base; both carry the
    // bare style name. Others append the variation, as in "House Main Fill".
    if (row.id == row.baseId || row.baseId < 0) return style;
    return style + " " + row.variationName;
}

std::string expectedVariationName(const GrooveInfo& row) {
    switch (grooveIdKind(row.id)) {
        // Stand-alone grooves have the Base kind too, so only the negative baseId tells them from
        // a main groove.
        case GrooveIdKind::Base: return row.baseId < 0 ? "" : "Main";
        case GrooveIdKind::Variation: return grooveVariationName(grooveKindIndexOf(row.id));
        case GrooveIdKind::Feel: return grooveFeelName(grooveKindIndexOf(row.id));
    }
    return "?";
}

// Every row of a pattern has exactly `steps` cells of the five cell characters, on pads 0-29.
::testing::AssertionResult patternIsWellFormed(const GrooveInfo& row) {
    // Splits the text without the parser, because the parser accepts rows that are too short or
    // too long and would not report them.
    std::string text = row.pattern;
    size_t at = 0;
    while (at < text.size()) {
        // For a last row without a semicolon find returns npos, the largest size_t, so min picks
        // the end of the text.
        const size_t end = std::min(text.find(';', at), text.size());
        const std::string part = text.substr(at, end - at);
        const size_t colon = part.find(':');
        if (colon == std::string::npos) return ::testing::AssertionFailure() << "no ':' in " << part;
        const int n = std::stoi(part.substr(0, colon));
        // The hundreds mark a doubled row, so 102 counts as pad 2.
        if (n % 100 > 29 || n < 0) return ::testing::AssertionFailure() << "pad of " << part;
        const std::string cells = part.substr(colon + 1);
        if (cells.size() != row.steps) return ::testing::AssertionFailure() << "cells of " << part;
        if (cells.find_first_not_of("Xxo.-") != std::string::npos) {
            return ::testing::AssertionFailure() << "cell characters of " << part;
        }
        // Steps over the semicolon. After the last row this lies at or past the end, so a closing
        // semicolon does not start an empty row.
        at = end + 1;
    }
    GrooveState parsed;
    if (!parseGroovePattern(row.pattern, static_cast<int>(row.steps), 0.0f, parsed)) {
        return ::testing::AssertionFailure() << "the parser stopped early";
    }
    return ::testing::AssertionSuccess();
}

TEST(GrooveTable, EveryRowFollowsTheSchemeOrderNamesAndValueSets) {
    const auto rows = grooveTable();
    // An empty table would pass the loop below without checking anything.
    ASSERT_FALSE(rows.empty());
    std::set<int> ids;
    for (size_t r = 0; r < rows.size(); ++r) {
        const GrooveInfo& row = rows[r];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id " << row.id;
        ASSERT_GE(row.id, 0);
        ASSERT_GE(row.genre, 0);
        ASSERT_LT(row.genre, kGrooveGenreCount);
        EXPECT_EQ(grooveGenreOf(row.id), row.genre);
        const int slot = grooveSlotOf(row.id);
        // Unused slots have an empty style name, so this rejects an id that points at one.
        ASSERT_STRNE(grooveStyleName(row.genre, slot), "");
        if (isStandAloneSlot(row.genre, slot)) {
            EXPECT_EQ(grooveIdKind(row.id), GrooveIdKind::Base);
            EXPECT_EQ(row.baseId, -1);
        } else {
            EXPECT_EQ(row.baseId, grooveBaseOf(row.id));
            // A variation or feel needs its main groove in the table; findGroove gives a row
            // index, or -1 if there is none.
            EXPECT_NE(findGroove(row.baseId), -1) << "no main groove for its style";
            if (grooveIdKind(row.id) == GrooveIdKind::Variation) {
                // Variation indices start at 1, as index 0 has no name, whereas feels start at 0.
                EXPECT_GE(grooveKindIndexOf(row.id), 1);
            }
            if (grooveIdKind(row.id) == GrooveIdKind::Feel) {
                EXPECT_LT(grooveKindIndexOf(row.id), kFeelKinds);
            }
        }
        EXPECT_EQ(row.variationName, expectedVariationName(row));
        const std::string name = expectedName(row);
        EXPECT_LE(std::strlen(row.name), 31u);
        // Names are limited to 31 characters. A longer one must be shortened in the table, so its
        // exact text is checked only when the full name fits.
        if (name.size() <= 31) {
            EXPECT_EQ(row.name, name);
        }
        EXPECT_TRUE(kTempos.count(row.tempo)) << row.tempo;
        EXPECT_TRUE(kSwings.count(row.swing)) << row.swing;
        EXPECT_TRUE(kFeels.count(row.feel)) << row.feel;
        EXPECT_TRUE(row.steps == 16 || row.steps == 32 || row.steps == 48 || row.steps == 64);
        EXPECT_TRUE(patternIsWellFormed(row));
        if (r > 0) {
            // The strict comparison also rejects two neighbouring rows with the same key.
            EXPECT_LT(orderKey(rows[r - 1]), orderKey(row)) << "row " << r << " out of order";
        }
    }
}

TEST(GrooveTable, LookupsFindRowsAndMissNothingElse) {
    const auto rows = grooveTable();
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(findGroove(rows[r].id), static_cast<int>(r));
    // Numbers around the edges of the id ranges, such as 22264, one past the largest feel id. An
    // id that the table does use is skipped, so adding rows does not break the test.
    for (int id : {-1, 1, 4095, 4096, 16383, 22264, 1 << 30}) {
        if (std::none_of(rows.begin(), rows.end(), [&](const GrooveInfo& g) { return g.id == id; })) {
            EXPECT_EQ(findGroove(id), -1) << id;
        }
    }
    // Both functions return a position in the table, not an id.
    EXPECT_EQ(firstGrooveOfGenre(0), findGroove(0));   // "House Main", slot 0
    EXPECT_EQ(rows[firstGrooveOfGenre(6)].genre, 6);
    EXPECT_EQ(firstGrooveOfGenre(-1), -1);
    EXPECT_EQ(firstGrooveOfGenre(kGrooveGenreCount), -1);
}

TEST(GrooveTable, IdArithmeticForKitChanges) {
    // House style 3 -> Techno style 3; a "Break" variation and an "Accents" feel keep their kind.
    EXPECT_EQ(grooveIdOnBase(3, grooveBaseId(1, grooveSlotOf(3))), 19);
    const int houseBreak = grooveVariationId(3, 4);
    EXPECT_EQ(houseBreak, 4096 + 8 * 3 + 4);
    EXPECT_EQ(grooveSlotOf(houseBreak), 3);
    // Only the base part changes: 4096 + 8 * 3 + 4 = 4124 becomes 4096 + 8 * 19 + 4 = 4252, still
    // variation 4.
    EXPECT_EQ(grooveIdOnBase(houseBreak, 19), 4096 + 8 * 19 + 4);
    // The base is 22 * 16 + 15 = 367, the last slot of the last genre.
    const int largest = grooveFeelId(grooveBaseId(22, 15), 7);
    EXPECT_EQ(largest, 22263);
    EXPECT_EQ(grooveIdKind(largest), GrooveIdKind::Feel);
    EXPECT_EQ(grooveGenreOf(largest), 22);
    EXPECT_EQ(grooveSlotOf(largest), 15);
    EXPECT_EQ(grooveKindIndexOf(largest), 7);
    // The last variation id of the last genre stays below the first feel id.
    EXPECT_EQ(grooveIdKind(grooveVariationId(grooveBaseId(22, 15), 7)), GrooveIdKind::Variation);
    // Base 5 is genre 0 slot 5 and base 21 is genre 1 slot 5; the feel index 2 is kept.
    EXPECT_EQ(grooveIdOnBase(grooveFeelId(5, 2), 21), grooveFeelId(21, 2));
}

TEST(GrooveTable, NamesOfGenresStylesVariationsAndFeels) {
    EXPECT_STREQ(grooveGenreName(0), "House");
    EXPECT_STREQ(grooveGenreName(22), "Metal");
    EXPECT_STREQ(grooveGenreName(23), "");
    EXPECT_STREQ(grooveStyleName(9, 15), "Breakbeat Chemical Block");
    // Indices without an entry give an empty string and not a null pointer, so callers can compare
    // or print the result directly.
    EXPECT_STREQ(grooveStyleName(12, 10), "");   // Latin has ten styles
    EXPECT_STREQ(grooveStyleName(-1, 0), "");
    int styles = 0, standAlone = 0;
    for (int g = 0; g < kGrooveGenreCount; ++g) {
        for (int s = 0; s < kGrooveSlotsPerGenre; ++s) {
            // Slots with no name are unused and must not enter either count.
            if (*grooveStyleName(g, s) == '\0') continue;
            (isStandAloneSlot(g, s) ? standAlone : styles) += 1;
        }
    }
    // These totals have to be changed together with the style names when a style is added or
    // removed.
    EXPECT_EQ(styles, 293);
    EXPECT_EQ(standAlone, 21);
    EXPECT_TRUE(isStandAloneSlot(0, 4));
    EXPECT_FALSE(isStandAloneSlot(0, 0));
    EXPECT_STREQ(grooveVariationName(5), "Fill");
    EXPECT_STREQ(grooveVariationName(0), "");
    EXPECT_STREQ(grooveFeelName(0), "Tight");
    EXPECT_STREQ(grooveFeelName(7), "Accents");
    EXPECT_STREQ(grooveFeelName(8), "");
}

}  // namespace
