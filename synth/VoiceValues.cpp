// Safe ranges of the voice's layer values.
#include "synth/VoiceValues.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamInfo.h"

// Why each range: Tune and the decays keep pad Tune (up to +24 st), pad Decay (up to 4x) and
// AGGRO (1.3x) on top of their rows; Char, Spread and Vel tone beyond 0..1 make the Tube and
// String loops and the snap envelope grow instead of decay; a negative Vel level turns soft
// hits into huge gains.
const ValueBounds voiceValueBounds[LayerRow::Count] = {
    {0.0f, 10.0f},        // Model
    {1.25f, 128000.0f},   // Tune
    {0.0f, 200.0f},       // Decay
    {0.0f, 1.0f},         // Tone
    {-4.0f, 4.0f},        // Snap
    {-4.0f, 4.0f},        // Body
    {-4.0f, 4.0f},        // Noise
    {-4.0f, 4.0f},        // Drive
    {-96.0f, 96.0f},      // Pitch
    {0.0f, 100.0f},       // Pitch time
    {0.0f, 1.0f},         // Char
    {0.0f, 1.0f},         // Spread
    {0.0f, 200.0f},       // Noise decay
    {0.0f, 3.0f},         // Noise type
    {-4.0f, 4.0f},        // Noise reso
    {0.0f, 100.0f},       // Attack
    {0.0f, 4.0f},         // Vel level
    {0.0f, 1.0f},         // Vel tone
    {0.0f, 2.0f},         // Vary
    {-4.0f, 4.0f},        // Level
    {-1.0e30f, 1.0e30f},  // Vel low (not used by the voice)
    {-1.0e30f, 1.0e30f},  // Vel high
    {-1.0e30f, 1.0e30f},  // Pan
    {-1.0e30f, 1.0e30f},  // On
};

void sanitizeVoiceValues(float values[LayerRow::Count]) {
    for (int row = 0; row < LayerRow::Count; ++row) {
        float v = values[row];
        if (std::isnan(v)) v = layerDefaults[row];
        values[row] = std::clamp(v, voiceValueBounds[row].lo, voiceValueBounds[row].hi);
    }
}
