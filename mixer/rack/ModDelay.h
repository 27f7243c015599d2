// Modulated delay stage of the effect rack: a simple two-tap chorus (mode 0) and eight
// table-driven chorus and ensemble modes (1-8), switched behind a 4 ms fade.
#pragma once

#include "mixer/rack/RackLine.h"

constexpr int kChorusModeCount = 9;

class ModDelay {
public:
    void prepare(float sampleRate);   // allocates the lines; throws std::bad_alloc
    void reset();
    // mode 0-8 (the caller keeps it there), rate in Hz, depth 0-1.
    void process(float* left, float* right, int frames, int mode, float rateHz, float depth,
                 float amount);

private:
    struct Voices {
        float delay[3] = {-1.0f, -1.0f, -1.0f};   // samples; below 0 = not set
        float pan = -1.0f;                         // below -0.9 = not set
        float lp[4] = {};                          // two one-poles, left then right
    };

    void simpleChorus(float* left, float* right, int frames, float rateHz, float depth,
                      float gainStart, float gainStep);
    void tableChorus(float* left, float* right, int frames, float rateHz, float depth,
                     float gainStart, float gainStep);
    float read(const RackLine& line, float delay) const;

    RackLine lines[2];
    Voices voices;
    float lfoPhase = 0.0f;
    float lfoPhase2 = 0.0f;
    float modeFade = 1.0f;
    float wet = 0.0f;
    int mode = 0;
    float rate = 44100.0f;
};
