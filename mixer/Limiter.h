// Look-ahead peak limiter of the main pair, ceiling 0.891 (-1 dB); delays by look-ahead - 1 samples.
#pragma once

#include <cstdint>

constexpr int kLimiterLine = 512;

class Limiter {
public:
    // Look-ahead = clamp(trunc(rate * 0.0015), 8, 511); clears lines, targets and gains.
    void prepare(float rate);
    // In place. Disabled, only the look-ahead delay remains (and a running reduction releases).
    void process(float* left, float* right, int frames, bool enabled);

    float sampleRate = 44100.0f;
    float gain = 1.0f;
    float minGain = 1.0f;   // lowest gain applied since the mixer last read it
    float lineLeft[kLimiterLine] = {};
    float lineRight[kLimiterLine] = {};
    float targets[kLimiterLine] = {};
    int32_t lookahead = 64;
    int32_t writeIndex = 0;

private:
    void processChunk(float* left, float* right, int frames, bool enabled);
    void frameTargets(const float* left, const float* right, int frames, float ceiling, float* out) const;
    bool holdsSteady(const float* frameTarget, int frames, float releaseStep) const;
    void delayOnly(float* left, float* right, int frames);

    // Ascending minima of the targets in the look-ahead window, oldest first: the window minimum
    // in constant time per sample, equal to a scan of the whole window.
    struct MinimumQueue {
        int32_t position[kLimiterLine] = {};   // line position of each entry
        uint32_t time[kLimiterLine] = {};      // sample count at which it was written
        uint32_t head = 0, tail = 0;           // entries head .. tail - 1, masked
    } window;
    uint32_t sampleCount = 0;
};
