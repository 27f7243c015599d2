// The built-in kit tables and building a kit from a row. The fixed columns of every row (name,
// category, master text, occupied pad slots, FX gains) and the whole of row 0 live here; the
// sound design of rows 1..22 comes from BuiltinKitData.h and is checked against the fixed slots
// when this file compiles.
#include "engine/BuiltinKits.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/BuiltinKitData.h"

namespace {

// Turns constant text rows into ready drum kits. At compile time makeKit and makeFxPreset join
// each FixedRow with its sound texts into builtinKits and kitFxPresets, which are read-only
// afterwards and are the only state shared here. At run time buildBuiltinKit picks a row and sends
// its master text through parseIndexValues and its pad lines through applyPadLine, and both read
// their numbers with readNumber. The FX states come last because applyFxStateText starts from the
// finished master values. Text that can't be read ends its own list quietly, and what was applied
// before that point stays.
struct FixedRow {
    const char* name;
    int32_t category;
    const char* masterText;
    uint32_t occupiedSlots;   // bit p set: pad p has a line
    // In the order "Dry", "Room", "Mix", "Big"; entry 2 is 0 dB in every row.
    float gains[kFxStateCount];
};

constexpr uint32_t kAllSlots = 0xffffffffu;
// Starts from all 32 bits and clears one for each listed pad, so slotsWithout({30, 31}) gives
// 0x3fffffff and the Synthetic list gives 0x80ffefff. Pad numbers must be 0..31: the table is
// constexpr, so a shift outside that range is a compile error.
constexpr uint32_t slotsWithout(std::initializer_list<int> empty) {
    uint32_t mask = kAllSlots;
    for (int p : empty) mask &= ~(1u << p);
    return mask;
}

// The position is the row number used by soundOfRow, builtinKits and kitFxPresets alike, so a row
// can't be moved without its sound. Category 1 fills rows 12..19, and the drum kits resume at row
// 20; builtinKitByNumber relies on the category column, not on this order.
constexpr FixedRow kFixedRows[kBuiltinKitCount] = {
    {"House", 0, "1=0.4 2=1.2 10=0.15 11=0.7 13=0.35", kAllSlots, {2.42f, 0.19f, 0.0f, 0.23f}},
    {"Techno", 0, "2=1.3 5=3 6=0.3 10=0.35 11=0.6 12=0.25 13=0.3", kAllSlots, {2.55f, 0.78f, 0.0f, 0.51f}},
    {"Trance", 0, "1=0.75 2=3.2 3=0.6 5=3 6=0.4 10=0.25 11=0.65 13=0.3", kAllSlots, {-0.02f, -0.64f, 0.0f, 0.36f}},
    {"DnB", 0, "1=0.35 2=1 3=0.55 10=0.4 11=0.75 12=0.2 13=0.35", kAllSlots, {5.98f, 1.62f, 0.0f, -0.15f}},
    {"Jungle", 0, "1=0.4 2=1.1 3=0.45 10=0.5 11=0.55 12=0.45 13=0.4", kAllSlots, {6.64f, 1.91f, 0.0f, -0.15f}},
    {"Hip-Hop", 0, "1=0.3 2=0.9 3=0.35 10=0.4 11=0.4 12=0.45 13=0.4", kAllSlots, {5.99f, 1.57f, 0.0f, 0.13f}},
    {"Trap", 0, "2=1.5 3=0.6 10=0.3 11=0.6 13=0.3", kAllSlots, {0.6f, -0.57f, 0.0f, 0.64f}},
    {"Synthwave", 0, "1=0.85 2=1.4 3=0.6 5=3 10=0.35 11=0.55 12=0.3 13=0.4", kAllSlots, {3.85f, 1.24f, 0.0f, -0.14f}},
    {"Electro", 0, "1=0.4 2=1.1 5=1 10=0.3 11=0.6 12=0.15 13=0.3", kAllSlots, {2.34f, 0.19f, 0.0f, 0.51f}},
    {"Breakbeat", 0, "1=0.35 2=0.8 3=0.45 10=0.45 12=0.35 13=0.4", kAllSlots, {6.97f, 1.65f, 0.0f, -0.21f}},
    {"Lo-fi Chill", 0, "1=0.55 3=0.3 5=4 6=0.3 7=0.2 10=0.25 11=0.3 12=0.6 13=0.45", kAllSlots, {5.36f, 1.05f, 0.0f, -0.07f}},
    {"Pop Rock", 0, "1=0.5 2=1.3 3=0.55 10=0.35 11=0.55 12=0.2 13=0.35", kAllSlots, {6.5f, 1.7f, 0.0f, -0.34f}},
    {"Latin", 1, "1=0.5 2=1.4 10=0.15 13=0.2", slotsWithout({31}), {3.53f, 0.04f, 0.0f, -1.51f}},
    {"Afro", 1, "1=0.5 2=1.4 10=0.15 13=0.2", kAllSlots, {4.18f, 0.4f, 0.0f, -0.52f}},
    {"Middle Eastern", 1, "0=3 1=0.5 2=1.4 10=0.15 13=0.2", slotsWithout({30, 31}), {4.57f, 0.46f, 0.0f, -0.93f}},
    {"Indian", 1, "1=0.5 2=1.4 10=0.15 13=0.2", slotsWithout({30, 31}), {4.41f, 0.46f, 0.0f, -0.67f}},
    {"Orchestral", 1, "1=0.75 2=1.9 10=0.2 13=0.25", slotsWithout({30, 31}), {4.84f, 0.61f, 0.0f, -0.54f}},
    {"Foley", 1, "1=0.3 2=0.7 10=0.2 13=0.2", slotsWithout({27, 28, 29, 30, 31}), {4.62f, 0.49f, 0.0f, -0.65f}},
    {"Metal and Bells", 1, "1=0.75 2=2.2 3=0.4 10=0.25 12=0.15 13=0.3",
     slotsWithout({24, 25, 26, 27, 28, 29, 30, 31}), {4.5f, 0.77f, 0.0f, -0.14f}},
    {"Synthetic", 1, "1=0.55 2=1.5 5=3 6=0.45 10=0.25 12=0.15 13=0.25",
     slotsWithout({12, 24, 25, 26, 27, 28, 29, 30}), {0.39f, -0.4f, 0.0f, 0.8f}},
    {"GM Acoustic", 0, "2=1.2 3=0.55 10=0.25 12=0.1 13=0.25", kAllSlots, {4.89f, 0.9f, 0.0f, -0.34f}},
    {"Jazz", 0, "1=0.5 2=1.3 10=0.1 11=0.4 12=0.15 13=0.2", slotsWithout({30, 31}), {4.37f, 0.55f, 0.0f, -0.58f}},
    {"Metal", 0, "2=1.2 10=0.45 11=0.7 12=0.2 13=0.35", slotsWithout({31}), {5.06f, 1.67f, 0.0f, 0.22f}},
};

// The position of a string is its pad number. The Crash line has two "s" fields and so fills
// layers 0 and 1 of pad 13; Ride Bell fills three. A dropped comma would join two literals and
// move the later lines up by one, leaving pad 31 without a line, which the static_assert below
// turns into a compile error.
constexpr BuiltinKitSound kHouseSound = {
    {
        "Kick|kick|f 0=-5.2|s 1=52 2=0.5 3=0.75 4=0.45 6=0.18 7=0.22 8=32 9=0.025 10=0.08 12=0.012 13=2",  // 0
        "Side Stick|perc|f 0=1.5|s 0=6 1=1700 2=0.05 3=0.8 4=0.85 8=0 10=0.55 11=0.3",  // 1
        "Snare|snare|f 0=-2.5|s 1=195 2=0.16 3=0.72 4=0.35 5=0.65 6=0.75 8=10 9=0.02 10=0.2 12=0.2 13=2 14=0.1",  // 2
        "Clap|clap|f 0=0.5|s 3=0.56 4=0 5=0 6=1 12=0.3 13=3 14=0.32",  // 3
        "Snare 2|snare|f 0=-1.5|s 1=230 2=0.16 3=0.8 4=0.35 5=0.65 6=0.75 8=10 9=0.02 10=0.2 12=0.14 13=2 14=0.1",  // 4
        "Low Tom 2|tom|f 0=-5|s 1=95 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 5
        "Closed Hat|hat|f 0=-6.4 18=1|s 0=10 1=5346 2=0.176 3=0.9 4=0.2 6=0.25 8=0 10=0.072 11=0.9 12=0.042 13=2 17=0.6 18=0.4",  // 6
        "Low Tom|tom|f 0=-5|s 1=113.05 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 7
        "Pedal Hat|hat|f 0=-5.8 18=1|s 0=10 1=5346 2=0.096 3=0.78 4=0.2 6=0.25 8=0 10=0.062 11=0.9 12=0.032 13=2 17=0.6 18=0.4",  // 8
        "Mid Tom 2|tom|f 0=-5|s 1=133.95 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 9
        "Open Hat|ohat|f 0=-7.3 18=1|s 0=10 1=5346 2=1.344 3=0.8 4=0.2 6=0.1 8=0 10=0.218 11=0.9 12=0.188 13=2 17=0.6 18=0.4",  // 10
        "Mid Tom|tom|f 0=-5|s 1=159.6 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 11
        "Hi Tom 2|tom|f 0=-5|s 1=190 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 12
        "Crash|cym|f 0=-6.7|s 0=10 1=2520 2=3.15 3=1 6=0.2 8=0 10=0.85 11=0.9 12=0.03 13=2 18=0.3|s 3=0.85 4=0.35 5=0 6=1 12=0.135 13=2 14=0.1 17=0.6 18=0.3 19=0.4",  // 13
        "Hi Tom|tom|f 0=-5|s 1=226.1 2=0.35 3=0.4 4=0.25 6=0.06 8=10 9=0.06 10=0.05 12=0.03 13=0",  // 14
        "Ride|ride|f 0=-13.7|s 0=10 1=4199 2=2.4 3=1 4=0.6 6=0.1 8=0 10=0.25 11=0.45 12=0.02 13=2 18=0.25 19=0.8|s 3=1 4=0 5=0 6=1 12=0.408 13=2 18=0.4 19=0.55",  // 15
        "Shaker|hat|f 0=-7.5|s 3=0.72 4=0 5=0 6=1 12=0.08 14=0.1 15=0.012 18=0.6",  // 16
        "Tambourine|hat|f 0=-4.8|s 0=10 1=5200 2=0.748 3=1 4=0.2 6=0.3 8=0 10=0.7 11=0.9 12=0.05 13=2 15=0.002 18=0.5",  // 17
        "Conga Hi|perc|f 0=-4.8|s 0=4 1=330 2=0.6 3=0.7 4=0.6 6=0.1 8=1.5 9=0.03 10=0.7 11=0.3 12=0.03",  // 18
        "Conga Lo|perc|f 0=-3.4|s 0=4 1=240 2=0.6 3=0.7 4=0.6 6=0.1 8=1.5 9=0.03 10=0.7 11=0.3 12=0.03",  // 19
        "Conga Slap|perc|f 0=0.9|s 0=4 1=363 2=0.12 3=0.8 4=0.85 6=0.4 8=2 10=0.45 11=0.45 12=0.05",  // 20
        "Cowbell|perc|f 0=-9.4|s 0=3 1=560 2=0.45 3=0.55 4=0.2 8=0 10=0 11=0.48|s 3=1 4=0 5=0 6=1 12=0.3 13=2 15=0.06 18=0.4 19=0.3",  // 21
        "Clap Room|clap|f 0=-0.4 15=0.5|s 4=0 5=0 6=1 12=0.6 13=3 14=0.32",  // 22
        "Snap|clap|f 0=2.9|s 3=0.8 4=0.9 5=0 6=0.9 12=0.035 14=0.4",  // 23
        "Bongo|perc|f 0=0.6|s 0=4 1=460 2=0.28 3=0.7 4=0.65 8=2 9=0.02 10=0.6 11=0.3",  // 24
        "Clave|perc|f 0=2.8|s 0=6 1=2400 2=0.07 3=0.8 4=0.6 8=0 10=0.6 11=0.25",  // 25
        "Open Hat 2|ohat|f 0=-11 18=1|s 0=10 1=6156 2=1.6 3=0.8 4=0.2 6=0.3 8=0 10=0.75 11=0.9 12=0.2 13=2 17=0.6 18=0.4|s 3=1 4=0 5=0 6=1 12=0.35 13=2 18=0.4 19=0.5",  // 26
        "Ride Bell|cym|f 0=-10.6|s 0=7 1=2475 2=1.1 3=0.9 4=0.6 8=0 10=0.95 11=0.55 19=0.55|s 0=10 1=3630 2=2.6 3=0.95 4=0.6 8=0 10=0.3 11=0.6 19=0.8|s 3=1 4=0 5=0 6=1 12=0.45 13=2 18=0.4 19=0.45",  // 27
        "Sub Boom|kick|f 0=-7.5|s 1=45 2=1.8 4=0 7=0.1 9=0.35 10=0",  // 28
        "Kick Soft|kick|f 0=-4|s 1=50 2=0.6 3=0.75 4=0.2 6=0.18 7=0.1 8=32 9=0.025 10=0.08 12=0.012 13=2",  // 29
        "Stab Perc|perc|f 0=-7.7|s 0=1 1=520 2=0.2 4=0.2 8=0 10=0.6",  // 30
        "Noise Riser|riser|f 0=-14.3|s 3=0.6 4=0 5=0 6=1 12=1.5 14=0.55 15=1.4",  // 31
    },
    "1=0.3 2=0.7 3=0.5 4=1 5=2 6=0.35 7=0.5 8=0 9=1 10=0.09 11=0.7 12=0 13=0.35|0:0.04:0 1:0.18:0 2:0.2:0 3:0.24:0 4:0.2:0 5:0.16:0 6:0.06:0 7:0.16:0 8:0.06:0 9:0.16:0 10:0.1:0 11:0.16:0 12:0.16:0 13:0.12:0 14:0.16:0 15:0.08:0 16:0.06:0 17:0.06:0 18:0.18:0 19:0.18:0 20:0.18:0 21:0.18:0 22:0.3:0 23:0.24:0 24:0.18:0 25:0.18:0 26:0.1:0 27:0.12:0 28:0.04:0 29:0.04:0 30:0.18:0 31:0.2:0",
    "1=0.7 2=2.2 3=0.55 4=1 5=3 6=0.35 7=0.5 8=0.8 9=1 10=0.15 11=0.7 12=0 13=0.5|0:0.05:0 1:0.3:0.14 2:0.34:0.14 3:0.4:0.16 4:0.34:0.14 5:0.3:0.06 6:0.08:0.06 7:0.3:0.06 8:0.08:0.06 9:0.3:0.06 10:0.16:0.08 11:0.3:0.06 12:0.3:0.06 13:0.24:0.04 14:0.3:0.06 15:0.12:0.04 16:0.08:0.06 17:0.08:0.06 18:0.3:0.14 19:0.3:0.14 20:0.3:0.14 21:0.3:0.14 22:0.5:0.16 23:0.4:0.16 24:0.3:0.14 25:0.3:0.14 26:0.16:0.08 27:0.24:0.04 28:0.05:0 29:0.05:0 30:0.3:0.14 31:0.3:0.2",
};

// The external table has no entry for row 0, so it is shifted by one: row 1 reads
// builtinKitSounds[0] and row 22 reads builtinKitSounds[21].
constexpr const BuiltinKitSound& soundOfRow(int row) {
    return row == 0 ? kHouseSound : builtinKitSounds[row - 1];
}

// Null and "" both count as no line, so a table may end early or spell out its gaps. The
// compile-time check and buildBuiltinKit share this test and can't disagree about which pads are
// filled.
constexpr bool hasLine(const char* line) { return line != nullptr && line[0] != '\0'; }

// Every row carries lines exactly in its fixed slots.
constexpr bool soundsFitSlots() {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        for (int p = 0; p < kBuiltinPadLines; ++p) {
            const bool occupied = ((kFixedRows[row].occupiedSlots >> p) & 1u) != 0;
            // Compares in both directions: a missing line in an occupied slot fails, and so does a
            // line in a slot meant to be empty. Only presence is tested; the text of the line is
            // not parsed here.
            if (hasLine(soundOfRow(row).padLines[p]) != occupied) return false;
        }
    }
    return true;
}
static_assert(soundsFitSlots(), "a built-in kit's pad lines must fill exactly its fixed slots");

