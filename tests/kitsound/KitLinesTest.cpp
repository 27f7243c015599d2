// The built-in kits' texts, read strictly: every pad line and FX text is well formed with every
// value inside its row's range (built-in texts are applied unclamped), every pad has the name and
// category word of its layout, and the fixed columns of every row stay as the table gives them.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/BuiltinPadLayouts.h"
#include "engine/ParamInfo.h"

namespace {

// Splits at every separator and keeps empty parts: n separators give n + 1 parts, and an empty
// text gives one empty part. The parts are views into `text`, whose characters must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        // Without a further separator `at` is npos and substr takes all that is left, so the last
        // part is stored before the return.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Parses a number that must fill the whole text. from_chars stops at the first character it cannot
// use and still reports success, so the end pointer is compared too: "12x" fails, as do an empty
// text and "0.5" read as an int.
template <typename T>
bool readWhole(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// One "k=v" item: the row in a parameter table and the value the text gives it.
struct IndexValue {
    int index;
    float value;
};

// A blank-separated "k=v" list in which every item is a valid pair with k below `count`.
bool readList(std::string_view text, int count, std::vector<IndexValue>& pairs, std::string& error) {
    for (std::string_view item : split(text, ' ')) {
        // Repeated blanks, or a blank before the next '|', produce empty items, which are harmless
        // here.
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        IndexValue pair{};
        // The order matters: the missing '=' is ruled out before `eq` is used to cut the item.
        // Keeping the index below `count` is what lets callers index their parameter table without
        // checking again.
        if (eq == std::string_view::npos || !readWhole(item.substr(0, eq), pair.index) ||
            !readWhole(item.substr(eq + 1), pair.value) || pair.index < 0 || pair.index >= count) {
            error = "bad item '" + std::string(item) + "'";
            return false;
        }
        pairs.push_back(pair);
    }
    return true;
}

// Both ends belong to the range. A NaN, which from_chars can parse, fails both comparisons and so
// counts as outside.
bool inRange(const ParamInfo& row, float value) { return value >= row.min && value <= row.max; }

// A slot without sound may be either a null pointer or an empty text; both must be ruled out
// before a line is split.
bool occupied(const char* line) { return line != nullptr && line[0] != '\0'; }

// Checks one pad line; returns an empty text when it is well formed.
std::string checkPadLine(std::string_view line, const BuiltinPadSlot& slot, int allowedSections) {
    // The fields are name, category, then sections of values: "f " for the pad's own rows and "s "
    // once per layer. Checking stops at the first fault, whose text is returned.
    const std::vector<std::string_view> fields = split(line, '|');
    if (fields.size() < 3) return "fewer than three fields";
    if (fields[0] != slot.name) return "name '" + std::string(fields[0]) + "' is not the layout's";
    if (fields[1] != slot.category) return "category '" + std::string(fields[1]) + "' is not the layout's";
    int padSections = 0, layerSections = 0;
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const std::string_view section = fields[i];
        // The length is tested first so that both characters exist. A bare "f " passes, since a
        // section may leave every row at its default.
        if (section.size() < 2 || section[1] != ' ' || (section[0] != 'f' && section[0] != 's')) {
            return "section '" + std::string(section) + "' is neither 'f ' nor 's '";
        }
        const bool padValues = section[0] == 'f';
        // Indexes mean different rows in the two kinds of section, so table and row count must be
        // chosen together.
        const ParamInfo* rows = padValues ? padParams : layerParams;
        const int count = padValues ? static_cast<int>(PadRow::Count) : static_cast<int>(LayerRow::Count);
        std::vector<IndexValue> pairs;
        std::string error;
        if (!readList(section.substr(2), count, pairs, error)) return error;
        for (const IndexValue& pair : pairs) {
            if (!inRange(rows[pair.index], pair.value)) {
                return std::string(rows[pair.index].name) + " " + std::to_string(pair.value) + " out of range";
            }
            // These two rows are refused even with values in range, because the built kits are
            // expected to have note 60 + pad and output 0 everywhere.
            if (padValues && (pair.index == PadRow::Note || pair.index == PadRow::Output)) {
                return "pads keep their own note and the main output";
            }
        }
        (padValues ? padSections : layerSections) += 1;
    }
    if (padSections != 1) return "needs exactly one 'f' section";
    if (layerSections < 1 || layerSections > allowedSections) {
        return "layer sections outside 1.." + std::to_string(allowedSections);
    }
    return "";
}

// Checks an FX state text: master rows 1..13 in range, then sends of occupied pads in 0..1.
std::string checkFxText(std::string_view text, const BuiltinKit& kit) {
    // The text has the form "k=v k=v|pad:reverb:delay pad:reverb:delay", with exactly one '|'.
    const std::vector<std::string_view> halves = split(text, '|');
    if (halves.size() != 2) return "needs master values and sends";
    std::vector<IndexValue> pairs;
    std::string error;
    if (!readList(halves[0], MasterRow::Count, pairs, error)) return error;
    for (const IndexValue& pair : pairs) {
        // readList accepts any master row from 0 up; an FX text may set only this narrower span,
        // so row 0 is refused here.
        if (pair.index < 1 || pair.index > kFxMasterCount) return "master row outside 1..13";
        if (!inRange(masterParams[pair.index], pair.value)) {
            return std::string(masterParams[pair.index].name) + " out of range";
        }
    }
    // Empty items are not skipped here, unlike in readList: a doubled blank or an empty second
    // half is reported as a bad triple.
    for (std::string_view triple : split(halves[1], ' ')) {
        const std::vector<std::string_view> parts = split(triple, ':');
        int pad = -1;
        float reverb = -1.0f, delay = -1.0f;
        if (parts.size() != 3 || !readWhole(parts[0], pad) || !readWhole(parts[1], reverb) ||
            !readWhole(parts[2], delay)) {
            return "bad triple '" + std::string(triple) + "'";
        }
        // The pad number is checked against the line count before it indexes `padLines`.
        if (pad < 0 || pad >= kBuiltinPadLines || !occupied(kit.padLines[pad])) return "send for an empty pad";
        // Written as a negated "inside" test so that a NaN send is refused too; comparing for
        // "outside" would let it through.
        if (!(reverb >= 0.0f && reverb <= 1.0f && delay >= 0.0f && delay <= 1.0f)) return "send out of range";
    }
    return "";
}

// The expected columns of one kit row, with one gain for each FX state.
struct FixedColumns {
    const char* name;
    int category;
    const char* masterText;
    float gains[kFxStateCount];
};

// Rows are matched to the built-in kits by position, so the order here is part of what is checked.
// A kit that is moved, added or retuned needs the same change in this table.
constexpr FixedColumns kTable[kBuiltinKitCount] = {
    {"House", 0, "1=0.4 2=1.2 10=0.15 11=0.7 13=0.35", {2.42f, 0.19f, 0, 0.23f}},
    {"Techno", 0, "2=1.3 5=3 6=0.3 10=0.35 11=0.6 12=0.25 13=0.3", {2.55f, 0.78f, 0, 0.51f}},
    {"Trance", 0, "1=0.75 2=3.2 3=0.6 5=3 6=0.4 10=0.25 11=0.65 13=0.3", {-0.02f, -0.64f, 0, 0.36f}},
    {"DnB", 0, "1=0.35 2=1 3=0.55 10=0.4 11=0.75 12=0.2 13=0.35", {5.98f, 1.62f, 0, -0.15f}},
    {"Jungle", 0, "1=0.4 2=1.1 3=0.45 10=0.5 11=0.55 12=0.45 13=0.4", {6.64f, 1.91f, 0, -0.15f}},
    {"Hip-Hop", 0, "1=0.3 2=0.9 3=0.35 10=0.4 11=0.4 12=0.45 13=0.4", {5.99f, 1.57f, 0, 0.13f}},
    {"Trap", 0, "2=1.5 3=0.6 10=0.3 11=0.6 13=0.3", {0.6f, -0.57f, 0, 0.64f}},
    {"Synthwave", 0, "1=0.85 2=1.4 3=0.6 5=3 10=0.35 11=0.55 12=0.3 13=0.4", {3.85f, 1.24f, 0, -0.14f}},
    {"Electro", 0, "1=0.4 2=1.1 5=1 10=0.3 11=0.6 12=0.15 13=0.3", {2.34f, 0.19f, 0, 0.51f}},
    {"Breakbeat", 0, "1=0.35 2=0.8 3=0.45 10=0.45 12=0.35 13=0.4", {6.97f, 1.65f, 0, -0.21f}},
    {"Lo-fi Chill", 0, "1=0.55 3=0.3 5=4 6=0.3 7=0.2 10=0.25 11=0.3 12=0.6 13=0.45", {5.36f, 1.05f, 0, -0.07f}},
    {"Pop Rock", 0, "1=0.5 2=1.3 3=0.55 10=0.35 11=0.55 12=0.2 13=0.35", {6.5f, 1.7f, 0, -0.34f}},
    {"Latin", 1, "1=0.5 2=1.4 10=0.15 13=0.2", {3.53f, 0.04f, 0, -1.51f}},
    {"Afro", 1, "1=0.5 2=1.4 10=0.15 13=0.2", {4.18f, 0.4f, 0, -0.52f}},
    {"Middle Eastern", 1, "0=3 1=0.5 2=1.4 10=0.15 13=0.2", {4.57f, 0.46f, 0, -0.93f}},
    {"Indian", 1, "1=0.5 2=1.4 10=0.15 13=0.2", {4.41f, 0.46f, 0, -0.67f}},
    {"Orchestral", 1, "1=0.75 2=1.9 10=0.2 13=0.25", {4.84f, 0.61f, 0, -0.54f}},
    {"Foley", 1, "1=0.3 2=0.7 10=0.2 13=0.2", {4.62f, 0.49f, 0, -0.65f}},
    {"Metal and Bells", 1, "1=0.75 2=2.2 3=0.4 10=0.25 12=0.15 13=0.3", {4.5f, 0.77f, 0, -0.14f}},
    {"Synthetic", 1, "1=0.55 2=1.5 5=3 6=0.45 10=0.25 12=0.15 13=0.25", {0.39f, -0.4f, 0, 0.8f}},
    {"GM Acoustic", 0, "2=1.2 3=0.55 10=0.25 12=0.1 13=0.25", {4.89f, 0.9f, 0, -0.34f}},
    {"Jazz", 0, "1=0.5 2=1.3 10=0.1 11=0.4 12=0.15 13=0.2", {4.37f, 0.55f, 0, -0.58f}},
    {"Metal", 0, "2=1.2 10=0.45 11=0.7 12=0.2 13=0.35", {5.06f, 1.67f, 0, 0.22f}},
};

// Orchestral's marimba carries six layer sections, of which building keeps the first four.
constexpr int kSixSectionRow = 16;
// Both numbers count from 0, and the row is Orchestral's place in the table above. If kits or pads
// are reordered, these must move along.
constexpr int kSixSectionPad = 24;

TEST(BuiltinKitLines, EveryPadLineIsWellFormedAndFollowsItsLayout) {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
            SCOPED_TRACE(std::string(builtinKits[row].name) + " pad " + std::to_string(pad));
            const char* line = builtinKits[row].padLines[pad];
            const BuiltinPadSlot& slot = kBuiltinPadLayouts[row][pad];
            // Line and layout must agree in both directions: no sound without a named slot, and no
            // named slot without sound.
            ASSERT_EQ(occupied(line), slot.name[0] != '\0') << "the layout decides which slots sound";
            if (!occupied(line)) continue;
            const int allowed = row == kSixSectionRow && pad == kSixSectionPad ? 6 : kLayersPerPad;
            EXPECT_EQ(checkPadLine(line, slot, allowed), "") << line;
        }
    }
    const std::vector<std::string_view> marimba = split(builtinKits[kSixSectionRow].padLines[kSixSectionPad], '|');
    // Name, category and the one 'f' section make three fields, and six layers follow. The loop
    // only caps the layers at six; this check fails if the marimba loses one, so the exception
    // cannot outlive its cause.
    EXPECT_EQ(marimba.size(), 3u + 6u);
}

