// The byte image of a kit, as kit files, sound files and the clipboard texts hold it: the kit
// binary followed by the "FXS1" block. A sound is the image of a one-pad kit.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/KitRecords.h"

inline constexpr std::size_t kKitFileSize = 35932;   // as written: kit binary and "FXS1" block

// The selected FX state's record is refreshed from the kit's live values.
std::vector<unsigned char> kitFileBytes(const DrumKit& kit);

// A missing or damaged "FXS1" block leaves the FX states derived from the kit. `out` is written
// only on success.
bool parseKitFile(DrumKit& out, const unsigned char* bytes, std::size_t length);

// A default kit whose pad 0 is the pad (on note 60), named after the pad or "Sound".
DrumKit makeSoundKit(const DrumPad& pad);

// Pad 0 of a kit read as a sound; false when none of its layers is switched on.
bool soundOfKit(const DrumKit& kit, DrumPad& out);
