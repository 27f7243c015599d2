// Three-band dynamics stage of the effect rack: Linkwitz-Riley crossovers, per-band downward and
// upward compression with a soft knee, and a 10 ms fade in and out.
#pragma once

#include "mixer/rack/FxRackParams.h"

class BandDynamics {
public:
    static constexpr int kMaxFrames = 64;

    void prepare(float sampleRate);
    void reset();
    // frames <= kMaxFrames; params already limited to their ranges by the rack.
    void process(float* left, float* right, int frames, const FxRackParams& params, bool active,
                 float amount);

    bool busy() const { return running; }   // still fading out or not yet reset

    int soloBand = -1;   // -1: all bands sound; 0-2: only that band

private:
    // One topology-preserving state-variable section's coefficients.
    struct Crossover {
        float k = 1.41421356f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    };
    // Four sections of four lanes: {x L, x R, -, -}, {low L, low R, high L, high R} at the
    // first split, then {low L, low R (allpass), high L, high R} and {mid L, mid R, high L,
    // high R} at the second.
    struct Sections {
        float ic1[4][4] = {};
        float ic2[4][4] = {};
    };
    struct Band {
        float holdSamples = 0.0f, peak = 0.0f, gainDb = 0.0f, applied = 1.0f;
    };
    struct State {
        Sections sections;
        Band bands[3];
        float fade = 0.0f;
    };

    void updateCrossovers(float splitLow, float splitHigh);
    float bandGain(int b, float blockPeak, const FxRackParams& p, float inGain, float outGain,
                   float amount, int frames);

    State state;
    Crossover cross1, cross2;
    float sampleRate = 44100.0f;
    float splitCache[2] = {};
    bool running = false;
};
