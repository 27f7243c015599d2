// Standard MIDI File of a groove: format 0, one track, 480 ticks per quarter, channel 10.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/KitRecords.h"
#include "grooves/GrooveState.h"

inline constexpr int kMidiTicksPerQuarter = 480;
inline constexpr int kMidiTicksPerStep = 120;

// Appends value as a variable-length quantity, 7 bits per byte, most significant group first.
void appendVarLen(std::vector<unsigned char>& bytes, uint32_t value);

// The whole file: track name, tempo, 4/4, a note-on and note-off per groove event on the note
// of its pad (notes[pad] clamped to 0-127), and the end of track at the groove's length or
// after its last note. Events whose pad lies outside 0-63 are left out.
std::vector<unsigned char> buildMidiFile(const GrooveState& groove, const int notes[kPadCount], double tempo);
