// Per-pad channel strip: DC block, transient shaper, grit, state-variable filter and three-band EQ.
#pragma once

#include <cstdint>

// One second-order section, a0 normalised to 1, run in transposed direct form II.
struct Biquad {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    float process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

namespace BiquadKind {
enum : int { LowShelf = 0, Peak = 1, HighShelf = 2 };
}

// Cookbook low shelf, peak (Q 0.9) or high shelf (slope 1); the frequency is limited to 0.45 * rate.
// Writes the coefficients only, never the states.
void designBiquad(Biquad& section, int kind, float frequency, float gainDb, float sampleRate);

// Topology-preserving state-variable filter.
struct StripSvf {
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
};

class PadStrip {
public:
    // Clears the running states and the activity countdown; coefficients and EQ design stay.
    void reset();
    // Clears the running states only, so a strip that met a non-finite sample starts clean.
    void clearStates();
    // Processes the pad's mono buffer in place; padValues holds the pad's 23 values.
    void process(float* buffer, int frames, const float* padValues, float sampleRate);
    // process() in two steps, so that a mixer can run the DC blockers of up to four strips side
    // by side (count 1..4, each buffer its strip's) and then each strip's other stages.
    static void removeDcTogether(PadStrip* const* strips, float* const* buffers, int count, int frames,
                                 float sampleRate);
    void processAfterDc(float* buffer, int frames, const float* padValues, float sampleRate);

    float dcState = 0.0f;
    float envFast = 0.0f;
    float envSlow = 0.0f;
    float peakHold = 0.0f;
    float crushPhase = 0.0f;   // samples since the Crush grit last took a new value
    float crushHeld = 0.0f;
    StripSvf svf;
    Biquad eq[3];               // low shelf 110 Hz, peak at Mid freq, high shelf 7 kHz
    float eqCache[4] = {-1.0f, -1.0f, -1.0f, -1.0f};   // Low, Mid, Mid freq, High designed for
    int32_t activeSamples = 0;  // the mixer processes the pad while this is positive

private:
    void updateEq(float lowDb, float midDb, float midHz, float highDb, float sampleRate);
    void shapeTransients(float* buffer, int frames, float punch, float sustain, float sampleRate);
    void runFilter(float* buffer, int frames, int filterMode);
    void runEq(float* buffer, int frames);
};
