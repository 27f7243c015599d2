// Rules that derive a style's variations and feels from its main groove, the pad roles they work
// with (kick, backbeat, time keeper, open hat, ride, crash, fill drums), and the passes that keep
// every row playable the way its genre is played.
#pragma once

#include "tools/groovegen/GrooveGen.h"

namespace groovegen {

struct RuleContext {
    int genre = 0;
    int slot = 0;
    bool triplet = false;   // notes on odd steps are triplets (swing -1/3)
    bool swung = false;     // swing or triplets: they move only what sits on odd steps
    int fill = -1;          // fill phrase of the genre, -1 = chosen from the slot
};

bool isKickPad(int genre, int pad);
bool isBackbeatPad(int genre, int pad);   // snare or clap
bool isHatPad(int genre, int pad);        // closed, shaking or ticking time keeper
bool isFillPad(int genre, int pad);       // snare or tom
bool isPercussionGenre(int genre);        // genres 12-19: percussion kits, the others drum kits
bool isTraditionalGenre(int genre);       // Latin, Afro, Middle Eastern, Indian: rhythms in their own cycle
bool isAcousticGenre(int genre);          // one drummer at a kit: two hands, two feet
constexpr int kOpenHatPad = 10;
constexpr int kRidePad = 15;
constexpr int kCrashPad = 13;

int timeKeeperKey(const PatternGrid& grid, int genre);   // hat or ride row with most hits, else -1
int backbeatKey(const PatternGrid& grid, int genre);     // snare or clap row carrying the backbeat
int kickKey(const PatternGrid& grid, int genre);
bool hasBackbeatOnTwoAndFour(const PatternGrid& grid, int genre);
bool kickOnEveryBeat(const PatternGrid& grid, int genre);
// The row that takes quiet strokes between the accents, -1 when the hands have none to spare.
int ghostVoiceKey(const PatternGrid& grid, int genre);

PatternGrid tileTo(const PatternGrid& grid, int steps);
PatternGrid deriveVariation(const PatternGrid& main, int k, const RuleContext& ctx);
PatternGrid deriveFeel(const PatternGrid& main, int k, const RuleContext& ctx);

// Closed or pedal hat hits on a step where the open hat (or its second pad) sounds: one hat
// cannot be closed and open at once.
int hatStacks(const PatternGrid& grid, int genre);
void closeNoHatUnderAnOpenOne(PatternGrid& grid, int genre);
// Steps an acoustic kit cannot play: more than two hands, more than two feet, or two kick pads.
int unplayableSteps(const PatternGrid& grid, int genre);
void keepPlayable(PatternGrid& grid, const PatternGrid& main, int genre);
// A swung row without a plain hit on an odd step gets back the main groove's lightest swung notes.
void keepASwungNote(PatternGrid& grid, const PatternGrid& main, bool fillAtTheEnd);
bool hasSwungNote(const PatternGrid& grid);

}  // namespace groovegen
