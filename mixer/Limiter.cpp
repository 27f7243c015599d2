// Limiter: inter-sample peak estimate, per-position target gains, window minimum, smoothed gain.
#include "mixer/Limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/Numeric.h"

namespace {

constexpr int kMask = kLimiterLine - 1;
constexpr float kCeiling = 0.891f;

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

// Estimate of the peak halfway between the two samples before the newest one.
float midPeak(const float* line, int w) {
    return std::fabs((line[(w - 2) & kMask] + line[(w - 1) & kMask]) * 0.5625f -
                     (line[(w - 3) & kMask] + line[w]) * 0.0625f);
}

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

void Limiter::process(float* left, float* right, int frames, bool enabled) {
    const int L = lookahead;
    const float ceiling = enabled ? kCeiling : 1e9f;
    const float ca = std::exp(-4.0f / static_cast<float>(L));
    const float cr = std::exp(-1.0f / (sampleRate * 0.09f));
    MinimumQueue& q = window;
    float g = gain;
    float lowest = minGain;
    for (int i = 0; i < frames; ++i) {
        const int w = writeIndex;
        lineLeft[w] = finiteOrZero(left[i]);
        lineRight[w] = finiteOrZero(right[i]);

        float peak = std::max(std::fabs(lineLeft[w]), std::fabs(lineRight[w]));
        peak = std::max(peak, std::max(midPeak(lineLeft, w), midPeak(lineRight, w)));
        const float t = peak > ceiling ? ceiling / peak : 1.0f;
        targets[w] = t;
        // Lowering the two previous positions never changes a window minimum (w outlives them in
        // every window), only what the delayed read below sees.
        targets[(w - 1) & kMask] = std::min(targets[(w - 1) & kMask], t);
        targets[(w - 2) & kMask] = std::min(targets[(w - 2) & kMask], t);

        while (q.tail != q.head && targets[q.position[(q.tail - 1) & kMask]] >= t) --q.tail;
        q.position[q.tail & kMask] = w;
        q.time[q.tail & kMask] = sampleCount;
        ++q.tail;
        while (sampleCount - q.time[q.head & kMask] >= static_cast<uint32_t>(L)) ++q.head;
        const float m = std::min(1.0f, targets[q.position[q.head & kMask]]);
        ++sampleCount;

        g += (m - g) * (g > m ? 1.0f - ca : 1.0f - cr);
        writeIndex = (w + 1) & kMask;
        const int r = (w - L + 1) & kMask;
        const float applied = std::min(g, targets[r]);
        lowest = std::min(lowest, applied);
        left[i] = applied * lineLeft[r];
        right[i] = applied * lineRight[r];
    }
    gain = g;
    minGain = lowest;
}
