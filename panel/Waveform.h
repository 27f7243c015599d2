// The selected pad's hit as a min/max trace for the waveform box.
#pragma once

#include "engine/KitRecords.h"

#include <vector>

constexpr int kWaveformColumns = 520;
constexpr int kWaveformRate = 22050;
constexpr float kWaveformMaxSeconds = 3.0f;

// 520 pairs {min, max} of the mono mix of interleaved stereo frames, pair k taking the frames i
// with floor(i * 520 / F) = k; every pair starts at 0. Empty for no frames.
std::vector<float> waveformPairs(const std::vector<float>& interleaved);

// What a render of one pad depends on: a new render is needed only when this changes.
struct WaveformSource {
    int pad = -1;
    DrumPad sound;
    float master[MasterRow::Count] = {};
    float aggro = 0.0f;
    int fxState = 0;
    float fxGainDb = 0.0f;   // the selected FX state's extra master gain

    static WaveformSource of(const DrumKit& kit, int pad);
    bool sameAs(const WaveformSource& other) const;
};
