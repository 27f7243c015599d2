// Property checks inside fuzz targets: a broken property stops the run with the input kept.
#pragma once

#include <cstdlib>

#include "engine/KitRecords.h"
#include "engine/ParamInfo.h"

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) std::abort(); \
    } while (0)

inline bool inRow(const ParamInfo& row, float v) { return v >= row.min && v <= row.max; }

// The invariant of every read kit: each value within its row, names terminated.
inline bool kitWithinRows(const DrumKit& kit) {
    if (kit.name[sizeof(kit.name) - 1] != '\0' || kit.category < 0 || kit.category > 2) return false;
    for (int i = 0; i < MasterRow::Count; ++i) {
        if (!inRow(masterParams[i], kit.master[i])) return false;
    }
    for (const DrumPad& pad : kit.pads) {
        if (pad.name[sizeof(pad.name) - 1] != '\0') return false;
        for (int i = 0; i < PadRow::Count; ++i) {
            if (!inRow(padParams[i], pad.values[i])) return false;
        }
        for (const DrumLayer& layer : pad.layers) {
            for (int i = 0; i < LayerRow::Count; ++i) {
                if (!inRow(layerParams[i], layer.values[i])) return false;
            }
        }
    }
    return true;
}