TEST(BuiltinKitLines, FxTextsAreWellFormedAndSendOnlyToPadsWithSound) {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        SCOPED_TRACE(builtinKits[row].name);
        // An empty result means no fault; otherwise the failure message shows the fault's own
        // text.
        EXPECT_EQ(checkFxText(kitFxPresets[row].roomText, builtinKits[row]), "");
        EXPECT_EQ(checkFxText(kitFxPresets[row].bigText, builtinKits[row]), "");
    }
}

TEST(BuiltinKitLines, FixedColumnsEqualTheTable) {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        SCOPED_TRACE(kTable[row].name);
        EXPECT_STREQ(builtinKits[row].name, kTable[row].name);
        EXPECT_EQ(builtinKits[row].category, kTable[row].category);
        // Compared as text, not as parsed values, so even "0.40" in place of "0.4" counts as a
        // change.
        EXPECT_STREQ(builtinKits[row].masterText, kTable[row].masterText);
        for (int s = 0; s < kFxStateCount; ++s) EXPECT_EQ(kitFxPresets[row].gains[s], kTable[row].gains[s]);
    }
}

// The built kits: names as the layout gives them, notes 60 + pad, the main output, and pads
// beyond the lines empty.
TEST(BuiltinKitLines, BuiltKitsKeepNotesOutputsAndNames) {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        const DrumKit kit = buildBuiltinKit(row);
        // Runs over every pad of the kit, not just those with a line, so the pads beyond the lines
        // are checked for note, output and emptiness as well.
        for (int pad = 0; pad < kPadCount; ++pad) {
            SCOPED_TRACE(std::string(kit.name) + " pad " + std::to_string(pad));
            const DrumPad& p = kit.pads[pad];
            // Pad 0 has note 60 and pad 24 has note 84; empty pads keep their notes too.
            EXPECT_EQ(p.values[PadRow::Note], static_cast<float>(60 + pad));
            EXPECT_EQ(p.values[PadRow::Output], 0.0f);
            // The bound comes first because the layout has entries only for its own pads; any pad
            // past them must be empty.
            const bool sounds = pad < kBuiltinLayoutPads && kBuiltinPadLayouts[row][pad].name[0] != '\0';
            EXPECT_EQ(p.isEmpty(), !sounds);
            if (sounds) {
                EXPECT_STREQ(p.name, kBuiltinPadLayouts[row][pad].name);
                EXPECT_GE(p.layerCount(), 1);
            }
        }
    }
}

}  // namespace
