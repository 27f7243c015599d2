// The 23 built-in kits: their constant tables, the text syntax they are written in, and building
// a kit from a row. Built-in texts are applied as written, without clamping.
#pragma once

#include <cstdint>

#include "engine/KitRecords.h"

constexpr int kBuiltinKitCount = 23;
constexpr int kBuiltinPadLines = 32;

struct BuiltinKit {
    const char* name;
    int32_t category;   // 0 drum kit, 1 percussion kit
    const char* masterText;
    const char* padLines[kBuiltinPadLines];   // null or empty: the pad stays empty
};

struct KitFxPreset {
    const char* roomText;
    const char* bigText;
    float gains[kFxStateCount];   // dB of "Dry", "Room", "Mix", "Big"
};

extern const BuiltinKit builtinKits[kBuiltinKitCount];
extern const KitFxPreset kitFxPresets[kBuiltinKitCount];

// Row n (clamped to 0..22) as a kit, with "Dry" selected.
DrumKit buildBuiltinKit(int n);

// The k-th kit counting drum kits in table order, then percussion kits; row 0 when out of range.
int builtinKitByNumber(int k);

// Applies "k=v" pairs separated by blanks to values[0 .. count - 1]; stops at the first item that
// is not an integer followed by '='; pairs with an index outside the range are skipped. Numbers
// are read without the C locale, so a host's decimal comma changes nothing.
void parseIndexValues(const char* begin, const char* end, float* values, int count);

// A pad line "name|category word|f ...|s ...|s ..." over pad, which should start empty: the
// name, the "f" pad values and up to four "s" layers, each over a default layer switched on.
void applyPadLine(const char* line, DrumPad& pad);

// An FX state text "master pairs|p:r:d p:r:d ..." over state, starting from the given master
// values: master rows 1..13 come from the pairs applied to a copy of master, every send is
// cleared and then set by the triples.
void applyFxStateText(const char* text, const float* master, FxState& state);
