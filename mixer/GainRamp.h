// A gain that follows a stepped value in a straight line over a few milliseconds, so that a new
// level, pan or send, from a host's automation or a knob, never steps the signal within one
// sample. At rest it is exactly its target, and the signal is scaled as by a plain factor.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kGainRampSeconds = 0.005f;

inline int32_t gainRampFrames(float sampleRate) {
    return std::max(1, static_cast<int32_t>(std::lround(sampleRate * kGainRampSeconds)));
}

struct GainRamp {
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int32_t framesLeft = 0;

    // Straight to the value: nothing sounds through the gain yet, or a kit starts anew.
    void snap(float to) {
        value = target = to;
        step = 0.0f;
        framesLeft = 0;
    }
    // A new target starts a new line from where the gain is now.
    void aim(float to, int32_t rampFrames) {
        if (to == target) return;
        target = to;
        framesLeft = rampFrames;
        step = (to - value) / static_cast<float>(rampFrames);
    }
    void follow(float to, int32_t rampFrames, bool jump) {
        if (jump) {
            snap(to);
        } else {
            aim(to, rampFrames);
        }
    }
    bool moving() const { return framesLeft > 0; }
    bool audible() const { return moving() || value != 0.0f; }
    // The gain at each of the next frames; the last step lands exactly on the target.
    void run(float* gains, int frames) {
        float v = value;
        int32_t left = framesLeft;
        for (int i = 0; i < frames; ++i) {
            if (left > 0) {
                v = --left == 0 ? target : v + step;
            }
            gains[i] = v;
        }
        value = v;
        framesLeft = left;
    }
};
