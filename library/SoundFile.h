// Sound files (".tumbpad"): kit files of a one-pad kit; only its pad 0 matters.
#pragma once

#include <cstddef>
#include <string>

#include "engine/KitRecords.h"

// A default kit whose pad 0 is the pad (on note 60), named after the pad or "Sound".
DrumKit makeSoundKit(const DrumPad& pad);

// Pad 0 of a kit read as a sound; false when none of its layers is switched on.
bool soundOfKit(const DrumKit& kit, DrumPad& out);

bool writeSoundFile(const std::string& pathUtf8, const DrumPad& pad);

// The contents of a sound file in either kit file form. `out` is written only on success.
bool parseSoundFileContents(const unsigned char* bytes, std::size_t length, DrumPad& out);

bool readSoundFile(const std::string& pathUtf8, DrumPad& out);
