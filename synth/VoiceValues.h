// Bounds that keep every voice formula finite and stable for any value a kit can hold.
#pragma once

#include "engine/KitRecords.h"

// NaN becomes the layer default; every value is clamped to its safe range. The ranges hold each
// row's own range (and the pad Tune, pad Decay and AGGRO reshaping beyond it) unchanged, and cut
// only values whose formulas would blow up, so built-in kit values keep their sound.
void sanitizeVoiceValues(float values[LayerRow::Count]);

struct ValueBounds {
    float lo;
    float hi;
};
extern const ValueBounds voiceValueBounds[LayerRow::Count];
