// The authored content of the groove table: one main groove per style and the stand-alone grooves.
#pragma once

#include <span>

namespace groovegen {

struct StyleDef {
    int genre;
    int slot;
    const char* name;
    int tempo;
    float swing;
    float feel;
    int steps;
    const char* pattern;   // rows shorter than `steps` repeat
    const char* missing;   // letters of the optional variations and feels it lacks: G ghost notes,
                           // I intro, S syncopated, A accents, T tight, P sparse, C crash in, R ride,
                           // O open hats, H half time
    int fill;              // fill phrase of its "Fill" variation, -1 = chosen from the slot
};

struct StandaloneDef {
    int genre;
    int slot;
    const char* name;
    int tempo;
    float swing;
    float feel;
    int steps;
    const char* pattern;
};

std::span<const StyleDef> styleDefs();
std::span<const StandaloneDef> standaloneDefs();

}  // namespace groovegen
