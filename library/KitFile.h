// Kit files (".tumbrello"): the kit binary followed by the "FXS1" block, or a kit text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/KitRecords.h"

inline constexpr std::size_t kKitFileSize = 35932;   // as written: kit binary and "FXS1" block
// Far beyond any kit file this system writes or reads in either form: larger files are refused
// before they are read.
inline constexpr std::size_t kMaxKitFileBytes = 8u << 20;

// The kit file image; the selected FX state's record is refreshed from the kit's live values.
std::vector<unsigned char> kitFileBytes(const DrumKit& kit);

// Creates the missing parent folders and replaces the file only once the new one is complete.
bool writeKitFile(const std::string& pathUtf8, const DrumKit& kit);

// A binary kit file image. A missing or damaged "FXS1" block leaves the FX states derived from
// the kit. `out` is written only on success.
bool parseKitFile(DrumKit& out, const unsigned char* bytes, std::size_t length);

// The contents of a kit file in either form: kit text when it starts with the kit text prefix
// (and holds more than it), else binary.
bool parseKitFileContents(const unsigned char* bytes, std::size_t length, DrumKit& out);

bool readKitFile(const std::string& pathUtf8, DrumKit& out);
