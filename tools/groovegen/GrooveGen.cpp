// Assembles the groove table: which variations and feels each style has, their step counts and
// feel values, the rows in table order with their ids, and the rows' text form.
#include "tools/groovegen/GrooveGen.h"

#include "tools/groovegen/GrooveRules.h"
#include "tools/groovegen/GrooveStyles.h"

#include "engine/BuiltinPadLayouts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace groovegen {

// Builds the groove table in stages. planStyles settles which optional kinds each style goes
// without, so that the row counts per genre and per kind come out as fixed below.
// generateGrooveRows then lists the rows in table order, adjusts their step counts and feel values
// to the fixed totals, and only after that derives the patterns, because a pattern depends on its
// row's length. Rows of one style are made distinct as a group before they join the result, and
// formatGrooveRows turns the result into initialiser text. A total that cannot be met ends the
// program through fail.
const char* const kVariationNames[8] = {"Main", "Variation", "Busy", "Intro", "Break", "Fill", "Crash in", "Half time"};
const char* const kFeelNames[8] = {"Tight", "Loose", "Ghost notes", "Sparse", "Open hats", "Ride", "Syncopated", "Accents"};

namespace {

constexpr int kGenres = 23;
// Rows per genre, stand-alone grooves included. They add up to 3935: six fixed rows for each of
// 293 styles (1758), the 2156 optional rows counted in kOptional, and 21 stand-alone grooves.
// Change one of these figures and the others have to follow.
constexpr int kGenreRows[kGenres] = {226, 191, 201, 192, 191, 220, 224, 212, 226, 214, 192, 208,
                                     118, 141, 144, 144, 71, 82, 83, 77, 226, 167, 185};
// The step and feel totals are exact targets: balanceSteps and balanceFeel move rows towards them
// and fail if they are missed. Rows of 32 steps have no target of their own.
constexpr int kRowsOf16Steps = 1078;
constexpr int kRowsOf64Steps = 487;
constexpr int kRowsWithoutFeel = 885;
constexpr int kNameLimit = 31;

// The optional variations and feels and how many styles have each.
struct OptionalKind {
    // The key used in a style's authored list of missing kinds and in StylePlan::missing.
    char letter;
    bool feel;
    // Index into kFeelNames when feel is set, otherwise into kVariationNames; it also selects the
    // rule that derives the row.
    int k;
    int styles;
};
// The position in this array is also the kind's offset among the flow nodes in planStyles, and the
// order in which a genre's gaps are dealt out to its styles.
constexpr OptionalKind kOptional[] = {
    {'G', true, 2, 281}, {'I', false, 3, 275}, {'S', true, 6, 264}, {'A', true, 7, 257}, {'T', true, 0, 242},
    {'P', true, 3, 241}, {'C', false, 6, 220}, {'R', true, 5, 142}, {'O', true, 4, 133}, {'H', false, 7, 101},
};
constexpr int kOptionalCount = static_cast<int>(std::size(kOptional));
// With the ten optional kinds this makes 16 possible rows per style, the figure from which the
// genre gaps are counted.
constexpr int kAlwaysPresent = 6;   // Main, Variation, Busy, Break, Fill, Loose

// Must stay in ascending order, since looserFeel takes the first value that is large enough.
constexpr float kFeelValues[] = {0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f,
                                 0.85f, 0.9f, 1.0f, 1.1f, 1.15f, 1.2f, 1.3f, 1.4f, 1.5f, 1.55f, 1.6f};

// Aborts instead of returning an error, so no caller has to deal with a half-built table.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "groovegen: %s\n", why.c_str());
    std::abort();
}

bool isTriplet(float swing) { return swing < -0.3f; }

RuleContext contextOf(const StyleDef& s) { return {s.genre, s.slot, isTriplet(s.swing), s.swing != 0.0f, s.fill}; }

// House Main (0), its Fill (4101) and Trap Drill (99) keep the closed-hat strokes the table has
// always written under their open hats; the builder keeps those open hats ringing.
bool keepsItsHatWriting(int id) { return id == 0 || id == 4101 || id == 99; }