constexpr BuiltinKit makeKit(int row) {
    const FixedRow& fixed = kFixedRows[row];
    BuiltinKit kit{fixed.name, fixed.category, fixed.masterText, {}};
    // Copies pointers only. They refer to string literals, which live as long as the program, so
    // no record owns or frees its text.
    for (int p = 0; p < kBuiltinPadLines; ++p) kit.padLines[p] = soundOfRow(row).padLines[p];
    return kit;
}

constexpr KitFxPreset makeFxPreset(int row) {
    const FixedRow& fixed = kFixedRows[row];
    // The gains are written out one by one because an array member can't be initialised from
    // another array.
    return {soundOfRow(row).roomText, soundOfRow(row).bigText,
            {fixed.gains[0], fixed.gains[1], fixed.gains[2], fixed.gains[3]}};
}

}  // namespace

// Entry n must be makeKit(n), since callers use the row number as the index. When a kit is added
// it needs a call here and in kitFxPresets: a shorter list still compiles and leaves a record
// whose name is null.
const BuiltinKit builtinKits[kBuiltinKitCount] = {
    makeKit(0),  makeKit(1),  makeKit(2),  makeKit(3),  makeKit(4),  makeKit(5),
    makeKit(6),  makeKit(7),  makeKit(8),  makeKit(9),  makeKit(10), makeKit(11),
    makeKit(12), makeKit(13), makeKit(14), makeKit(15), makeKit(16), makeKit(17),
    makeKit(18), makeKit(19), makeKit(20), makeKit(21), makeKit(22),
};

