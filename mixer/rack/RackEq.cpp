// EQ: the list of active slots with their coefficients, rebuilt on every call.
#include "mixer/rack/RackEq.h"

#include <algorithm>
#include <cmath>

#include "mixer/rack/RackMath.h"

namespace {

// Runs the input through a chain of second-order filters and crossfades the result with the dry
// signal. For each call activeSections turns the parameters into a list of the filters that do
// something, and process runs every sample through that list in order. Filter memory lives in
// state by fixed slot, not by list position, so a filter keeps its own history when others switch
// on or off. Only engaged looks at eqOn, so process goes on filtering while the caller fades
// amount out.
enum class Kind { HighPass, LowShelf, Bell, HighShelf, LowPass };

bool lowCutOn(const FxRackParams& p) { return p.eqLowCut > 10.5f; }
bool highCutOn(const FxRackParams& p) { return p.eqHighCut < 19900.0f; }
bool gainOn(float db) { return std::fabs(db) > 0.02f; }

}  // namespace

bool RackEq::engaged(const FxRackParams& p) {
    return p.eqOn > 0.5f && (lowCutOn(p) || highCutOn(p) || gainOn(p.eqLowShelfGain) ||
                             gainOn(p.eqBell1Gain) || gainOn(p.eqBell2Gain) ||
                             gainOn(p.eqHighShelfGain));
}

int RackEq::activeSections(const FxRackParams& p, Section* out) const {
    const float pi = static_cast<float>(rack::kPi);
    int count = 0;
    auto add = [&](int slot, Kind kind, float hz, float gainDb, float q) {
        // Square root of the linear gain, so A * A is the full boost: +6 dB gives A = 1.41 and A *
        // A = 2.0.
        const float A = std::pow(10.0f, gainDb / 40.0f);
        // The cap below half the sample rate keeps tan finite and positive.
        float g = std::tan(pi * std::min(hz, 0.49f * rate) / rate);
        float k = 1.0f / q;
        float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
        switch (kind) {
        case Kind::HighPass: m1 = -k; m2 = -1.0f; break;
        case Kind::LowShelf: g /= std::sqrt(A); m1 = k * (A - 1.0f); m2 = A * A - 1.0f; break;
        // At the centre the band output is the input divided by k, so the mix comes to 1 + (A * A
        // - 1), exactly the wanted gain.
        case Kind::Bell: k = 1.0f / (q * A); m1 = k * (A * A - 1.0f); break;
        case Kind::HighShelf:
            g *= std::sqrt(A); m0 = A * A; m1 = k * (1.0f - A) * A; m2 = 1.0f - A * A;
            break;
        case Kind::LowPass: m0 = 0.0f; m2 = 1.0f; break;
        }
        const float a1 = 1.0f / (1.0f + g * (g + k));
        out[count++] = {slot, a1, g * a1, g * g * a1, m0, m1, m2};
    };
    if (lowCutOn(p)) {
        // These two Q values in series make a fourth-order Butterworth response, flat up to the
        // corner.
        add(0, Kind::HighPass, p.eqLowCut, 0.0f, 0.5412f);
        add(1, Kind::HighPass, p.eqLowCut, 0.0f, 1.3066f);
    }
    if (gainOn(p.eqLowShelfGain)) add(2, Kind::LowShelf, p.eqLowShelfFreq, p.eqLowShelfGain, 0.7071f);
    if (gainOn(p.eqBell1Gain)) add(3, Kind::Bell, p.eqBell1Freq, p.eqBell1Gain, p.eqBell1Q);
    if (gainOn(p.eqBell2Gain)) add(4, Kind::Bell, p.eqBell2Freq, p.eqBell2Gain, p.eqBell2Q);
    if (gainOn(p.eqHighShelfGain))
        add(5, Kind::HighShelf, p.eqHighShelfFreq, p.eqHighShelfGain, 0.7071f);
    if (highCutOn(p)) {   // the low-pass takes its damping as Q's reciprocal
        add(6, Kind::LowPass, p.eqHighCut, 0.0f, 1.0f / 1.8477458f);
        add(7, Kind::LowPass, p.eqHighCut, 0.0f, 1.0f / 0.76534516f);
    }
    return count;
}

void RackEq::process(float* left, float* right, int frames, const FxRackParams& p, float amount) {
    Section sections[8];
    const int count = activeSections(p, sections);
    bool used[8] = {};
    for (int s = 0; s < count; ++s) used[sections[s].slot] = true;
    // An unused slot is zeroed so that its filter, once back on, does not start from stale memory.
    for (int slot = 0; slot < 8; ++slot)
        if (!used[slot]) state.slots[slot] = {};

    float* io[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < frames; ++i) {
            const float input = io[side][i];
            float x = input;
            for (int s = 0; s < count; ++s) {
                const Section& c = sections[s];
                float& ic1 = state.slots[c.slot].ic1[side];
                float& ic2 = state.slots[c.slot].ic2[side];
                const float v = x - ic2;
                const float band = c.a1 * ic1 + c.a2 * v;
                const float low = ic2 + c.a2 * ic1 + c.a3 * v;
                ic1 = 2.0f * band - ic1;
                ic2 = 2.0f * low - ic2;
                x = c.m0 * x + c.m1 * band + c.m2 * low;
            }
            // The filters run at any amount, so their memory is current when the stage fades in.
            io[side][i] = input + (x - input) * amount;
        }
    }
}
