// Channel strip processing and the EQ section design.
#include "mixer/PadStrip.h"

#include <algorithm>
#include <cmath>

#include "engine/KitRecords.h"
#include "synth/FastMath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.14159265f;
constexpr float kEqOnDb = 0.05f;
constexpr float kShaperOn = 0.01f;
constexpr float kLowShelfHz = 110.0f;
constexpr float kHighShelfHz = 7000.0f;
constexpr float kDbPerOctave = 6.0205999f;   // 20 log10(2)

enum GritType { Drive = 0, Crush = 1, Fold = 2 };

struct GritConstants {
    int type;
    float driveGain, driveOut, invSqrtDrive;
    float foldFactor;
    float crushLevels, crushPeriod;
};

GritConstants gritConstants(float gritValue, float amount, float sr) {
    GritConstants g{};
    const int t = static_cast<int>(gritValue);
    g.type = t == 0 ? Drive : (t == 1 ? Crush : Fold);
    g.driveGain = 1.0f + 20.0f * amount * amount;
    g.driveOut = 1.0f + amount;
    g.invSqrtDrive = 1.0f / std::sqrt(g.driveGain);
    g.foldFactor = 1.0f + 6.0f * amount;
    g.crushLevels = std::exp2(16.0f - 12.0f * amount);
    g.crushPeriod = std::max(sr / (44100.0f * std::exp2(-5.5f * amount)), 1.0f);
    return g;
}

// Drive, Crush or Fold; the Crush keeps its hold counter and value in phase and held.
void addGrit(float* buffer, int frames, const GritConstants& grit, float& crushPhase, float& crushHeld) {
    if (grit.type == Drive) {
        for (int i = 0; i < frames; ++i) {
            buffer[i] = tanhFast(grit.driveGain * buffer[i]) * grit.invSqrtDrive * grit.driveOut;
        }
    } else if (grit.type == Crush) {
        float phase = crushPhase, held = crushHeld;
        for (int i = 0; i < frames; ++i) {
            phase += 1.0f;
            if (phase >= grit.crushPeriod) {
                phase -= grit.crushPeriod;
                held = std::round(buffer[i] * grit.crushLevels) / grit.crushLevels;
            }
            buffer[i] = held;
        }
        crushPhase = phase;
        crushHeld = held;
    } else {
        for (int i = 0; i < frames; ++i) {
            buffer[i] = 2.0f * std::sin(std::asin(std::clamp(0.3f * buffer[i], -1.0f, 1.0f)) * grit.foldFactor) /
                        grit.driveOut;
        }
    }
}

// A level ratio in decibels limited to 0 .. ceilingDb. A ratio of 1 or less is 0 dB after the
// limit, so the logarithm only runs for a rise; NaN still takes it and stays NaN.
inline float shaperDb(float ratio, float ceilingDb) {
    if (ratio <= 1.0f) return 0.0f;
    // 20 log10 r written as 20 log10(2) log2 r: the same decibels, a cheaper logarithm.
    return std::clamp(kDbPerOctave * std::log2(ratio), 0.0f, ceilingDb);
}

}  // namespace

void designBiquad(Biquad& section, int kind, float frequency, float gainDb, float sampleRate) {
    const double sr = sampleRate;
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * std::min<double>(frequency, 0.45 * sr) / sr;
    const double cw = std::cos(w0);
    const double sw = std::sin(w0);
    double b0, b1, b2, a0, a1, a2;
    if (kind == BiquadKind::Peak) {
        const double alpha = sw / 1.8;
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * cw;
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha / A;
    } else {
        const double s = kind == BiquadKind::LowShelf ? 1.0 : -1.0;
        const double beta = std::sqrt(2.0) * sw * std::sqrt(A);
        b0 = A * ((A + 1.0) - s * (A - 1.0) * cw + beta);
        b1 = 2.0 * s * A * ((A - 1.0) - s * (A + 1.0) * cw);
        b2 = A * ((A + 1.0) - s * (A - 1.0) * cw - beta);
        a0 = (A + 1.0) + s * (A - 1.0) * cw + beta;
        a1 = -2.0 * s * ((A - 1.0) + s * (A + 1.0) * cw);
        a2 = (A + 1.0) + s * (A - 1.0) * cw - beta;
    }
    section.b0 = static_cast<float>(b0 / a0);
    section.b1 = static_cast<float>(b1 / a0);
    section.b2 = static_cast<float>(b2 / a0);
    section.a1 = static_cast<float>(a1 / a0);
    section.a2 = static_cast<float>(a2 / a0);
}

