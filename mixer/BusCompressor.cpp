// Bus compressor: peak detector in dB, one-pole attack and release on the reduction.
#include "mixer/BusCompressor.h"

#include <algorithm>
#include <cmath>

#include "synth/FastMath.h"

void BusCompressor::process(float* left, float* right, int frames, float amount, float ratio, float attack,
                            float release, float mix, float sampleRate) {
    if (!(amount > 0.001f)) {
        envelope = 0.0f;
        return;
    }
    const float threshold = -4.0f - 26.0f * amount;
    const float slope = 1.0f - 1.0f / ratio;
    const float makeUp = slope * -threshold * 0.5f;
    const float ca = std::exp(-1.0f / (attack * sampleRate));
    const float cr = std::exp(-1.0f / (release * sampleRate));
    float env = std::isfinite(envelope) ? envelope : 0.0f;
    // Peaks below this lie at least 0.01 dB under the threshold, far beyond log2's rounding: they
    // ask for no reduction, whatever their exact level.
    const float quiet = static_cast<float>(std::exp2((static_cast<double>(threshold) - 0.01) / 6.0205999));
    // Passes over chunks: the levels and the gains are independent per frame, only the envelope
    // between them is a recurrence.
    constexpr int kChunk = 64;
    float work[kChunk];
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(frames - done, kChunk);
        float* l = left + done;
        float* r = right + done;
        for (int i = 0; i < n; ++i) work[i] = std::max(std::fabs(l[i]), std::fabs(r[i])) + 1e-9f;
        for (int i = 0; i < n; ++i) {
            // 20 log10 written as 20 log10(2) log2: the same decibels, a cheaper logarithm. Below
            // the quiet bound only the sign of the excess matters, so the logarithm is skipped.
            work[i] = work[i] >= quiet ? 6.0205999f * std::log2(work[i]) - threshold : -1.0f;
        }
        for (int i = 0; i < n; ++i) {
            const float over = work[i];
            const float want = over > 0.0f ? slope * over : 0.0f;
            env = want + (env - want) * (want > env ? ca : cr);
            work[i] = env;
        }
        // Bus compressors count 6.02 dB per doubling.
        for (int i = 0; i < n; ++i) work[i] = (makeUp - work[i]) / 6.02f;
        exp2FastBlock(work, work, n);
        for (int i = 0; i < n; ++i) {
            const float gain = (work[i] - 1.0f) * mix + 1.0f;
            l[i] *= gain;
            r[i] *= gain;
        }
    }
    envelope = env;
}
