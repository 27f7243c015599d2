// Note-on set-up of the "Metal" and "Pair" body filters.
#include <cmath>

#include "synth/DrumVoice.h"

void DrumVoice::initMetal() {
    const float tone = values[LayerRow::Tone];
    // Tone 1 raises this band two octaves, from 3000 to 12000 Hz.
    bodyFilterA.setCutoff(3000.0f * std::exp2(2.0f * tone), 1.0f / 1.2f, sampleRate);
    bodyFilterB.setCutoff(6000.0f * std::exp2(1.3f * tone), 1.0f / 1.5f, sampleRate);
}

void DrumVoice::initPair() {
    const float cutoffHz = (1.5f + 0.5f * values[LayerRow::Spread]) * values[LayerRow::Tune];
    // The second argument is 1/Q: Tone 0 gives Q 2.8 and Tone 1 gives Q 0.8, so raising Tone
    // widens the band.
    bodyFilterA.setCutoff(cutoffHz, 1.0f / (2.0f * (1.0f - values[LayerRow::Tone]) + 0.8f), sampleRate);
}