void PadStrip::clearStates() {
    dcState = envFast = envSlow = peakHold = crushPhase = crushHeld = 0.0f;
    svf.ic1 = svf.ic2 = 0.0f;
    for (Biquad& section : eq) section.z1 = section.z2 = 0.0f;
}

void PadStrip::reset() {
    clearStates();
    activeSamples = 0;
}

void PadStrip::updateEq(float lowDb, float midDb, float midHz, float highDb, float sampleRate) {
    // NaN never equals the cache, so a NaN value redesigns every call; the mixer never passes one.
    if (lowDb == eqCache[0] && midDb == eqCache[1] && midHz == eqCache[2] && highDb == eqCache[3]) return;
    designBiquad(eq[0], BiquadKind::LowShelf, kLowShelfHz, lowDb, sampleRate);
    designBiquad(eq[1], BiquadKind::Peak, midHz, midDb, sampleRate);
    designBiquad(eq[2], BiquadKind::HighShelf, kHighShelfHz, highDb, sampleRate);
    eqCache[0] = lowDb;
    eqCache[1] = midDb;
    eqCache[2] = midHz;
    eqCache[3] = highDb;
}

void PadStrip::process(float* buffer, int frames, const float* padValues, float sampleRate) {
    PadStrip* self = this;
    removeDcTogether(&self, &buffer, 1, frames, sampleRate);
    processAfterDc(buffer, frames, padValues, sampleRate);
}

namespace {

// N DC blockers side by side, each over its own buffer in sample order.
template <int N>
void removeDcSideBySide(PadStrip* const* strips, float* const* buffers, int frames, float dcCoef, float dcKeep) {
    float dc[N];
    float* x[N];
    for (int s = 0; s < N; ++s) {
        dc[s] = strips[s]->dcState;
        x[s] = buffers[s];
    }
    for (int i = 0; i < frames; ++i) {
        for (int s = 0; s < N; ++s) {
            dc[s] = dc[s] * dcKeep + x[s][i] * dcCoef;   // dc += (x - dc) * d, one multiply on the state's path
            x[s][i] -= dc[s];
        }
    }
    for (int s = 0; s < N; ++s) strips[s]->dcState = dc[s];
}

}  // namespace

void PadStrip::removeDcTogether(PadStrip* const* strips, float* const* buffers, int count, int frames,
                                float sampleRate) {
    const float dcCoef = 75.398224f / sampleRate;   // 2 pi * 12 Hz
    const float dcKeep = 1.0f - dcCoef;
    switch (count) {
        case 1: removeDcSideBySide<1>(strips, buffers, frames, dcCoef, dcKeep); break;
        case 2: removeDcSideBySide<2>(strips, buffers, frames, dcCoef, dcKeep); break;
        case 3: removeDcSideBySide<3>(strips, buffers, frames, dcCoef, dcKeep); break;
        case 4: removeDcSideBySide<4>(strips, buffers, frames, dcCoef, dcKeep); break;
        default: break;
    }
}