const KitFxPreset kitFxPresets[kBuiltinKitCount] = {
    makeFxPreset(0),  makeFxPreset(1),  makeFxPreset(2),  makeFxPreset(3),  makeFxPreset(4),
    makeFxPreset(5),  makeFxPreset(6),  makeFxPreset(7),  makeFxPreset(8),  makeFxPreset(9),
    makeFxPreset(10), makeFxPreset(11), makeFxPreset(12), makeFxPreset(13), makeFxPreset(14),
    makeFxPreset(15), makeFxPreset(16), makeFxPreset(17), makeFxPreset(18), makeFxPreset(19),
    makeFxPreset(20), makeFxPreset(21), makeFxPreset(22),
};

namespace {

// The white space the C library's number readers skip.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns end when nothing but blanks remains, which is what ends the loops in parseIndexValues
// and applyTriples.
const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p)) ++p;
    return p;
}

// A number as the C library reads one in the "C" locale, sign included; from_chars does not look
// at the locale. `value` is set only when the number fits; `end` of nullptr: no number at all.
template <typename T>
struct Number {
    // Set also when the number is too large or too small for T, so that a caller can step over it
    // and go on with the next item.
    const char* end = nullptr;
    bool fits = false;
    T value{};
};

template <typename T>
Number<T> readNumber(const char* p, const char* end) {
    Number<T> number;
    // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand. After that
    // "+-5" would be read as -5, hence the extra test that refuses it.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return number;
    }
    const auto [next, ec] = std::from_chars(p, end, number.value);
    if (ec == std::errc()) {
        number.end = next;
        number.fits = true;
    } else if (ec == std::errc::result_out_of_range) {
        // The text was a well-formed number, but T can't hold it. from_chars leaves value at 0
        // here, so callers must look at fits before using it.
        number.end = next;
    }
    return number;
}

