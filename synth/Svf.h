// Trapezoidal state-variable filter (one tick gives low-pass and band-pass at once).
#pragma once

#include <cmath>

struct SvfOutput {
    float lp;
    float bp;
};

struct Svf {
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float k = 2.0f;   // damping, 1/Q
    float ic1 = 0.0f;
    float ic2 = 0.0f;

    // Cut-off limited to 0.45 of the rate so tan() stays far from its pole; a cut-off that is
    // not a positive number sits at 1 Hz.
    void setCutoff(float cutoffHz, float damping, float sampleRate) {
        constexpr double kPi = 3.14159265358979323846;
        float fc = std::fmin(cutoffHz, 0.45f * sampleRate);
        if (!(fc > 1.0f)) fc = 1.0f;
        k = damping;
        const float g = static_cast<float>(std::tan(kPi * fc / sampleRate));
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void reset() { ic1 = ic2 = 0.0f; }

    SvfOutput tick(float x) {
        const float e = x - ic2;
        const float bp = a1 * ic1 + a2 * e;
        const float lp = ic2 + a2 * ic1 + a3 * e;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        return {lp, bp};
    }
};