// A derived row as it is played: one hat open or closed at a time, what one drummer's hands and
// feet can play in an acoustic kit, and in a swung style a note the swing moves.
PatternGrid finishedRow(PatternGrid grid, const PatternGrid& main, const RuleContext& ctx, bool fill, int id) {
    if (keepsItsHatWriting(id)) return grid;
    for (int pass = 0; pass < 2; ++pass) {
        closeNoHatUnderAnOpenOne(grid, ctx.genre);
        keepPlayable(grid, main, ctx.genre);
        if (ctx.swung) keepASwungNote(grid, main, fill);
    }
    return grid;
}

PatternGrid derivedRow(const PatternGrid& main, bool feel, int k, const RuleContext& ctx, int id) {
    const PatternGrid grid = feel ? deriveFeel(main, k, ctx) : deriveVariation(main, k, ctx);
    return finishedRow(grid, main, ctx, !feel && k == 5, id);
}

// Kinds a style cannot have: no backbeat on two and four to move, no hat to open or to move to the ride.
std::set<char> impossibleKinds(const StyleDef& s, const PatternGrid& main) {
    std::set<char> out;
    // The test looks at steps 4, 8 and 12 only, so the first bar decides for a longer groove.
    if (!hasBackbeatOnTwoAndFour(main, s.genre)) out.insert('H');
    const int keeper = timeKeeperKey(main, s.genre);
    // The time keeper can also be a ride. Then there is no hat to open and nothing to move to the
    // ride, so both kinds go.
    if (keeper < 0 || !isHatPad(s.genre, keeper)) { out.insert('R'); out.insert('O'); }
    // A groove that already crashes on its downbeat (a gong cycle, a chorus beat) has no crash to add.
    for (const auto& entry : main.rows)
        if (main.has(entry.first, 0) && std::string_view(kBuiltinPadLayouts[s.genre][entry.first % 100].category) == "cym") out.insert('C');
    return out;
}

// Authored rows: a known pad that sounds in the genre's kit, cells that tile the groove evenly;
// a groove one player can play as written, whose swing moves something.
void checkAuthored(const char* name, int genre, const std::string& text, int steps, float swing, int id) {
    const PatternGrid grid = PatternGrid::parse(text, steps);
    if (!keepsItsHatWriting(id) && hatStacks(grid, genre) > 0) fail(std::string("closed and open hat together in ") + name);
    if (isAcousticGenre(genre) && unplayableSteps(grid, genre) > 0) fail(std::string("more than two hands or feet in ") + name);
    if (swing > 0.0f && !hasSwungNote(grid)) fail(std::string("nothing on an odd step to swing in ") + name);
    for (const auto& [key, cells] : grid.rows)
        if (key >= 100)
            for (int j = 0; j < steps; ++j)
                if (grid.has(key, j) && grid.has(key % 100, j)) fail(std::string("a pad written twice on one step in ") + name);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        const size_t colon = text.find(':', pos);
        if (colon == std::string::npos || colon > end) fail(std::string("row without pad in ") + name);
        const int key = std::atoi(text.substr(pos, colon - pos).c_str());
        const size_t cells = end - colon - 1;
        const int pad = key % 100;
        if (pad > 29 || key >= 200 || cells == 0 || steps % static_cast<int>(cells) != 0 ||
            kBuiltinPadLayouts[genre][pad].name[0] == 0)
            fail(std::string("bad row ") + std::to_string(key) + " in " + name);
        pos = end + 1;
    }
}

struct StylePlan {
    // Points at the element styleDefs() handed out, so that storage has to outlive the plans.
    const StyleDef* def = nullptr;
    PatternGrid main;
    std::set<char> missing;
};

