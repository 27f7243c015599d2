// Phaser stage of the effect rack: six first-order allpasses per side swept by a triangle LFO
// (the right side a quarter period ahead), with saturated feedback.
#pragma once

struct PhaserSettings {
    float rateHz = 0.0f;
    float depth = 0.0f;      // 0-1: sweep of +-2.4 octaves around 700 Hz
    float feedback = 0.0f;   // -1..1
    float balance = 0.0f;    // -1 (right dry) .. 1 (left dry)
    float amount = 0.0f;
};

class Phaser {
public:
    void prepare(float sampleRate) { rate = sampleRate; }
    void reset() { state = {}; }   // the sweep's phase and coefficients run on
    void process(float* left, float* right, int frames, const PhaserSettings& settings);

private:
    struct State {
        float fb[2] = {};
        float ap[2][6] = {};
    };
    void updateCoefficients(float depth);

    State state;
    float phase = 0.0f;
    float coef[2] = {};
    float rate = 44100.0f;
};
