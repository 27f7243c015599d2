// The constant groove table: its row record, the genre and style names, the id scheme and lookups.
#pragma once

#include <cstdint>
#include <span>

// One constant row of the groove table.
struct GrooveInfo {
    int32_t id;
    int32_t genre;           // 0-22, the built-in kit the groove belongs to
    int32_t baseId;          // id of the style's main groove; -1 for a stand-alone groove
    const char* name;        // display name, at most 31 characters
    const char* variationName;   // "Main", a variation or feel name, or "" when stand-alone
    float tempo;             // beats per minute
    float swing;             // steps added to odd steps as written
    float feel;              // humanising amount as written
    uint32_t steps;          // 16th steps: 16, 32, 48 or 64
    const char* pattern;     // "n:cells;n:cells..." (see parseGroovePattern)
};

// Every row in table order: by genre, then by slot (a style's main groove, its variations in k
// order, its feels in k order), each genre's stand-alone grooves last. Defined with the row data
// in GrooveRows.cpp; nothing else assumes how many rows there are.
std::span<const GrooveInfo> grooveTable();

// Row index of the groove with this id, -1 when none.
int findGroove(int id);
// First row index of the genre (its slot-0 main groove), -1 when none.
int firstGrooveOfGenre(int genre);

// Genres are the built-in kits; genres 12 to 19 are percussion kits, the others drum kits with
// one shared pad layout.
constexpr int kGrooveGenreCount = 23;
constexpr int kGrooveSlotsPerGenre = 16;
constexpr bool isDrumGenre(int genre) { return genre < 12 || genre > 19; }
// Kit name of a genre, "" when out of range.
const char* grooveGenreName(int genre);
// Style name of a slot ("House Deep"), "" when the genre has no such slot.
const char* grooveStyleName(int genre, int slot);
// The slot holds a single groove without variations or feels ("House Fill").
bool isStandAloneSlot(int genre, int slot);

// Id scheme: a style's main groove (or a stand-alone groove) is base = 16 * genre + slot; its
// variations are 4096 + 8 * base + k (k 1-7), its feels 16384 + 16 * base + k (k 0-7). With 23
// genres the three ranges never overlap, so an id says what it is.
constexpr int kVariationIdStart = 4096;
constexpr int kFeelIdStart = 16384;
constexpr int kVariationKinds = 8;   // k 1-7 used; 0 is the main groove itself
constexpr int kFeelKinds = 8;
enum class GrooveIdKind { Base, Variation, Feel };

constexpr int grooveBaseId(int genre, int slot) { return kGrooveSlotsPerGenre * genre + slot; }
constexpr int grooveVariationId(int base, int k) { return kVariationIdStart + 8 * base + k; }
constexpr int grooveFeelId(int base, int k) { return kFeelIdStart + 16 * base + k; }

// The following take an id >= 0.
constexpr GrooveIdKind grooveIdKind(int id) {
    if (id < kVariationIdStart) return GrooveIdKind::Base;
    return id < kFeelIdStart ? GrooveIdKind::Variation : GrooveIdKind::Feel;
}
constexpr int grooveBaseOf(int id) {
    switch (grooveIdKind(id)) {
        case GrooveIdKind::Base: return id;
        case GrooveIdKind::Variation: return (id - kVariationIdStart) / 8;
        case GrooveIdKind::Feel: return (id - kFeelIdStart) / 16;
    }
    return id;
}
// k of a variation or feel id; 0 for a base id.
constexpr int grooveKindIndexOf(int id) {
    switch (grooveIdKind(id)) {
        case GrooveIdKind::Base: return 0;
        case GrooveIdKind::Variation: return (id - kVariationIdStart) % 8;
        case GrooveIdKind::Feel: return (id - kFeelIdStart) % 16;
    }
    return 0;
}
constexpr int grooveGenreOf(int id) { return grooveBaseOf(id) / kGrooveSlotsPerGenre; }
constexpr int grooveSlotOf(int id) { return grooveBaseOf(id) % kGrooveSlotsPerGenre; }
// The same kind of groove on another style: how a kit change finds the matching groove.
constexpr int grooveIdOnBase(int id, int base) {
    switch (grooveIdKind(id)) {
        case GrooveIdKind::Base: return base;
        case GrooveIdKind::Variation: return grooveVariationId(base, grooveKindIndexOf(id));
        case GrooveIdKind::Feel: return grooveFeelId(base, grooveKindIndexOf(id));
    }
    return base;
}

// "Variation", "Busy", ... for k 1-7; "" otherwise.
const char* grooveVariationName(int k);
// "Tight", "Loose", ... for k 0-7; "" otherwise.
const char* grooveFeelName(int k);
