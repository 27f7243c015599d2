// Measures one rendered pad hit of a kit: what the kit audit prints and the kit sound tests check.
#pragma once

#include <vector>

#include "engine/KitRecords.h"
#include "tools/kitaudit/HitMeasure.h"

struct PadRenderSetup {
    int sampleRate = 48000;
    float velocity = 1.0f;
    int fxState = 0;           // 0 "Dry" ... 3 "Big"
    float maxSeconds = 12.0f;
};

struct PadMeasurement {
    bool finite = true;
    float seconds = 0.0f;        // length of the cut render
    float peakDb = -200.0f;      // through the whole master chain
    float unlimitedPeakDb = -200.0f;   // the same hit with the limiter switched off
    float rmsDb = -200.0f;       // over the loudest 100 ms
    float dcRatio = 0.0f;        // mean over RMS of the whole render
    HitMeasures sound;           // the measures shared with recorded samples
    bool hitMaxLength = false;   // still sounding when the render stopped
};

// `kit` as built (any FX state selected); the setup's state is selected without storing.
PadMeasurement measurePad(const DrumKit& kit, int pad, const PadRenderSetup& setup);

// Level in dB of a linear amplitude, -200 for silence.
float toDb(float amplitude);

// Mono sum of interleaved stereo frames.
std::vector<float> monoOf(const std::vector<float>& interleaved);