void PadStrip::processAfterDc(float* buffer, int frames, const float* padValues, float sampleRate) {
    const float sr = sampleRate;
    const float punch = padValues[PadRow::Punch];
    const float sustain = padValues[PadRow::Sustain];
    const bool shaperOn = std::fabs(punch) > kShaperOn || std::fabs(sustain) > kShaperOn;

    const int filterMode = static_cast<int>(padValues[PadRow::Filter]);
    if (filterMode != 0) {
        const float reso = padValues[PadRow::Reso];
        const float g = std::tan(std::min(0.45f * sr, padValues[PadRow::Cutoff]) * kPiF / sr);
        svf.k = 1.0f / (9.0f * reso * reso + 0.6f);
        svf.a1 = 1.0f / (1.0f + g * (g + svf.k));
        svf.a2 = g * svf.a1;
        svf.a3 = g * svf.a2;
    }

    const float lowDb = padValues[PadRow::Low];
    const float midDb = padValues[PadRow::Mid];
    const float highDb = padValues[PadRow::High];
    const bool eqOn = std::fabs(lowDb) > kEqOnDb || std::fabs(midDb) > kEqOnDb || std::fabs(highDb) > kEqOnDb;
    if (eqOn) updateEq(lowDb, midDb, padValues[PadRow::MidFreq], highDb, sr);

    const float gritAmount = padValues[PadRow::GritAmount];
    const bool gritOn = gritAmount > 0.001f;

    // Stage by stage over the block: each stage sees the same samples in the same order as in
    // one pass per sample, and each loop runs without the other stages' branches.
    // Each stage's constants are worked out only when it runs: a plain strip costs no libm call.
    if (shaperOn) shapeTransients(buffer, frames, punch, sustain, sr);
    if (gritOn) {
        addGrit(buffer, frames, gritConstants(padValues[PadRow::Grit], gritAmount, sr), crushPhase, crushHeld);
    }
    if (filterMode >= 1 && filterMode <= 3) runFilter(buffer, frames, filterMode);
    if (eqOn) runEq(buffer, frames);
}

void PadStrip::shapeTransients(float* buffer, int frames, float punch, float sustain, float sr) {
    const float cFast = std::exp(-1.0f / (sr * 0.0008f));
    const float cSlow = std::exp(-1.0f / (sr * 0.025f));
    const float cHold = std::exp(-1.0f / (sr * 0.12f));
    float fast = envFast, slow = envSlow, hold = peakHold;
    for (int i = 0; i < frames; ++i) {
        const float x = buffer[i];
        const float v = std::fabs(x);
        hold = std::max(hold * cHold, v);
        fast += (v - fast) * (1.0f - cFast);
        slow += (v - slow) * (1.0f - cSlow);
        const float slowRef = slow + 1e-6f;
        float gainDb = 0.0f;
        if (sustain != 0.0f) gainDb += shaperDb((hold + 1e-6f) / slowRef, 30.0f) * sustain * 0.45f;
        if (punch != 0.0f) gainDb += shaperDb((fast + 1e-6f) / slowRef, 18.0f) * punch * 0.8f;
        gainDb = std::clamp(gainDb, -30.0f, 18.0f);
        // The shaper counts 6.02 dB per doubling; 0 dB is a gain of exactly 1, so it is skipped.
        if (gainDb != 0.0f) buffer[i] = x * exp2Fast(gainDb / 6.02f);
    }
    envFast = fast;
    envSlow = slow;
    peakHold = hold;
}

void PadStrip::runFilter(float* buffer, int frames, int filterMode) {
    StripSvf f = svf;
    for (int i = 0; i < frames; ++i) {
        const float x = buffer[i];
        const float t = x - f.ic2;
        const float bp = f.a1 * f.ic1 + f.a2 * t;
        const float lp = f.ic2 + f.a2 * f.ic1 + f.a3 * t;
        f.ic1 = 2.0f * bp - f.ic1;
        f.ic2 = 2.0f * lp - f.ic2;
        buffer[i] = filterMode == 1 ? lp : (filterMode == 2 ? f.k * bp : x - f.k * bp - lp);
    }
    svf = f;
}

void PadStrip::runEq(float* buffer, int frames) {
    Biquad low = eq[0], mid = eq[1], high = eq[2];
    for (int i = 0; i < frames; ++i) buffer[i] = high.process(mid.process(low.process(buffer[i])));
    eq[0] = low;
    eq[1] = mid;
    eq[2] = high;
}