// Accepts null for p, so one call covers both "no number was read" and "the wrong character
// follows it".
bool startsWith(const char* p, const char* end, char c) { return p != nullptr && p < end && *p == c; }

// Reads "pad:reverb:delay" items: "1:0.3:0.14" sets sends[1] to {0.3, 0.14}. Blanks may stand
// between items but not inside one, and the first malformed item ends the reading.
void applyTriples(const char* p, const char* end, FxState& state) {
    while ((p = skipBlanks(p, end)) < end) {
        const Number<int> pad = readNumber<int>(p, end);
        if (!startsWith(pad.end, end, ':')) return;
        const Number<float> reverb = readNumber<float>(pad.end + 1, end);
        if (!reverb.fits || !startsWith(reverb.end, end, ':')) return;
        const Number<float> delay = readNumber<float>(reverb.end + 1, end);
        if (!delay.fits) return;
        // A pad number outside 0..kPadCount - 1 drops only its own item. A reverb or delay that
        // doesn't fit a float has already ended the list above, which is stricter than
        // parseIndexValues.
        if (pad.fits && pad.value >= 0 && pad.value < kPadCount) state.sends[pad.value] = {reverb.value, delay.value};
        p = delay.end;
    }
}

}  // namespace

void parseIndexValues(const char* begin, const char* end, float* values, int count) {
    // applyFxStateText passes null for both ends when it has no text.
    if (begin == nullptr || end == nullptr) return;
    const char* p = begin;
    while ((p = skipBlanks(p, end)) < end) {
        const Number<int> index = readNumber<int>(p, end);
        if (!startsWith(index.end, end, '=')) return;
        // Blanks are allowed after '=' but not before it: "1= 0.4" is read, while "1 =0.4" ends
        // the list.
        const Number<float> value = readNumber<float>(skipBlanks(index.end + 1, end), end);
        if (value.end == nullptr) return;
        // Entries that the text doesn't name keep their old value, which lets callers lay a text
        // over defaults. If an index occurs twice, the later pair wins.
        if (index.fits && value.fits && index.value >= 0 && index.value < count) values[index.value] = value.value;
        p = value.end;
    }
}

