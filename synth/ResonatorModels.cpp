// Note-on set-up of the modal, "Tube" and "String" models, and the mode coefficient update.
#include <algorithm>
#include <cmath>

#include "synth/DrumVoice.h"
#include "synth/VoiceRandom.h"

namespace {

constexpr float kTwoPi = 6.283185307179586f;

// Twelve mode ratios per modal model: membrane, plate, bar (free beam) and bell partials.
constexpr float kModeRatios[4][kMaxModes] = {
    {1.0f, 1.594f, 2.136f, 2.296f, 2.653f, 2.918f, 3.156f, 3.501f, 3.6f, 4.06f, 4.154f, 4.601f},
    {1.0f, 2.5f, 4.0f, 5.0f, 6.5f, 8.5f, 9.0f, 10.0f, 12.5f, 13.0f, 16.25f, 17.0f},
    {1.0f, 2.756f, 5.404f, 8.933f, 13.34f, 18.64f, 24.81f, 31.87f, 39.81f, 48.63f, 58.33f, 68.91f},
    {0.5f, 1.0f, 1.183f, 1.506f, 2.0f, 2.514f, 2.662f, 3.011f, 4.166f, 5.433f, 6.796f, 8.215f},
};

}  // namespace

// Takes pitch as a frequency ratio and reads the ratio and decay of the first modeCount modes, so
// those must be filled first. The filter states y1 and y2 are left alone, so ringing modes carry
// on through a retune.
void DrumVoice::updateModeCoefficients(float pitch) {
    extra.tunedPitch = pitch;
    const float limit = 0.45f * sampleRate;
    const float tune = values[LayerRow::Tune];
    const bool tube = model == VoiceModel::Tube;
    for (int k = 0; k < modeCount; ++k) {
        // The limit keeps theta at or below 0.9 pi, so a mode pitched too high is held there
        // instead of aliasing.
        const float hz = std::min(tune * modes.ratio[k] * pitch, limit);
        modes.theta[k] = kTwoPi * hz / sampleRate;
        const float r = modes.decay[k];
        const float cosTheta = std::cos(modes.theta[k]);
        modes.c1[k] = 2.0f * r * cosTheta;
        modes.c2[k] = r * r;
        if (tube) {
            // Unit peak gain for noise input at the resonance.
            const float r2 = r * r;
            // This is the reciprocal of the resonator's output variance for white noise of unit
            // variance, so its square root evens out noise power across modes. With cosTheta 0 and
            // r2 0.81 it is 1 - 0.81 * 0.81 = 0.3439.
            const float inner = (1.0f - r2) * ((1.0f + r2) * (1.0f + r2) - 4.0f * r2 * cosTheta * cosTheta) / (1.0f + r2);
            modes.weight[k] = std::sqrt(std::max(inner, 0.0f));
        }
    }
}

void DrumVoice::initModal() {
    const float* ratios = kModeRatios[model - VoiceModel::Membrane];
    const float tune = values[LayerRow::Tune];
    const float decaySeconds = values[LayerRow::Decay];
    const float pitch = std::exp2(values[LayerRow::Pitch] / 12.0f);
    const float position = 0.05f + 0.45f * values[LayerRow::Spread];
    const float material = -(2.2f * (1.0f - values[LayerRow::Char]) + 0.2f);
    const float limit = 0.45f * sampleRate;
    constexpr float kPi = 3.14159265358979323846f;

    float sum = 0.0f;
    modeCount = 0;
    for (int k = 0; k < kMaxModes; ++k) {
        // Each row of ratios ascends, so the first mode over the limit ends the search. Mode 0 is
        // kept regardless, and updateModeCoefficients clamps it.
        if (ratios[k] * tune * pitch > limit && k > 0) break;
        const float relative = ratios[k] / ratios[0];
        const int m = modeCount++;
        modes.ratio[m] = ratios[k];
        // Higher modes die faster, more so for soft material.
        const float seconds = std::max(0.004f, decaySeconds * std::pow(relative, material));
        // exp(-6.9) is about 0.001, so a mode falls by 60 dB in its decay time.
        modes.decay[m] = std::exp(-6.9f / (seconds * sampleRate));
        // The 0.15 keeps modes with a node at the strike point audible: at position 0.5 the sine
        // vanishes for k = 1.
        modes.gain[m] = (std::fabs(std::sin((k + 1) * kPi * position)) + 0.15f) *
                    std::exp(-0.9f * (1.0f - brightness) * (relative - 1.0f));
        if (model == VoiceModel::Bell && k == 0) modes.gain[m] *= 0.6f;
        sum += modes.gain[m];
    }
    const float norm = 0.95f / std::max(0.5f, sum);
    for (int k = 0; k < modeCount; ++k) modes.gain[k] *= norm;
    // Has to precede the last scaling, which reads the theta values written here.
    updateModeCoefficients(pitch);
    // A unit impulse then rings each mode with an amplitude of about its gain.
    for (int k = 0; k < modeCount; ++k) modes.gain[k] *= std::sin(modes.theta[k]);
}

void DrumVoice::initTube() {
    const float tune = values[LayerRow::Tune];
    const float seconds = 0.004f + 0.05f * (1.0f - values[LayerRow::Char]);
    const float overblow = 4.0f * values[LayerRow::Spread];
    modeCount = 0;
    for (int i = 0; i < 6; ++i) {
        const float harmonic = static_cast<float>(2 * i + 1);
        // Pitch is not part of this test; a mode it pushes past the limit is clamped later.
        if (harmonic * tune > 0.45f * sampleRate) break;
        const int m = modeCount++;
        modes.ratio[m] = harmonic;
        modes.decay[m] = std::exp(-6.9f / (seconds * sampleRate));
        // The loudest mode sits nearest index overblow: Spread 0.5 gives 2, the fifth harmonic,
        // and its neighbours get a third of its gain.
        modes.gain[m] = 1.6f * std::exp(-1.1f * std::fabs(static_cast<float>(i) - overblow));
    }
    noiseEnv = 1.0f;
    updateModeCoefficients(std::exp2(values[LayerRow::Pitch] / 12.0f));
}

void DrumVoice::initString() {
    const float f0 = values[LayerRow::Tune] * std::exp2(values[LayerRow::Pitch] / 12.0f);
    stringDelay = std::clamp(sampleRate / f0, 2.0f, 4092.0f);
    stringWrite = 0;
    stringDamp = 0.0f;
    if (stringLine == nullptr) return;   // not prepared: the string stays silent
    const int length = static_cast<int>(stringDelay);
    std::fill(stringLine, stringLine + kStringLineLength, 0.0f);
    // Low-passed noise burst: brighter hits excite more high frequencies. A period holds more
    // samples at a higher rate; the scaled draws keep each harmonic's level.
    const float smoothing = 0.8f * brightness + 0.2f;
    const float scale = noiseScaleAt(sampleRate);
    float y = 0.0f;
    for (int i = 0; i < length; ++i) {
        y += (drawRandom(rng) * scale - y) * smoothing;
        stringLine[i] = y;
    }
    // Pluck position: a feed-forward comb on the excitation.
    const int pick = std::max(1, static_cast<int>((0.05f + 0.45f * values[LayerRow::Spread]) * length));
    for (int i = length - 1; i >= pick; --i) stringLine[i] -= stringLine[i - pick];
    stringWrite = length;
}
