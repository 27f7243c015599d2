// Builds a groove of the table into a GrooveState: pattern, swing, humanising, Flair and speed.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/KitRecords.h"
#include "grooves/GrooveState.h"
#include "grooves/GrooveTable.h"

// Swing or feel argument meaning "as the row has it".
constexpr float kAsWritten = 99.0f;
constexpr float kMaxSwing = 0.45f;
constexpr float kMaxFeel = 1.6f;
// The grid step of an event is a byte, so no groove grows beyond 256 steps.
constexpr int kMaxGrooveSteps = 256;

namespace GrooveSpeed {
enum : int { Half, Normal, Double };
}

// Choke group of every pad as the kit sets it, 0 for none.
struct PadChokeGroups {
    int32_t group[kPadCount] = {};
};

// Rebuilds `out` from the row with this id; an unknown id leaves the empty groove "No groove".
// swing and feel are overrides (kAsWritten = as the row has it); flair may be null; bit p of
// padMask is set when pad p has sound. With chokes given, humanising never lets a hit cut a
// pad of its choke group written at the same time: such hits keep their written order (the
// open hat written after the closed one rings). Runs under the engine lock, never on the audio
// thread (Flair allocates its working lists).
void buildGroove(int id, GrooveState& out, int speed, float swing, float feel,
                 const FlairSettings* flair, uint64_t padMask, const PadChokeGroups* chokes = nullptr);
// The same from a row given directly.
void buildGrooveFromRow(const GrooveInfo& row, GrooveState& out, int speed, float swing,
                        float feel, const FlairSettings* flair, uint64_t padMask,
                        const PadChokeGroups* chokes = nullptr);

// Appends the hits of a pattern text to out.events (512 at most), swing added to odd steps of
// plain rows. Rows are "n:cells" separated by ";"; pad = n mod 100, n >= 100 doubles every hit
// half a step later at 0.88 of its velocity; cells "X" 1.0, "x" 0.8, "o" 0.6, "." 0.35, others
// rest; cells from `steps` on are ignored. Reads stop at the first row without a number and ":".
// A row whose pad is not 0-63 (a negative number, or 64-99) adds nothing. Returns true when the
// whole text was read as rows.
bool parseGroovePattern(std::string_view text, int steps, float swing, GrooveState& out);

// Event order of a built groove: by time, equal times by pad (then by the remaining fields, so
// the order never depends on the sort algorithm).
bool grooveEventBefore(const GrooveEvent& a, const GrooveEvent& b);
