// Modulated delay: mode fades, the simple chorus and the table-driven voices.
#include "mixer/rack/ModDelay.h"

#include <algorithm>
#include <cmath>

#include "mixer/rack/RackMath.h"

namespace {

// Mixes modulated delayed copies of the stereo input back into it, read from one ring line per
// side. process settles the mode fade and the gain ramp for the call, then hands the block to
// simpleChorus for mode 0 or to tableChorus, which takes its voices from a row of this type. Both
// write a frame to the lines before reading it back, and both advance lfoPhase, so the main sweep
// carries on through a mode change. prepare must run first, since it allocates the lines.
struct ChorusMode {
    int voices;
    float baseMs, depthMs, rateHz, slowDepthMs, slowRateHz;
    bool triangle;
    float phase[3];
    float leftGain[3];
    float rightGain[3];
    float dry, wet, lowpassHz, panDepth;
};

constexpr float kThird = 1.0f / 3.0f;
constexpr ChorusMode kModes[kChorusModeCount] = {
    {},   // mode 0 is the simple chorus
    {2, 3.4f, 1.87f, 0.513f, 0, 0, true, {0, 0.5f}, {1, 0}, {0, 1}, 0.62f, 0.79f, 9000, 0},
    {2, 3.4f, 1.87f, 0.863f, 0, 0, true, {0, 0.5f}, {1, 0}, {0, 1}, 0.62f, 0.79f, 9000, 0},
    {2, 3.43f, 0.18f, 9.75f, 0, 0, false, {0, 0}, {1, 0}, {0, 1}, 0.62f, 0.79f, 9000, 0},
    {2, 7.2f, 2.6f, 0.36f, 0.1f, 5.1f, true, {0, 0.5f}, {1, 0.25f}, {0.25f, 1}, 0.6f, 0.74f, 4600, 0},
    {3, 5.0f, 1.3f, 0.6f, 0.16f, 6.0f, false, {0, kThird, 2 * kThird}, {0.85f, 0.55f, 0.15f},
     {0.15f, 0.55f, 0.85f}, 0, 0.95f, 6500, 0},
    {3, 8.5f, 2.3f, 0.42f, 0.22f, 4.3f, false, {0, kThird, 2 * kThird}, {0.75f, 0.35f, 0.55f},
     {0.35f, 0.75f, 0.55f}, 0.3f, 0.88f, 8000, 0},
    {2, 4.6f, 1.1f, 0.78f, 0.05f, 6.3f, false, {0, 0.25f}, {1, 0.2f}, {0.2f, 1}, 0.55f, 0.78f, 7000, 0.16f},
    {2, 6.5f, 0.75f, 0.5f, 0, 0, true, {0, 0.5f}, {1, -0.55f}, {-0.55f, 1}, 0.8f, 0.62f, 10000, 0},
};

constexpr float kTwoPiExact = 6.28318531f;

}  // namespace

void ModDelay::prepare(float sampleRate) {
    rate = sampleRate;
    // 50 ms is ample: with depth at 1 the longest read, in the 8.5 ms row, stays below 14 ms.
    for (RackLine& line : lines) line.size(4.0 + std::trunc(0.05 * rate));
    reset();
}

void ModDelay::reset() {
    for (RackLine& line : lines) line.clear();
    voices = {};
}

// Needs a delay of at least 1: writeIndex is already past the newest sample, so 1 reads that
// sample and 0 would read the oldest slot. A delay of 13.25 gives 0.75 of the sample 13 back plus
// 0.25 of the one 14 back.
float ModDelay::read(const RackLine& line, float delay) const {
    const int k = static_cast<int>(delay);
    const float a = line.at(line.writeIndex - k);
    return a + (line.at(line.writeIndex - k - 1) - a) * (delay - static_cast<float>(k));
}

void ModDelay::process(float* left, float* right, int frames, int requestedMode, float rateHz,
                       float depth, float amount) {
    requestedMode = std::clamp(requestedMode, 0, kChorusModeCount - 1);   // rows of the mode table
    const float n = static_cast<float>(frames);
    // Share of the 4 ms fade that this call covers: 64 frames at 44.1 kHz give about 0.36, so a
    // mode change takes effect in the third call. Asking for the old mode again before then just
    // fades back up.
    const float step = n / (rate * 0.004f);
    if (requestedMode == mode) {
        modeFade = std::min(modeFade + step, 1.0f);
    } else {
        modeFade -= step;
        if (modeFade <= 0.0f) {
            modeFade = 0.0f;
            mode = requestedMode;
            lfoPhase2 = 0.0f;
            // Marks the delays and pan as unset, so tableChorus starts at the new row's targets
            // instead of gliding there from the old row's.
            voices.delay[0] = voices.delay[1] = voices.delay[2] = voices.pan = -1.0f;
        }
    }
    const float wetPrev = wet;
    wet = modeFade * amount;
    // The ramp starts from the last call's gain and lands on wet at the last frame, which keeps
    // the gain continuous between calls.
    float gainStart = wetPrev, gainStep = (wet - wetPrev) / n;
    if (mode == 0 && modeFade == 1.0f && wet == wetPrev) {
        gainStart = amount;
        gainStep = 0.0f;
    }
    if (mode == 0)
        simpleChorus(left, right, frames, rateHz, depth, gainStart, gainStep);
    else
        tableChorus(left, right, frames, rateHz, depth, gainStart, gainStep);
}

