// Parameter block of the effect rack: one plain record of floats, grouped by the stage it drives.
#pragma once

#include <type_traits>

// One band of the three-band dynamics stage.
struct FxDynBand {
    float thresholdDb = 0.0f;
    float ratio = 0.0f;       // below 1 counts as 1 (no downward compression)
    float attackMs = 0.0f;
    float releaseMs = 0.0f;
    float upward = 0.0f;      // upward compression amount
    float gainDb = 0.0f;
};

// Every field 0 except the EQ's low and high cut, which sit where they do nothing.
struct FxRackParams {
    float shapeType = 0.0f, shapeDrive = 0.0f, shapeAmount = 0.0f;
    float phaserRate = 0.0f, phaserDepth = 0.0f, phaserFeedback = 0.0f, phaserAmount = 0.0f;
    float chorusRate = 0.0f, chorusDepth = 0.0f, chorusAmount = 0.0f;
    float echoTime = 0.0f, echoFeedback = 0.0f, echoTone = 0.0f, echoAmount = 0.0f;
    float reverbSize = 0.0f;
    float reverbDecay = 0.0f;     // RT60, seconds
    float reverbDamping = 0.0f;
    float reverbAmount = 0.0f;
    float dynInput = 0.0f;        // dB
    float dynAmount = 0.0f;
    float dynSplitLow = 0.0f;     // Hz
    float dynSplitHigh = 0.0f;    // Hz
    float dynKnee = 0.0f;         // dB
    float dynOutput = 0.0f;       // dB
    FxDynBand dynBands[3];
    float shapeTone = 0.0f;
    float chorusMode = 0.0f;
    float echoFreeMs = 0.0f, echoMode = 0.0f, echoFilter = 0.0f, echoCutoff = 0.0f, echoReso = 0.0f;
    float reverbLowCut = 0.0f;    // low-shelf cut amount 0-1
    float phaserBalance = 0.0f;
    float eqOn = 0.0f;
    float eqLowCut = 10.0f;       // Hz; at 10.5 or below the low cut is off
    float eqLowShelfFreq = 0.0f, eqLowShelfGain = 0.0f;
    float eqBell1Freq = 0.0f, eqBell1Gain = 0.0f, eqBell1Q = 0.0f;
    float eqBell2Freq = 0.0f, eqBell2Gain = 0.0f, eqBell2Q = 0.0f;
    float eqHighShelfFreq = 0.0f, eqHighShelfGain = 0.0f;
    float eqHighCut = 20000.0f;   // Hz; at 19,900 or above the high cut is off
};

static_assert(std::is_trivially_copyable_v<FxRackParams>);
static_assert(sizeof(FxRackParams) == 64 * sizeof(float));
