// Layout of the state chunk: the kit binary, then five fixed-size tagged blocks at fixed offsets.
#pragma once

#include <cstddef>

#include "engine/FxStatesBlock.h"
#include "engine/KitBinary.h"

// Offsets of the blocks after the end of the kit binary.
constexpr std::size_t kGrooveBlockOffset = 0;     // "GRV1": groove id, follow-host flag
constexpr std::size_t kAggroBlockOffset = 12;     // "AGR1": AGGRO
constexpr std::size_t kGrooveControlsOffset = 20; // "GRC1": speed, swing, feel
constexpr std::size_t kFlairBlockOffset = 36;     // "FLR1": the 72-byte Flair settings
constexpr std::size_t kFxBlockOffset = 112;       // "FXS1": selected index and four FX states
constexpr std::size_t kStateBlocksSize = kFxBlockOffset + kFxStatesBlockSize;
constexpr std::size_t kStateChunkSize = kKitBinarySize + kStateBlocksSize;   // 36,044 as written