void ModDelay::simpleChorus(float* left, float* right, int frames, float rateHz, float depth,
                            float gainStart, float gainStep) {
    const float r = rate;
    for (int i = 0; i < frames; ++i) {
        lfoPhase += rateHz / r;
        if (lfoPhase >= 1.0f) lfoPhase -= 1.0f;
        lines[0].write(left[i]);
        lines[1].write(right[i]);
        // Swings up to 3.5 ms either way, added on the left and subtracted on the right, so the
        // two sides detune in opposite directions.
        const float s = rack::triangle(lfoPhase) * depth * 0.0035f * r;
        const float yL = read(lines[0], 0.0075f * r + s);
        const float yR = read(lines[1], 0.0075f * 1.07f * r - s);
        const float g = gainStart + gainStep * static_cast<float>(i + 1);
        left[i] += (yL - 0.3f * left[i]) * g * 0.8f;
        right[i] += (yR - 0.3f * right[i]) * g * 0.8f;
    }
}

void ModDelay::tableChorus(float* left, float* right, int frames, float rateHz, float depth,
                           float gainStart, float gainStep) {
    const ChorusMode& m = kModes[mode];
    const float r = rate, n = static_cast<float>(frames);
    // The table's values apply at depth 0.5 and 0.5 Hz. The slow LFO follows the square root of
    // the rate: at 2 Hz the main sweep runs 4 times as fast, the slow one twice.
    const float d2 = 2.0f * depth, r2 = 2.0f * rateHz;
    const float c = std::exp(-rack::kTwoPi * std::min(0.4f * r, m.lowpassHz) / r);
    lfoPhase = rack::frac(lfoPhase + r2 * m.rateHz * n / r);
    lfoPhase2 = rack::frac(lfoPhase2 + std::sqrt(r2) * m.slowRateHz * n / r);

    Voices v = voices;
    float increment[3] = {};
    for (int k = 0; k < m.voices; ++k) {
        const float slow = std::sin(kTwoPiExact * rack::frac(m.phase[k] + lfoPhase2));
        const float h = rack::frac(m.phase[k] + lfoPhase);
        const float sweep = m.triangle ? rack::triangle(h) : std::sin(kTwoPiExact * h);
        const float spread = (m.voices == 2 && k == 1) ? 1.03f : 1.0f;
        // The main swing is held 0.5 ms short of the base delay, so at depth 1 the 3.4 ms rows
        // swing 2.9 ms, not 3.74. The slow LFO can still go lower, hence the 0.3 ms floor.
        const float target =
            std::max(std::min(m.baseMs - 0.5f, d2 * m.depthMs) * sweep + d2 * m.slowDepthMs * slow +
                         spread * m.baseMs,
                     0.3f) *
            0.001f * r;
        if (v.delay[k] < 0.0f) v.delay[k] = target;
        // The LFOs run once per call, so each delay moves to its target in equal steps per frame.
        increment[k] = (target - v.delay[k]) / n;
    }
    const float panTarget = std::min(d2, 1.5f) * m.panDepth * std::sin(kTwoPiExact * lfoPhase);
    if (v.pan < -0.9f) v.pan = panTarget;
    const float panIncrement = (panTarget - v.pan) / n;
    const float lpCoef = 1.0f - c;

    for (int i = 0; i < frames; ++i) {
        lines[0].write(left[i]);
        lines[1].write(right[i]);
        float sL = 0.0f, sR = 0.0f;
        for (int k = 0; k < m.voices; ++k) {
            v.delay[k] += increment[k];
            if (m.leftGain[k] != 0.0f) sL += m.leftGain[k] * read(lines[0], v.delay[k]);
            if (m.rightGain[k] != 0.0f) sR += m.rightGain[k] * read(lines[1], v.delay[k]);
        }
        v.lp[0] += (sL - v.lp[0]) * lpCoef;
        v.lp[1] += (v.lp[0] - v.lp[1]) * lpCoef;
        v.lp[2] += (sR - v.lp[2]) * lpCoef;
        v.lp[3] += (v.lp[2] - v.lp[3]) * lpCoef;
        v.pan += panIncrement;
        const float g = gainStart + gainStep * static_cast<float>(i + 1);
        // At g = 0 the input passes unchanged; at g = 1 the row's own dry level applies, which is
        // 0 for mode 5.
        const float dryGain = 1.0f - (1.0f - m.dry) * g;
        left[i] = (dryGain * left[i] + v.lp[1] * m.wet * g) * (1.0f + v.pan * g);
        right[i] = (dryGain * right[i] + v.lp[3] * m.wet * g) * (1.0f - v.pan * g);
    }
    voices = v;
}