// Every style's variations and feels are authored: a kind its rules cannot make is never listed
// as present, and the counts of the table come out exactly.
std::vector<StylePlan> planStyles() {
    std::vector<StylePlan> plans;
    for (const StyleDef& s : styleDefs()) plans.push_back({&s, PatternGrid::parse(s.pattern, s.steps), {}});

    std::array<int, kOptionalCount> present{};
    std::array<int, kGenres> rowsOfGenre{};
    for (const StandaloneDef& s : standaloneDefs()) {
        checkAuthored(s.name, s.genre, s.pattern, s.steps, s.swing, 16 * s.genre + s.slot);
        ++rowsOfGenre[static_cast<size_t>(s.genre)];
    }
    for (StylePlan& p : plans) {
        checkAuthored(p.def->name, p.def->genre, p.def->pattern, p.def->steps, p.def->swing, 16 * p.def->genre + p.def->slot);
        for (char c : impossibleKinds(*p.def, p.main))
            if (!std::strchr(p.def->missing, c)) fail(std::string(p.def->name) + " cannot have " + c);
        for (const char* c = p.def->missing; *c; ++c) {
            if (std::none_of(std::begin(kOptional), std::end(kOptional), [&](const OptionalKind& o) { return o.letter == *c; }))
                fail(std::string("unknown kind in ") + p.def->name);
            p.missing.insert(*c);
        }
        for (int i = 0; i < kOptionalCount; ++i) present[static_cast<size_t>(i)] += p.missing.count(kOptional[i].letter) ? 0 : 1;
        rowsOfGenre[static_cast<size_t>(p.def->genre)] += kAlwaysPresent + kOptionalCount - static_cast<int>(p.missing.size());
    }
    for (int i = 0; i < kOptionalCount; ++i)
        if (present[static_cast<size_t>(i)] != kOptional[i].styles) fail(std::string("styles with kind ") + kOptional[i].letter + ": " + std::to_string(present[static_cast<size_t>(i)]));
    for (int g = 0; g < kGenres; ++g)
        if (rowsOfGenre[static_cast<size_t>(g)] != kGenreRows[g]) fail("rows of genre " + std::to_string(g) + ": " + std::to_string(rowsOfGenre[static_cast<size_t>(g)]));
    return plans;
}

// Exactly one of style and standalone is an index; the other stays -1. Rows are built by listing
// the values in field order, so a new or moved field affects every push_back in
// generateGrooveRows.
struct RowPlan {
    int style = -1;      // index into the plans, -1 for a stand-alone groove
    int standalone = -1;
    bool feel = false;
    int k = 0;           // 0 with !feel is the main groove
    int steps = 16;
    float feelValue = 0.0f;
};

float looserFeel(float feel) {
    // Finds the first listed value about 0.3 above the style's own: 0.2 gives 0.5, and 1.5 finds
    // none and gets the last, 1.6. Adding 0.29 instead of 0.3 keeps float rounding from skipping a
    // value exactly 0.3 away.
    for (float v : kFeelValues)
        if (v >= feel + 0.29f) return v;
    return kFeelValues[std::size(kFeelValues) - 1];
}

// Which rows may play more or fewer bars than their main groove, most natural first.
bool mayStretch(const RowPlan& r) { return !r.feel && (r.k == 5 || r.k == 3 || r.k == 6); }
bool mayShorten(const RowPlan& r) { return !r.feel && (r.k == 4 || r.k == 3 || r.k == 6); }

void balanceSteps(std::vector<RowPlan>& rows) {
    auto count = [&](int steps) { return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const RowPlan& r) { return r.steps == steps; })); };
    // Each pass handles one kind of row in table order and stops once the target is reached. Rows
    // go from 64 to 32 here and from 16 to 32 below, so neither loop disturbs the other's count.
    for (int pass = 0; pass < 3 && count(64) > kRowsOf64Steps; ++pass)
        for (RowPlan& r : rows)
            if (count(64) > kRowsOf64Steps && r.steps == 64 && mayShorten(r) && r.k == std::array{4, 3, 6}[pass]) r.steps = 32;
    for (int pass = 0; pass < 3 && count(16) > kRowsOf16Steps; ++pass)
        for (RowPlan& r : rows)
            if (count(16) > kRowsOf16Steps && r.steps == 16 && r.style >= 0 && mayStretch(r) && r.k == std::array{5, 3, 6}[pass]) r.steps = 32;
    // Rows can only leave the 16 and 64 step groups, so a count that starts too low cannot be
    // repaired and ends here.
    if (count(16) != kRowsOf16Steps || count(64) != kRowsOf64Steps)
        fail("step counts: 16 x " + std::to_string(count(16)) + ", 64 x " + std::to_string(count(64)));
}

void balanceFeel(std::vector<RowPlan>& rows, const std::vector<StylePlan>& plans) {
    // Comparing with exactly 0.0f works because these values are assigned, not computed.
    // Variations of a style whose own feel is 0 count here as well as Tight rows.
    auto zeros = [&] { return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const RowPlan& r) { return r.feelValue == 0.0f; })); };
    // Tight rows of styles played with a human feel keep a trace of it, from the last genre back.
    for (auto it = rows.rbegin(); it != rows.rend() && zeros() > kRowsWithoutFeel; ++it)
        if (it->style >= 0 && it->feel && it->k == 0 && plans[static_cast<size_t>(it->style)].def->feel >= 0.2f) it->feelValue = 0.1f;
    if (zeros() != kRowsWithoutFeel) fail("rows without feel: " + std::to_string(zeros()));
}

