// Per-sample bodies of the four oscillator models; included by the voice's render loop only.
#pragma once

#include <cmath>

#include "synth/DrumVoice.h"
#include "synth/FastMath.h"

// "Analog": a sine that Char morphs into the triangle of the same phase. The phase runs with
// the pitch envelope sample by sample; the waveform is a separate pass over the chunk.
template <>
inline void DrumVoice::traceBody<VoiceModel::Analog>(Run& run, BodyTrace& trace, int i) {
    const float f = values[LayerRow::Tune] * pitchRatio;
    run.phase = advancePhase(run.phase, f * rates.dt);
    trace.phase[i] = run.phase;
    trace.env[i] = run.bodyEnv;
}

template <>
inline void DrumVoice::shapeBody<VoiceModel::Analog>(const BodyTrace& trace, float* u, int frames) const {
    const float shape = values[LayerRow::Char];
    for (int i = 0; i < frames; ++i) {
        const float p = trace.phase[i];
        const float s = sinTurns(p);
        const float ahead = p + 0.75f;
        const float shifted = selectFloat(ahead >= 1.0f, ahead - 1.0f, ahead);
        const float tri = 2.0f * std::fabs(2.0f * shifted - 1.0f) - 1.0f;
        u[i] = (s + shape * (tri - s)) * trace.env[i] * 0.9f;
    }
}

// "FM": one modulator at 0.5 to 8 times the carrier, its index falling with its own envelope.
template <>
inline void DrumVoice::traceBody<VoiceModel::FM>(Run& run, BodyTrace& trace, int i) {
    const float f = values[LayerRow::Tune] * pitchRatio;
    run.phase2 = advancePhase(run.phase2, rates.modStep * f * rates.dt);
    run.phase = advancePhase(run.phase, f * rates.dt);
    trace.phase[i] = run.phase;
    trace.phase2[i] = run.phase2;
    trace.aux[i] = run.auxEnv;
    run.auxEnv *= rates.auxDecay;
    trace.env[i] = run.bodyEnv;
}

template <>
inline void DrumVoice::shapeBody<VoiceModel::FM>(const BodyTrace& trace, float* u, int frames) const {
    const float depth = values[LayerRow::Char];
    constexpr float kInverseTwoPi = 0.15915494309189535f;
    for (int i = 0; i < frames; ++i) {
        const float index = trace.aux[i] * 9.0f * depth * (0.6f * brightness + 0.4f);
        u[i] = sinTurns(index * sinTurns(trace.phase2[i]) * kInverseTwoPi + trace.phase[i]) * trace.env[i] * 0.85f;
    }
}

// "Metal": six detuned squares, blended with a ring product, through two band-passes.
inline float DrumVoice::metalBody(Run& run, float f) {
    const float step = f * rates.dt;
    float sq[kMetalOscillators];
    float sum = 0.0f;
    for (int k = 0; k < kMetalOscillators; ++k) {
        metalPhase[k] = advancePhase(metalPhase[k], rates.metalStep[k] * step);
        sq[k] = metalPhase[k] < 0.5f ? 1.0f : -1.0f;
        sum += sq[k];
    }
    const float ring = values[LayerRow::Char];
    const float x = ring * 0.5f * sq[1] * sq[3] * sq[5] * (sum >= 0.0f ? 1.0f : -1.0f) +
                    (1.0f - ring) * sum / 6.0f;
    const SvfOutput a = bodyFilterA.tick(x);
    const SvfOutput b = bodyFilterB.tick(x);
    return (bodyFilterA.k * a.bp + 0.7f * bodyFilterB.k * b.bp) * run.bodyEnv * 1.1f;
}

// "Pair": two square-to-triangle oscillators an interval apart through one band-pass, with a
// short click envelope over the body's own.
inline float DrumVoice::pairBody(Run& run, float f) {
    const float shape = values[LayerRow::Char];
    run.phase = advancePhase(run.phase, f * rates.dt);
    run.phase2 = advancePhase(run.phase2, (1.0f + values[LayerRow::Spread]) * f * rates.dt);
    auto oscillator = [shape](float p) {
        const float sq = p < 0.5f ? 1.0f : -1.0f;
        return sq + shape * ((1.0f - 4.0f * std::fabs(p - 0.5f)) - sq);
    };
    const float x = 0.5f * (oscillator(run.phase) + oscillator(run.phase2));
    const SvfOutput a = bodyFilterA.tick(x);
    const float env = 0.25f * run.auxEnv + 0.75f * run.bodyEnv;
    run.auxEnv *= rates.auxDecay;
    return bodyFilterA.k * a.bp * env * (1.1f + 0.5f * shape);
}
