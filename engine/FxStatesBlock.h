// The "FXS1" block: the selected FX state's index and the four FxState records, as the state
// chunk and kit files append it after the kit binary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ByteStream.h"
#include "engine/KitRecords.h"

constexpr std::size_t kFxStateImageSize = 568;
constexpr std::size_t kFxStatesBlockSize = 4 + 4 + kFxStateCount * kFxStateImageSize;   // 2,280

// Index of the selected state, then the four records with the selected one refreshed from the
// kit's live values (its gain kept). The kit itself is not changed.
void writeFxStatesBlock(ByteWriter& out, const DrumKit& kit);

// Reads a block that starts at bytes. Taken only when at least kFxStatesBlockSize bytes are
// there, the tag matches, the index is 0..3 and no record holds a non-finite master value; then
// the four records, clamped, replace kit.fxStates and kit.fxState becomes the index. The kit's
// live values are not touched. Returns false and leaves the kit as it was otherwise.
bool readFxStatesBlock(const uint8_t* bytes, std::size_t size, DrumKit& kit);
