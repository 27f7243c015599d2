// Parameter descriptor rows: range, curve, step grid and unit of every kit value, with the
// conversions between plain and normalised values and the value texts.
#pragma once

#include <cstddef>

#include "engine/KitRecords.h"

struct ParamInfo {
    const char* name;
    float min;
    float max;
    bool exponential;
    int steps;   // 0 = continuous, n = n + 1 evenly spaced values
    const char* unit;

    float toPlain(float normalized) const;
    float toNormalized(float plain) const;
    // NaN gives min. Inline: the mixer clamps every value it reads, every sub-block.
    float clampPlain(float plain) const {
        if (!(plain >= min)) return min;
        return plain > max ? max : plain;
    }
    int formatValue(float plain, char* buffer, std::size_t size) const;
    bool parseValue(const char* text, float* out) const;
};

extern const ParamInfo layerParams[LayerRow::Count];
extern const ParamInfo padParams[PadRow::Count];
extern const ParamInfo masterParams[MasterRow::Count];
extern const ParamInfo aggroParam;
extern const ParamInfo fxParam;

// Values of a default-constructed layer and pad, and of the default kit's master section.
extern const float layerDefaults[LayerRow::Count];
extern const float padDefaults[PadRow::Count];
extern const float masterDefaults[MasterRow::Count];

extern const char* const modelNames[11];
extern const char* const noiseTypeNames[4];
extern const char* const filterNames[4];
extern const char* const gritNames[3];
extern const char* const delayTimeNames[8];
extern const double delayTimeBeats[8];
extern const char* const fxStateNames[kFxStateCount];

// Half away from zero, the rounding of every enumeration and value text.
float roundHalfAway(float x);
