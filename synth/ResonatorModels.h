// Per-sample bodies of the modal, "Tube" and "String" models; included by the render loop only.
#pragma once

#include "synth/DrumVoice.h"
#include "synth/VoiceRandom.h"

// Struck once on the first sample, then ringing freely.
inline float DrumVoice::modalBody(bool struck) {
    static constexpr float kNoInput[kMaxModes] = {};
    return modes.tick(struck ? modes.gain : kNoInput);
}

// Breath noise through odd-harmonic resonances; the breath follows the noise envelope.
// The resonances are weighted to one output power at every rate; the breath heard directly is
// white noise and is scaled like the noise component.
inline float DrumVoice::tubeBody(Run& run, float att) {
    const float e = drawRandom(run.rng) * run.noiseEnv * att;
    float input[kMaxModes];
    for (int k = 0; k < kMaxModes; ++k) input[k] = e * modes.gain[k] * modes.weight[k];
    return modes.tick(input) + rates.breathLevel * e;
}

// Plucked delay-line string with a gliding, interpolated read and a damped loop.
inline float DrumVoice::stringBody() {
    if (stringLine == nullptr) return 0.0f;
    constexpr int kMask = kStringLineLength - 1;
    stringDelay += 0.5f * (extra.stringTarget - stringDelay);
    float q = static_cast<float>(stringWrite) - stringDelay;
    while (q < 0.0f) q += static_cast<float>(kStringLineLength);
    const int i = static_cast<int>(q);
    const float a = stringLine[i & kMask];
    const float s = a + (stringLine[(i + 1) & kMask] - a) * (q - static_cast<float>(i));
    const float damping = 1.0f - 0.9f * (0.9f * values[LayerRow::Char] + 0.05f);
    stringDamp += (s - stringDamp) * damping;
    stringLine[stringWrite & kMask] = extra.stringGain * stringDamp;
    stringWrite = (stringWrite + 1) & kMask;
    return 0.55f * s;
}
