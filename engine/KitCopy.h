// Whole-kit, pad and layer copies to and from the engine's kit. Hosts store single kit floats
// without the engine lock, so every float is moved whole with a relaxed atomic access; names and
// the category are only written under the lock.
#pragma once

#include <cstring>

#include "engine/KitRecords.h"
#include "engine/Numeric.h"

namespace kit_copy_detail {
inline void copyFloats(float* to, const float* from, int count) {
    for (int i = 0; i < count; ++i) storeRelaxed(to[i], loadRelaxed(from[i]));
}
}  // namespace kit_copy_detail

inline void copyLayerRelaxed(DrumLayer& to, const DrumLayer& from) {
    kit_copy_detail::copyFloats(to.values, from.values, LayerRow::Count);
}

inline void copyPadRelaxed(DrumPad& to, const DrumPad& from) {
    std::memcpy(to.name, from.name, sizeof(to.name));
    kit_copy_detail::copyFloats(to.values, from.values, PadRow::Count);
    for (int j = 0; j < kLayersPerPad; ++j) copyLayerRelaxed(to.layers[j], from.layers[j]);
}

inline void copyKitRelaxed(DrumKit& to, const DrumKit& from) {
    using kit_copy_detail::copyFloats;
    std::memcpy(to.name, from.name, sizeof(to.name));
    to.category = from.category;
    for (int p = 0; p < kPadCount; ++p) copyPadRelaxed(to.pads[p], from.pads[p]);
    copyFloats(to.master, from.master, MasterRow::Count);
    copyFloats(&to.aggro, &from.aggro, 1);
    for (int s = 0; s < kFxStateCount; ++s) {
        copyFloats(to.fxStates[s].master, from.fxStates[s].master, kFxMasterCount);
        for (int p = 0; p < kPadCount; ++p) {
            copyFloats(&to.fxStates[s].sends[p].reverb, &from.fxStates[s].sends[p].reverb, 1);
            copyFloats(&to.fxStates[s].sends[p].delay, &from.fxStates[s].sends[p].delay, 1);
        }
        copyFloats(&to.fxStates[s].gain, &from.fxStates[s].gain, 1);
    }
    copyFloats(&to.fxState, &from.fxState, 1);
}