void applyPadLine(const char* line, DrumPad& pad) {
    if (line == nullptr) return;
    std::string_view rest(line);
    // Tells a finished line from an empty last field: "a|" yields "a" and then one empty field,
    // and only after that does nextField return false.
    bool more = true;
    auto nextField = [&](std::string_view& field) {
        if (!more) return false;
        const std::size_t bar = rest.find('|');
        field = rest.substr(0, bar);
        if (bar == std::string_view::npos) {
            more = false;
        } else {
            rest.remove_prefix(bar + 1);
        }
        return true;
    };

    std::string_view field;
    if (!nextField(field)) return;
    std::memset(pad.name, 0, sizeof(pad.name));
    // Copies at most size - 1 bytes into the zeroed array, so a long name is cut and still ends in
    // a null byte.
    field.copy(pad.name, sizeof(pad.name) - 1);
    if (!nextField(field)) return;   // the sound category word, not used for building

    int layer = 0;
    while (nextField(field)) {
        // An empty field, as in "||", has no first character to test.
        if (field.empty()) continue;
        // Steps over the letter and the blank after it, so "f 0=-5.2" is parsed from "0=-5.2". The
        // min keeps a lone "f" or "s" from running past the field; its list is then empty.
        const char* list = field.data() + std::min<std::size_t>(2, field.size());
        const char* end = field.data() + field.size();
        if (field[0] == 'f') {
            parseIndexValues(list, end, pad.values, PadRow::Count);
        } else if (field[0] == 's') {
            DrumLayer values;   // a default layer, switched on
            parseIndexValues(list, end, values.values, LayerRow::Count);
            // Layers take their place by order of appearance. Those beyond kLayersPerPad are
            // parsed and dropped, and places without an "s" field keep what the pad held before.
            if (layer < kLayersPerPad) pad.layers[layer] = values;
            ++layer;
        }
    }
}

