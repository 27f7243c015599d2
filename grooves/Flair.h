// The Flair generator: repeats a built groove into a part of eight (or nine) bars and places
// variations, extra hits, fills and pauses in it.
#pragma once

#include <cstdint>

#include "grooves/GrooveState.h"

// Rewrites `groove` in place when flair.on is set and the groove has events and a length that is
// a multiple of 16 steps. padMask has bit p set when pad p has sound; drumGenre selects the
// drum-kit rules (shared pad layout: 0 kick, 2 snare, 3 clap, 13 crash, 15 ride, toms 14, 11, 9,
// 7, 5); swing is added to odd steps of every new hit. Its working lists allocate, so it runs
// only inside a groove build under the engine lock, never on the audio thread.
void applyFlair(GrooveState& groove, const FlairSettings& flair, uint64_t padMask, bool drumGenre,
                float swing);
