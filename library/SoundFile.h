// Sound files (".tumbpad"): kit files of a one-pad kit; only its pad 0 matters.
#pragma once

#include <cstddef>
#include <string>

#include "library/KitImage.h"

bool writeSoundFile(const std::string& pathUtf8, const DrumPad& pad);

// The contents of a sound file in either kit file form. `out` is written only on success.
bool parseSoundFileContents(const unsigned char* bytes, std::size_t length, DrumPad& out);

bool readSoundFile(const std::string& pathUtf8, DrumPad& out);
