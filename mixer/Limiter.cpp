// Limiter: inter-sample peak estimate, per-position target gains, window minimum, smoothed gain.
#include "mixer/Limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/Numeric.h"
#include "synth/FastMath.h"

namespace {

constexpr int kMask = kLimiterLine - 1;
constexpr float kCeiling = 0.891f;

// As a bit pick, so that the loops it sits in still vectorise.
float finiteOrZero(float x) { return selectFloat(std::isfinite(x), x, 0.0f); }

constexpr int kChunk = 64;

// Estimate of the peak halfway between x[1] and x[2], with x[3] the newest sample.
float midPeak(const float* x) { return std::fabs((x[1] + x[2]) * 0.5625f - (x[0] + x[3]) * 0.0625f); }

}  // namespace

void Limiter::prepare(float rate) {
    sampleRate = rate;
    lookahead = truncClamp(rate * 0.0015f, 8, 511);
    std::fill(lineLeft, lineLeft + kLimiterLine, 0.0f);
    std::fill(lineRight, lineRight + kLimiterLine, 0.0f);
    std::fill(targets, targets + kLimiterLine, 1.0f);
    writeIndex = 0;
    gain = 1.0f;
    minGain = 1.0f;
    window = {};
    sampleCount = 0;
}

// Target gains of the next frames: the inputs themselves and the estimated peak halfway between
// the two samples before each one, over a linear copy of the last three samples and the inputs.
// Independent per frame, so the loop vectorises; the division is kept only where it applies.
void Limiter::frameTargets(const float* left, const float* right, int frames, float ceiling, float* out) const {
    float l[kChunk + 3], r[kChunk + 3];
    for (int k = 0; k < 3; ++k) {
        l[k] = lineLeft[(writeIndex - 3 + k) & kMask];
        r[k] = lineRight[(writeIndex - 3 + k) & kMask];
    }
    for (int i = 0; i < frames; ++i) {
        l[i + 3] = finiteOrZero(left[i]);
        r[i + 3] = finiteOrZero(right[i]);
    }
    for (int i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(l[i + 3]), std::fabs(r[i + 3]));
        peak = std::max(peak, std::max(midPeak(l + i), midPeak(r + i)));
        out[i] = selectFloat(peak > ceiling, ceiling / peak, 1.0f);
    }
}

void Limiter::process(float* left, float* right, int frames, bool enabled) {
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(frames - done, kChunk);
        processChunk(left + done, right + done, n, enabled);
    }
}

void Limiter::processChunk(float* left, float* right, int frames, bool enabled) {
    const int L = lookahead;
    const float ceiling = enabled ? kCeiling : 1e9f;
    const float ca = std::exp(-4.0f / static_cast<float>(L));
    const float cr = std::exp(-1.0f / (sampleRate * 0.09f));
    float frameTarget[kChunk];
    frameTargets(left, right, frames, ceiling, frameTarget);
    if (holdsSteady(frameTarget, frames, 1.0f - cr)) {
        delayOnly(left, right, frames);
        return;
    }
    // Positions and counters in locals: the queue's int stores could otherwise alias them.
    MinimumQueue& q = window;
    uint32_t head = q.head, tail = q.tail, count = sampleCount;
    int w = writeIndex;
    float g = gain;
    float lowest = minGain;
    for (int i = 0; i < frames; ++i) {
        lineLeft[w] = finiteOrZero(left[i]);
        lineRight[w] = finiteOrZero(right[i]);
        const float t = frameTarget[i];
        targets[w] = t;
        // Lowering the two previous positions never changes a window minimum (w outlives them in
        // every window), only what the delayed read below sees.
        targets[(w - 1) & kMask] = std::min(targets[(w - 1) & kMask], t);
        targets[(w - 2) & kMask] = std::min(targets[(w - 2) & kMask], t);

        while (tail != head && targets[q.position[(tail - 1) & kMask]] >= t) --tail;
        q.position[tail & kMask] = w;
        q.time[tail & kMask] = count;
        ++tail;
        while (count - q.time[head & kMask] >= static_cast<uint32_t>(L)) ++head;
        const float m = std::min(1.0f, targets[q.position[head & kMask]]);
        ++count;

        g += (m - g) * (g > m ? 1.0f - ca : 1.0f - cr);
        const int r = (w - L + 1) & kMask;
        w = (w + 1) & kMask;
        const float applied = std::min(g, targets[r]);
        lowest = std::min(lowest, applied);
        left[i] = applied * lineLeft[r];
        right[i] = applied * lineRight[r];
    }
    q.head = head;
    q.tail = tail;
    sampleCount = count;
    writeIndex = w;
    gain = g;
    minGain = lowest;
}

// True when the frames cannot move the gain: their targets and every target the window still
// holds are 1, so each frame's window minimum is 1, and the gain already sits where a release
// step towards 1 rounds back onto itself (exactly 1, or just below it where the steps vanish).
bool Limiter::holdsSteady(const float* frameTarget, int frames, float releaseStep) const {
    if (gain > 1.0f || gain + (1.0f - gain) * releaseStep != gain) return false;
    for (uint32_t e = window.head; e != window.tail; ++e) {
        if (!(targets[window.position[e & kMask]] >= 1.0f)) return false;
    }
    bool steady = true;
    for (int i = 0; i < frames; ++i) steady = steady && frameTarget[i] >= 1.0f;
    return steady;
}

// The frames of a steady stretch: the look-ahead delay at the standing gain. The queue ends as
// the full loop leaves it, every older entry popped by a target of 1 and only the newest kept.
void Limiter::delayOnly(float* left, float* right, int frames) {
    const int L = lookahead;
    const float g = gain;
    float lowest = minGain;
    int w = writeIndex;
    for (int i = 0; i < frames; ++i) {
        lineLeft[w] = finiteOrZero(left[i]);
        lineRight[w] = finiteOrZero(right[i]);
        targets[w] = 1.0f;
        const int r = (w - L + 1) & kMask;
        w = (w + 1) & kMask;
        const float applied = std::min(g, targets[r]);
        lowest = std::min(lowest, applied);
        left[i] = applied * lineLeft[r];
        right[i] = applied * lineRight[r];
    }
    if (frames > 0) {
        MinimumQueue& q = window;
        q.position[q.head & kMask] = (w - 1) & kMask;
        q.time[q.head & kMask] = sampleCount + static_cast<uint32_t>(frames) - 1;
        q.tail = q.head + 1;
        sampleCount += static_cast<uint32_t>(frames);
    }
    writeIndex = w;
    minGain = lowest;
}
