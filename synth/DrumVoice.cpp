// Voice start and render.
#include "synth/DrumVoice.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamInfo.h"

namespace {
constexpr int kStringLineLength = 4096;
}

DrumVoice::DrumVoice() { std::copy(layerDefaults, layerDefaults + LayerRow::Count, values); }

DrumVoice::~DrumVoice() { delete[] stringLine; }

void DrumVoice::prepare(float rate) {
    sampleRate = rate;
    float* line = new float[kStringLineLength]();
    delete[] stringLine;
    stringLine = line;
    active = false;
}

void DrumVoice::start(const float layerValues[LayerRow::Count], float /*velocity*/, int padIndex,
                      int layerIndex, int startCount, uint64_t voiceSerial) {
    std::copy(layerValues, layerValues + LayerRow::Count, values);
    pad = padIndex;
    layer = layerIndex;
    serial = voiceSerial;
    active = true;
    held = false;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    lastPeak = 1.0f;
    releaseGain = 1.0f;
    releaseFactor = 1.0f;
    gateSamples = 0;
    rng = 12345u - static_cast<uint32_t>(startCount) * 1640531535u;
    if (rng == 0) rng = 1;
    model = std::clamp(static_cast<int>(roundHalfAway(std::clamp(values[LayerRow::Model], -1.0f, 11.0f))), 0, 10);
}

bool DrumVoice::render(float* /*out*/, int /*frames*/) { return active; }
