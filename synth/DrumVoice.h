// One mono synthesis voice: a started layer of a pad, rendered by its sound model.
#pragma once

#include <cstdint>

#include "engine/KitRecords.h"

class DrumVoice {
public:
    DrumVoice();
    ~DrumVoice();
    DrumVoice(const DrumVoice&) = delete;
    DrumVoice& operator=(const DrumVoice&) = delete;

    // Engine prepare: new rate, a fresh zeroed String line, voice inactive.
    void prepare(float rate);
    void start(const float layerValues[LayerRow::Count], float velocity, int padIndex,
               int layerIndex, int startCount, uint64_t voiceSerial);
    // Adds the next frames into out; false once the voice has ended.
    bool render(float* out, int frames);

    int32_t pad = -1;
    int32_t layer = 0;
    bool active = false;
    bool held = false;
    uint64_t serial = 0;
    float lastPeak = 0.0f;
    float releaseGain = 1.0f;
    float releaseFactor = 1.0f;
    int32_t gateSamples = 0;
    float values[LayerRow::Count];
    int32_t model = 0;
    float sampleRate = 44100.0f;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    uint32_t rng = 22222;
    float* stringLine = nullptr;
};
