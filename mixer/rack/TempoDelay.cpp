// Tempo delay: delay glide, feedback filter, routing and saturated writes.
#include "mixer/rack/TempoDelay.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamInfo.h"
#include "mixer/rack/RackMath.h"

// Each call to process turns the settings into a target delay, a mode and filter fade and a set of
// filter coefficients, then runs frame by frame. A frame reads both lines at the gliding delay,
// filters the echoes, strips their low end and only then writes input plus feedback back, so the
// filter sits inside the loop and colours each repeat again. The lines, filter memory, current
// delay and fade carry over between calls, and prepare must have sized the lines first.
struct TempoDelay::Filter {
    int type;
    float ct, g, k1;
};

namespace {

// Saturating write: about unity for small values (the caller halves first), never beyond 2.
inline float saturate(float v) { return 2.0f * rack::softClip(v); }

struct SvfOut {
    float band, low, high;
};

// Trapezoidal state-variable section: band is solved directly from the input and both memories,
// which are then updated in place, so call it once per sample for each pair.
inline SvfOut svf(float y, float& ic1, float& ic2, float g, float k) {
    const float band = ((y - ic2) * g + ic1) / (1.0f + g * (g + k));
    ic1 = 2.0f * band - ic1;
    const float low = ic2 + g * band;
    ic2 = 2.0f * low - ic2;
    return {band, low, y - k * band - low};
}

constexpr float kSecondDamping = 1.8478f;

}  // namespace

void TempoDelay::prepare(float sampleRate) {
    rate = sampleRate;
    for (RackLine& line : lines) line.size(4.0 + std::trunc(4.1 * rate));
    reset();
}

void TempoDelay::reset() {
    for (RackLine& line : lines) line.clear();
    state = {};
    currentDelay = -1.0f;
}

float TempoDelay::filtered(float y, int side, const Filter& f) {
    if (f.type == 0) {
        state.out[side] += (y - state.out[side]) * f.ct;
        return state.out[side];
    }
    float* s = state.svf + 4 * side;
    const SvfOut a = svf(y, s[0], s[1], f.g, f.k1);
    switch (f.type) {
    case 1: return a.low;
    case 2: return svf(a.low, s[2], s[3], f.g, kSecondDamping).low;
    case 3: return a.high;
    case 4: return svf(a.high, s[2], s[3], f.g, kSecondDamping).high;
    // The raw band output peaks at 1/k1, so the factor k1 brings the centre back to unity.
    case 5: return f.k1 * a.band;
    default: return y - f.k1 * a.band;   // notch
    }
}

void TempoDelay::process(float* left, float* right, int frames, const TempoDelaySettings& s) {
    const float r = rate, n = static_cast<float>(frames);
    const int timeIndex = std::clamp(s.timeIndex, 0, 8);   // 8 = the free time
    const int wantedMode = std::clamp(s.mode, 0, 2), wantedFilter = std::clamp(s.filter, 0, 6);
    const double bpm = std::isfinite(s.tempo) ? std::max(s.tempo, 20.0) : 120.0;
    const double seconds = timeIndex < 8 ? delayTimeBeats[timeIndex] * 60.0 / bpm : s.freeMs * 0.001;
    // The 4 second ceiling stays inside the 4.1 seconds allocated by prepare, leaving room for the
    // extra sample that interpolation reads.
    const float target = rack::inRange(static_cast<float>(r * seconds), 32.0f, 4.0f * r);
    if (currentDelay < 0.0f) currentDelay = target;

    const float step = n / (r * 0.004f);
    if (wantedMode == mode && wantedFilter == filter) {
        modeFade = std::min(modeFade + step, 1.0f);
    } else {
        // A change waits until the fade reaches 0. At 44100 Hz a 64-frame call takes off about
        // 0.36, so the third call makes the switch.
        modeFade -= step;
        if (modeFade <= 0.0f) {
            modeFade = 0.0f;
            mode = wantedMode;
            filter = wantedFilter;
            for (float& v : state.svf) v = 0.0f;
        }
    }
    const float wetPrev = wet;
    wet = s.amount * modeFade;
    float gainStart = wetPrev, gainStep = (wet - wetPrev) / n;
    if (modeFade == 1.0f && wet == wetPrev) {
        gainStart = s.amount;
        gainStep = 0.0f;
    }

    // Tone moves the low-pass from 800 Hz to about 14.7 kHz, and resonance lowers k1 from 1.41 to
    // about 0.3. The cutoff stops at 0.45 of the rate because the tangent runs to infinity at half
    // of it.
    Filter f{filter, 1.0f - std::exp(-rack::kTwoPi * 800.0f * std::exp2(4.2f * s.tone) / r),
             std::tan(std::min(0.45f * r, s.cutoffHz) * static_cast<float>(rack::kPi) / r),
             1.4142f * std::exp2(-2.237f * s.resonance)};
    const float glide = 1.0f - std::exp(-1.0f / (r * 0.08f));
    const float dcCoef = rack::kTwoPi * (filter != 0 ? 18.0f : 120.0f) / r;
    const bool plainFeedback = filter == 0 || filter == 5 || filter == 6;
    // Low-pass and high-pass types peak at resonance, so their feedback shrinks by the root of
    // 1/k1: k1 = 0.3 gives a factor of about 0.55.
    const float fb = s.feedback * 0.95f * (plainFeedback ? 1.0f : 1.0f / std::sqrt(std::max(1.0f / f.k1, 1.0f)));

    for (int i = 0; i < frames; ++i) {
        currentDelay += (target - currentDelay) * glide;
        const int k = static_cast<int>(currentDelay);
        const float fr = currentDelay - static_cast<float>(k);
        auto read = [k, fr](const RackLine& line) {
            const float a = line.at(line.writeIndex - k);
            return a + (line.at(line.writeIndex - k - 1) - a) * fr;
        };
        const float fL = filtered(read(lines[0]), 0, f);
        const float fR = mode == 2 ? fL : filtered(read(lines[1]), 1, f);
        state.dc[0] += (fL - state.dc[0]) * dcCoef;
        state.dc[1] += (fR - state.dc[1]) * dcCoef;
        const float hL = fL - state.dc[0], hR = fR - state.dc[1];

        const float inL = left[i], inR = right[i];
        if (mode == 0) {
            // The mono input enters the left line only and each line feeds the other, so echoes
            // alternate: left at one delay, right at two, left at three.
            lines[0].write(saturate(((inL + inR) * 0.5f + hR * fb) * 0.5f));
            lines[1].write(saturate(hL * fb * 0.5f));
        } else if (mode == 1) {
            lines[0].write(saturate((inL + hL * fb) * 0.5f));
            lines[1].write(saturate((inR + hR * fb) * 0.5f));
        } else {
            const float v = saturate(((inL + inR) * 0.5f + hL * fb) * 0.5f);
            lines[0].write(v);
            lines[1].write(v);
        }
        const float g = gainStart + gainStep * static_cast<float>(i + 1);
        left[i] = inL + g * hL;
        right[i] = inR + g * hR;
    }
}
