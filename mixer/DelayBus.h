// Tempo-synced stereo delay bus: filtered, saturated repeats, optionally bouncing between sides.
#pragma once

#include <cstdint>
#include <memory>

#include "mixer/GainRamp.h"

class DelayBus {
public:
    // Sizes both lines for 4.2 s at the rate. Allocation failure keeps the old lines (or none) and
    // returns false; the bus then plays shorter or not at all.
    bool prepare(float rate);
    // Zero-fills the lines and the filter states; write position and current delay stay.
    void reset();
    // Adds the return into the outputs. master points at the 16 master values. The return's
    // level ramps to a new Delay level; it starts at it after prepare, reset or restLevel.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                 const float* master, double tempo);
    // The bus is not run, so nothing of it is heard: its next run starts at its level.
    void restLevel() { levelLive = false; }
    // The return is still on its way to a level of 0.
    bool returnAudible() const { return levelLive && level.audible(); }
    // Treats everything written so far as silence, without touching the memory: the engine calls
    // it when it goes idle, so no old repeat comes back after the next hit.
    void forget() { validFrom = writeCount; }
    // True while something audible was written recently enough to be read back as a repeat.
    bool holdsTail() const;

    int32_t length() const { return lineLength; }
    float delaySamples() const { return currentDelay; }

private:
    struct Repeats;
    float readLine(const float* line, int32_t j, int64_t fresh) const;
    bool readsOnlyOlderWrites(int frames, float delay, float target) const;
    void readTaps(int frames, float target, float& delay, float* yL, float* yR) const;
    void processFar(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                    float target, Repeats& r);
    void processNear(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                     float target, Repeats& r);

    std::unique_ptr<float[]> lineLeft;
    std::unique_ptr<float[]> lineRight;
    int32_t lineLength = 0;
    int32_t writeIndex = 0;
    float sampleRate = 44100.0f;
    float currentDelay = -1.0f;   // samples; below 0 until the first run after prepare
    float targetDelay = 0.0f;
    float lowpass[2] = {};
    float highpass[2] = {};
    int64_t writeCount = 0;       // samples written since prepare
    int64_t validFrom = 0;        // samples written before this count read as silence
    int64_t lastLoudWrite = -1;   // writeCount of the last write above the audibility floor
    GainRamp level;
    bool levelLive = false;
    int32_t rampFrames = 1;
};
