// Phaser: the sweep updates the allpass coefficient every eight frames.
#include "mixer/rack/Phaser.h"

#include <algorithm>
#include <cmath>

#include "mixer/rack/RackMath.h"

// Sweeps a chain of allpasses on each side and blends it with the input, which cuts moving
// notches. process advances the shared phase every frame and calls this method to turn it into one
// coefficient per side; the 0.45 cap keeps tan short of its pole.
void Phaser::updateCoefficients(float depth) {
    for (int side = 0; side < 2; ++side) {
        const float p = rack::frac(phase + 0.25f * static_cast<float>(side));
        const float f = 700.0f * std::exp2(2.4f * depth * rack::triangle(p)) / rate;
        const float t = std::tan(std::min(f, 0.45f) * 3.14159f);
        coef[side] = (t - 1.0f) / (t + 1.0f);
    }
}

void Phaser::process(float* left, float* right, int frames, const PhaserSettings& s) {
    // At full amount the blend is half input, half allpass output, where the notches are deepest.
    const float wet[2] = {(1.0f - std::max(s.balance, 0.0f)) * s.amount * 0.5f,
                          (1.0f + std::min(s.balance, 0.0f)) * s.amount * 0.5f};
    const float increment = s.rateHz / rate;
    const float feedback = 0.85f * s.feedback;
    float* io[2] = {left, right};
    State st = state;
    for (int i = 0; i < frames; ++i) {
        phase += increment;
        if (phase >= 1.0f) phase -= 1.0f;
        // Counted from the start of the call, so frame 0 always refreshes the coefficients.
        if (i % 8 == 0) updateCoefficients(s.depth);
        for (int side = 0; side < 2; ++side) {
            const float x = io[side][i];
            const float a = coef[side];
            float y = x + feedback * st.fb[side];
            for (float& stage : st.ap[side]) {
                const float out = a * y + stage;
                stage = y - a * out;
                y = out;
            }
            // Bounds the fed-back value to -1..1, so the loop cannot run away.
            st.fb[side] = rack::softClip(y);
            io[side][i] = x + (y - x) * wet[side];
        }
    }
    state = st;
}
