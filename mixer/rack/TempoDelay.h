// Tempo delay stage of the effect rack: note values synced to the tempo or a free time, a tone
// low-pass or one of six state-variable filters in the feedback, and ping-pong, stereo or mono
// routing, with mode and filter changes hidden behind a 4 ms fade.
#pragma once

#include "mixer/rack/RackLine.h"

struct TempoDelaySettings {
    int timeIndex = 0;          // 0-7 note values, 8 the free time
    float freeMs = 0.0f;
    float feedback = 0.0f;      // 0-1
    float tone = 0.0f;          // 0-1
    int mode = 0;               // 0 ping-pong, 1 stereo, 2 mono
    int filter = 0;             // 0 tone, 1 LP12, 2 LP24, 3 HP12, 4 HP24, 5 band-pass, 6 notch
    float cutoffHz = 1000.0f;
    float resonance = 0.0f;     // 0-1
    float amount = 0.0f;
    double tempo = 120.0;       // beats per minute
};

class TempoDelay {
public:
    void prepare(float sampleRate);   // allocates the lines; throws std::bad_alloc
    void reset();
    void process(float* left, float* right, int frames, const TempoDelaySettings& settings);

    float delaySamples() const { return currentDelay; }

private:
    struct State {
        float out[2] = {};
        float dc[2] = {};
        float svf[8] = {};   // two sections x two states, left then right
    };
    struct Filter;

    float filtered(float y, int side, const Filter& f);

    RackLine lines[2];
    State state;
    float currentDelay = -1.0f;   // samples; below 0 = take the target
    float modeFade = 1.0f;
    float wet = 0.0f;
    int mode = 0;
    int filter = 0;
    float rate = 44100.0f;
};
