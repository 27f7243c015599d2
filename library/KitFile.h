// Kit files (".tumbrello"): the kit image, or a kit text.
#pragma once

#include <cstddef>
#include <string>

#include "library/KitImage.h"

// Far beyond any kit file this system writes or reads in either form: larger files are refused
// before they are read.
inline constexpr std::size_t kMaxKitFileBytes = 8u << 20;

// Creates the missing parent folders and replaces the file only once the new one is complete.
bool writeKitFile(const std::string& pathUtf8, const DrumKit& kit);

// The contents of a kit file in either form: kit text when it starts with the kit text prefix
// (and holds more than it), else the image. `out` is written only on success.
bool parseKitFileContents(const unsigned char* bytes, std::size_t length, DrumKit& out);

bool readKitFile(const std::string& pathUtf8, DrumKit& out);