std::string rowName(const char* style, const char* variation) {
    std::string base = style;
    if (!variation) return base;
    const std::string tail = std::string(" ") + variation;
    // The style name gives way, never the variation: " Ghost notes" takes 12 characters, which
    // leaves 19 for the style. A cut that ends on a space has it removed next, so the name gets no
    // double space. Main rows return earlier, uncut.
    if (base.size() + tail.size() > kNameLimit) base.resize(kNameLimit - tail.size());
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base + tail;
}

// Keeps every row of a style distinct in what it plays or how loosely. A repeated one gets one
// quiet stroke more on the groove's ghost voice, as late as there is room (on a triplet where the
// feel is triplets); rows meant to be thinner lose the last hit of a row the groove is not known
// by instead.
void makeDistinct(std::vector<GeneratedRow>& styleRows, const RuleContext& ctx) {
    const int genre = ctx.genre;
    auto taken = [&](size_t upTo, const std::string& pattern, float feel) {
        for (size_t j = 0; j < upTo; ++j)
            if (styleRows[j].pattern == pattern && styleRows[j].feel == feel) return true;
        return false;
    };
    for (size_t i = 1; i < styleRows.size(); ++i) {
        if (!taken(i, styleRows[i].pattern, styleRows[i].feel)) continue;
        const PatternGrid grid = PatternGrid::parse(styleRows[i].pattern, static_cast<int>(styleRows[i].steps));
        const std::string& kind = styleRows[i].variationName;
        // Feels that only change how loud or how loosely notes play would lose their meaning.
        if (kind == "Accents" || kind == "Loose") fail(styleRows[i].name + " plays like another row");
        const bool thinner = kind == "Sparse" || kind == "Intro" || kind == "Tight";
        std::vector<PatternGrid> candidates;
        if (thinner) {
            const int keeper = timeKeeperKey(grid, genre), bb = backbeatKey(grid, genre);
            for (const auto& [key, cells] : grid.rows)
                for (int s = grid.steps - 1; s > 0; --s)
                    if (!isKickPad(genre, key % 100) && key != keeper && key != bb && grid.has(key, s)) {
                        PatternGrid changed = grid;
                        changed.set(key, s, '-');
                        candidates.push_back(changed);
                        break;
                    }
        } else {
            std::vector<int> voices = {ghostVoiceKey(grid, genre)};
            for (const auto& [key, cells] : grid.rows)
                if (key < 100 && (isBackbeatPad(genre, key) || isFillPad(genre, key))) voices.push_back(key);
            for (const int key : voices) {
                if (key < 0) continue;
                for (int s = grid.steps - 1; s > 0; --s)
                    if (!grid.has(key, s) && !grid.has(key + 100, s) && (!ctx.triplet || s % 4 == 0 || s % 4 == 3)) {
                        PatternGrid changed = grid;
                        changed.set(key, s, '.');
                        if (unplayableSteps(changed, genre) == 0 || !isAcousticGenre(genre)) candidates.push_back(changed);
                    }
            }
        }
        const auto free = std::find_if(candidates.begin(), candidates.end(), [&](const PatternGrid& c) {
            return !taken(i, c.text(), styleRows[i].feel) && (!ctx.swung || hasSwungNote(c));
        });
        if (free == candidates.end()) fail("cannot make " + styleRows[i].name + " distinct");
        styleRows[i].pattern = free->text();
    }
}

}  // namespace

