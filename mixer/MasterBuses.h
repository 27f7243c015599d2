// Master-section buses: the tempo delay bus, the bus compressors and the look-ahead limiter.
#pragma once

#include <cstdint>

class DelayBus {
public:
    void prepare(float rate) { sampleRate = rate; }
    void reset() {}
    float sampleRate = 44100.0f;
};

class BusCompressor {
public:
    void reset() { envelope = 0.0f; }
    float envelope = 0.0f;
};

class Limiter {
public:
    void prepare(float rate);
    float sampleRate = 44100.0f;
    int32_t lookahead = 64;
    float minGain = 1.0f;
};
