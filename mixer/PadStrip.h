// Per-pad channel strip: DC block, transient shaper, grit, filter and three-band EQ.
#pragma once

#include <cstdint>

class PadStrip {
public:
    void reset() { activeSamples = 0; }
    void process(float* buffer, int frames, const float* padValues, float sampleRate);

    int32_t activeSamples = 0;   // the mixer keeps processing the pad while this is positive
};