std::vector<GeneratedRow> generateGrooveRows() {
    const std::vector<StylePlan> plans = planStyles();

    std::vector<RowPlan> rows;
    for (int g = 0; g < kGenres; ++g) {
        for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
            const StylePlan& p = plans[static_cast<size_t>(i)];
            if (p.def->genre != g) continue;
            auto present = [&](bool feel, int k) {
                for (const OptionalKind& o : kOptional)
                    if (o.feel == feel && o.k == k) return !p.missing.count(o.letter);
                return true;
            };
            rows.push_back({i, -1, false, 0, p.def->steps, p.def->feel});
            for (int k = 1; k <= 7; ++k)
                if (present(false, k)) rows.push_back({i, -1, false, k, p.def->steps, p.def->feel});
            for (int k = 0; k <= 7; ++k)
                if (present(true, k)) {
                    const float feel = k == 0 ? 0.0f : (k == 1 ? looserFeel(p.def->feel) : p.def->feel);
                    rows.push_back({i, -1, true, k, p.def->steps, feel});
                }
        }
        const auto standalone = standaloneDefs();
        for (int i = 0; i < static_cast<int>(standalone.size()); ++i)
            if (standalone[static_cast<size_t>(i)].genre == g)
                rows.push_back({-1, i, false, 0, standalone[static_cast<size_t>(i)].steps, standalone[static_cast<size_t>(i)].feel});
    }
    balanceSteps(rows);
    balanceFeel(rows, plans);

    std::vector<GeneratedRow> out;
    std::vector<GeneratedRow> styleRows;
    int current = -2;
    auto flush = [&] {
        if (current >= 0) makeDistinct(styleRows, contextOf(*plans[static_cast<size_t>(current)].def));
        out.insert(out.end(), styleRows.begin(), styleRows.end());
        styleRows.clear();
    };
    for (const RowPlan& r : rows) {
        if (r.style != current || r.style < 0) { flush(); current = r.style; }
        GeneratedRow row;
        if (r.style < 0) {
            const StandaloneDef& s = standaloneDefs()[static_cast<size_t>(r.standalone)];
            row = {16 * s.genre + s.slot, s.genre, -1, s.name, "", static_cast<float>(s.tempo), s.swing, s.feel,
                   static_cast<unsigned>(s.steps), PatternGrid::parse(s.pattern, s.steps).text()};
            styleRows.push_back(row);
            continue;
        }
        const StylePlan& p = plans[static_cast<size_t>(r.style)];
        const StyleDef& s = *p.def;
        const int base = 16 * s.genre + s.slot;
        const RuleContext ctx = contextOf(s);
        const PatternGrid source = tileTo(p.main, r.steps);
        PatternGrid grid = source;
        const char* variation = nullptr;
        int id = base;
        if (r.feel) {
            id = 16384 + 16 * base + r.k;
            grid = derivedRow(source, true, r.k, ctx, id);
            variation = kFeelNames[r.k];
        } else if (r.k > 0) {
            id = 4096 + 8 * base + r.k;
            grid = derivedRow(source, false, r.k, ctx, id);
            variation = kVariationNames[r.k];
        }
        row = {id, s.genre, base, rowName(s.name, variation), variation ? variation : "Main",
               static_cast<float>(s.tempo), s.swing, r.feelValue, static_cast<unsigned>(r.steps), grid.text()};
        styleRows.push_back(row);
    }
    flush();
    return out;
}

namespace {

std::string floatText(float v) {
    char buf[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 0.85 stays "0.85".
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // A whole number needs the ".0" because 120f is not a valid C++ literal while 120.0f is. Text
    // with an exponent is already valid.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

}  // namespace

std::string formatGrooveRows(const std::vector<GeneratedRow>& rows) {
    std::string out =
        "// Row data of the groove table, one GrooveInfo initialiser per row, in table order:\n"
        "// {id, genre, baseId, name, variationName, tempo, swing, feel, steps, pattern},\n"
        "// Written by tools/groovegen (groovegen grooves/GrooveRows.inc): change the generator, not this file.\n";
    // The values follow the field order of GeneratedRow. Names and patterns are written without
    // escaping, so they must contain no quotes or backslashes.
    for (const GeneratedRow& r : rows) {
        out += "    {" + std::to_string(r.id) + ", " + std::to_string(r.genre) + ", " + std::to_string(r.baseId) + ", \"" +
               r.name + "\", \"" + r.variationName + "\", " + floatText(r.tempo) + ", " + floatText(r.swing) + ", " +
               floatText(r.feel) + ", " + std::to_string(r.steps) + "u,";
        // One pattern row per line keeps the file readable next to the grid it plays.
        size_t at = 0;
        while (at < r.pattern.size()) {
            size_t end = r.pattern.find(';', at);
            // Each piece keeps its semicolon, so the adjacent string literals join up again into
            // exactly the original pattern.
            end = end == std::string::npos ? r.pattern.size() : end + 1;
            out += "\n     \"" + r.pattern.substr(at, end - at) + "\"";
            at = end;
        }
        out += "},\n";
    }
    return out;
}

}  // namespace groovegen