void applyFxStateText(const char* text, const float* master, FxState& state) {
    float values[MasterRow::Count];
    // Works on a copy, so the master values of the caller stay unchanged and rows the text doesn't
    // name fall back to them.
    std::copy(master, master + MasterRow::Count, values);
    const char* end = text != nullptr ? text + std::strlen(text) : nullptr;
    const char* bar = text != nullptr ? std::find(text, end, '|') : nullptr;
    parseIndexValues(text, bar, values, MasterRow::Count);
    // Row 0 is left out, so state.master[0] holds master row 1. A "0=" pair in the text would
    // therefore have no effect.
    std::copy(values + 1, values + 1 + kFxMasterCount, state.master);
    for (FxSend& send : state.sends) send = {0.0f, 0.0f};
    // Without a bar, find returns end, and bar + 1 would lie beyond the text. Null text also lands
    // here with both pointers null: the state then has the plain master values and silent sends.
    if (bar != end) applyTriples(bar + 1, end, state);
}

DrumKit buildBuiltinKit(int n) {
    n = std::clamp(n, 0, kBuiltinKitCount - 1);
    const BuiltinKit& row = builtinKits[n];
    DrumKit kit;
    std::memset(kit.name, 0, sizeof(kit.name));
    std::strncpy(kit.name, row.name, sizeof(kit.name) - 1);
    kit.category = row.category;
    parseIndexValues(row.masterText, row.masterText + std::strlen(row.masterText), kit.master,
                     MasterRow::Count);
    // Pads without a line keep the state that a new DrumKit gives them.
    for (int p = 0; p < kBuiltinPadLines; ++p) {
        if (hasLine(row.padLines[p])) applyPadLine(row.padLines[p], kit.pads[p]);
    }

    kit.resetFxStates();
    const KitFxPreset& preset = kitFxPresets[n];
    const std::pair<int, const char*> texts[] = {{1, preset.roomText}, {3, preset.bigText}};
    for (const auto& [state, text] : texts) {
        // Both states start from a fresh copy of state 2, so the "Big" text never builds on the
        // result of the "Room" text.
        FxState derived = kit.fxStates[2];   // live values equal "Mix" here
        applyFxStateText(text, kit.master, derived);
        kit.fxStates[state] = derived;
    }
    // Must follow the loop above, which overwrites states 1 and 3 whole, gain included.
    for (int s = 0; s < kFxStateCount; ++s) kit.fxStates[s].gain = preset.gains[s];
    kit.selectFxState(0, false);
    return kit;
}

// Walks the table once per category. Rows 0..11 get numbers 0..11, rows 20..22 get 12..14, and the
// percussion rows 12..19 get 15..22. A negative k never matches and ends in row 0 like one that is
// too large.
int builtinKitByNumber(int k) {
    int number = 0;
    for (int category = 0; category <= 1; ++category) {
        for (int row = 0; row < kBuiltinKitCount; ++row) {
            if (builtinKits[row].category != category) continue;
            if (number == k) return row;
            ++number;
        }
    }
    return 0;
}

int DrumKit::builtinIndex() const {
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        // Only category and name are compared, so a kit with edited pads is still found while a
        // renamed one gives -1. The comparison includes the terminator, so "Metal" doesn't match
        // "Metal and Bells".
        if (builtinKits[row].category == category &&
            std::strncmp(builtinKits[row].name, name, sizeof(name)) == 0) {
            return row;
        }
    }
    return -1;
}
