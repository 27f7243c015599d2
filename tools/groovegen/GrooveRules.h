// Rules that derive a style's variations and feels from its main groove, and the pad roles
// they work with (kick, backbeat, time keeper, open hat, ride, crash, fill drums).
#pragma once

#include "tools/groovegen/GrooveGen.h"

namespace groovegen {

struct RuleContext {
    int genre = 0;
    int slot = 0;
    bool triplet = false;   // notes on odd steps are triplets (swing -1/3)
    int fill = -1;          // fill phrase, -1 = chosen from genre and slot
};

bool isKickPad(int genre, int pad);
bool isBackbeatPad(int genre, int pad);   // snare or clap
bool isHatPad(int genre, int pad);        // closed, shaking or ticking time keeper
bool isFillPad(int genre, int pad);       // snare or tom
constexpr int kOpenHatPad = 10;
constexpr int kRidePad = 15;
constexpr int kCrashPad = 13;

int timeKeeperKey(const PatternGrid& grid, int genre);   // hat or ride row with most hits, else -1
int backbeatKey(const PatternGrid& grid, int genre);     // snare or clap row carrying the backbeat
int kickKey(const PatternGrid& grid, int genre);
bool hasBackbeatOnTwoAndFour(const PatternGrid& grid, int genre);

PatternGrid tileTo(const PatternGrid& grid, int steps);
PatternGrid deriveVariation(const PatternGrid& main, int k, const RuleContext& ctx);
PatternGrid deriveFeel(const PatternGrid& main, int k, const RuleContext& ctx);

}  // namespace groovegen
