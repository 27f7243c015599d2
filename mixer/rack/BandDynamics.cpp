// Three-band dynamics: band split, block peak detection with hold and release, gain computer.
#include "mixer/rack/BandDynamics.h"

#include <algorithm>
#include <cmath>

#include "mixer/rack/RackMath.h"

namespace {

// Splits a stereo block into low, mid and high bands, gives each a gain worked out once per block
// from its peak, and fades their sum in over the dry signal. The process call redesigns the
// filters when a split changes, measures the bands, gets each target from bandGain and ramps to
// it. Filter states, band followers and the fade share one state object, so a reset clears them
// together.
constexpr float kHoldMs[3] = {15.0f, 3.0f, 1.0f};
constexpr float kReleaseMs[3] = {30.0f, 12.0f, 6.0f};

struct SectionOut {
    float band, low;
};

// Advances both integrator states by one sample; the caller forms the high output as x - k * band
// - low.
inline SectionOut section(float x, float& ic1, float& ic2, float a1, float a2, float a3) {
    const float v = x - ic2;
    const SectionOut o{a1 * ic1 + a2 * v, ic2 + a2 * ic1 + a3 * v};
    ic1 = 2.0f * o.band - ic1;
    ic2 = 2.0f * o.low - ic2;
    return o;
}

// Quadratic knee meeting both straight parts: 0 at d = -w/2, w/2 at d = w/2. With w = 6 and d = 0
// it gives 9 / 12 = 0.75 dB. w must be above 0, which inKnee ensures.
float kneeCurve(float d, float w) { return (w / 2.0f + d) * (w / 2.0f + d) / (2.0f * w); }

}  // namespace

void BandDynamics::prepare(float rate) {
    sampleRate = rate;
    // Zeroed splits make the next running block redesign for the new rate, unless its own splits
    // are both 0.
    splitCache[0] = splitCache[1] = 0.0f;
}

void BandDynamics::reset() { state = {}; }

void BandDynamics::updateCrossovers(float splitLow, float splitHigh) {
    splitCache[0] = splitLow;
    splitCache[1] = splitHigh;
    const float pi = static_cast<float>(rack::kPi);
    auto design = [](Crossover& c, float g) {
        c.a1 = 1.0f / (1.0f + g * (g + c.k));
        c.a2 = c.a1 * g;
        c.a3 = c.a2 * g;
    };
    design(cross1, std::tan(pi * std::min(0.45f, splitLow / sampleRate)));
    // The upper split stays at least 1.5 times the lower: 1000 and 1200 Hz run as 1000 and 1500.
    design(cross2, std::tan(pi * std::min(0.45f, std::max(1.5f * splitLow, splitHigh) / sampleRate)));
}

float BandDynamics::bandGain(int b, float blockPeak, const FxRackParams& p, float inGain,
                             float outGain, float amount, int frames) {
    Band& band = state.bands[b];
    const FxDynBand& set = p.dynBands[b];
    const float r = sampleRate, n = static_cast<float>(frames), w = p.dynKnee;

    float level = inGain * blockPeak;
    if (level >= band.peak) {
        band.peak = level;
        band.holdSamples = kHoldMs[b] * 0.001f * r;
    } else if (band.holdSamples > 0.0f) {
        // The hold runs down by whole blocks: 15 ms at 44100 is 661.5 samples, so blocks of 64
        // keep the peak for 11 blocks.
        band.holdSamples -= n;
        level = band.peak;
    } else {
        band.peak = std::max(band.peak * std::exp(-n * 1000.0f / (kReleaseMs[b] * r)), level);
        level = band.peak;
    }

    const float db = 20.0f * std::log10(std::max(1e-6f, level));
    const float d = db - set.thresholdDb;
    const bool inKnee = w > 0.0f && std::fabs(d) < w / 2.0f;
    float boost = 0.0f;
    if (set.upward > 0.0f) {
        const float u = inKnee ? kneeCurve(-d, w) : std::max(-d, 0.0f);
        // The last factor fades the boost out from -60 to -84 dB, so near silence is not lifted.
        // With threshold -40, upward 1, no knee and a level of -72 dB, 25.6 is capped to 24, then
        // halved to 12 dB.
        boost = std::min(0.8f * set.upward * u, 24.0f) * std::clamp((db + 84.0f) / 24.0f, 0.0f, 1.0f);
    }
    const float cut = inKnee ? kneeCurve(d, w) : std::max(d, 0.0f);
    // At ratio 4, 12 dB over the threshold without a knee cuts 9 dB.
    const float target = boost - (1.0f - 1.0f / set.ratio) * cut;
    const float timeMs = band.gainDb > target ? set.attackMs : set.releaseMs;
    band.gainDb += (target - band.gainDb) * (1.0f - std::exp(-n * 1000.0f / (r * timeMs)));

    const bool audible = soloBand < 0 || soloBand == b;
    // An amount of 0 gives gain 1; a band silenced by another's solo gets 0 whatever the amount,
    // though its follower keeps running.
    return audible ? (std::pow(10.0f, (band.gainDb + set.gainDb) / 20.0f) * inGain * outGain - 1.0f) *
                             amount + 1.0f
                   : 0.0f;
}

void BandDynamics::process(float* left, float* right, int frames, const FxRackParams& p,
                           bool active, float amount) {
    // Once the fade-out has ended, the state is cleared a single time and later blocks pass
    // through untouched.
    if (!active && state.fade <= 0.0f) {
        if (running) {
            running = false;
            reset();
        }
        return;
    }
    running = true;
    const float step = 1.0f / (sampleRate * 0.01f);
    if (p.dynSplitLow != splitCache[0] || p.dynSplitHigh != splitCache[1])
        updateCrossovers(p.dynSplitLow, p.dynSplitHigh);
    const float inGain = std::pow(10.0f, p.dynInput / 20.0f);
    const float outGain = std::pow(10.0f, p.dynOutput / 20.0f);

    // Split into bands, remembering each band's samples for the gain stage.
    float bands[3][2][kMaxFrames];
    float peaks[3] = {};
    Sections sec = state.sections;
    const Crossover c1 = cross1, c2 = cross2;
    for (int i = 0; i < frames; ++i) {
        const float in[2] = {left[i], right[i]};
        for (int side = 0; side < 2; ++side) {
            const float x = in[side];
            const SectionOut s1 = section(x, sec.ic1[0][side], sec.ic2[0][side], c1.a1, c1.a2, c1.a3);
            const float high1 = x - c1.k * s1.band - s1.low;
            const SectionOut lowOf = section(s1.low, sec.ic1[1][side], sec.ic2[1][side], c1.a1, c1.a2, c1.a3);
            const SectionOut highIn = section(high1, sec.ic1[1][2 + side], sec.ic2[1][2 + side], c1.a1, c1.a2, c1.a3);
            const float lowPart = lowOf.low;
            const float highPart = high1 - c1.k * highIn.band - highIn.low;

            // Subtracting twice the band part makes an all-pass: the low band turns phase at the
            // upper split without changing level.
            const SectionOut ap = section(lowPart, sec.ic1[2][side], sec.ic2[2][side], c2.a1, c2.a2, c2.a3);
            const float low = lowPart - 2.0f * c2.k * ap.band;
            const SectionOut s3 = section(highPart, sec.ic1[2][2 + side], sec.ic2[2][2 + side], c2.a1, c2.a2, c2.a3);
            const float high3 = highPart - c2.k * s3.band - s3.low;
            const SectionOut midOf = section(s3.low, sec.ic1[3][side], sec.ic2[3][side], c2.a1, c2.a2, c2.a3);
            const SectionOut highOf = section(high3, sec.ic1[3][2 + side], sec.ic2[3][2 + side], c2.a1, c2.a2, c2.a3);
            const float mid = midOf.low;
            const float high = high3 - c2.k * highOf.band - highOf.low;

            bands[0][side][i] = low;
            bands[1][side][i] = mid;
            bands[2][side][i] = high;
            // Both sides feed one peak, so left and right get the same gain.
            peaks[0] = std::max(peaks[0], std::fabs(low));
            peaks[1] = std::max(peaks[1], std::fabs(mid));
            peaks[2] = std::max(peaks[2], std::fabs(high));
        }
    }
    state.sections = sec;

    float start[3], slope[3];
    const float n = static_cast<float>(frames);
    for (int b = 0; b < 3; ++b) {
        const float previous = state.bands[b].applied;
        const float next = bandGain(b, peaks[b], p, inGain, outGain, amount, frames);
        // From a fade of 0 the old gain is stale, so the block starts at the new one; otherwise it
        // ramps, reaching next on the last frame.
        start[b] = state.fade <= 0.0f ? next : previous;
        slope[b] = (next - start[b]) / n;
        state.bands[b].applied = next;
    }

    float fade = state.fade;
    for (int i = 0; i < frames; ++i) {
        fade = std::clamp(fade + (active ? step : -step), 0.0f, 1.0f);
        const float t = static_cast<float>(i + 1);
        const float g0 = start[0] + slope[0] * t, g1 = start[1] + slope[1] * t,
                    g2 = start[2] + slope[2] * t;
        const float outL = g0 * bands[0][0][i] + g1 * bands[1][0][i] + g2 * bands[2][0][i];
        const float outR = g0 * bands[0][1][i] + g1 * bands[1][1][i] + g2 * bands[2][1][i];
        left[i] += (outL - left[i]) * fade;
        right[i] += (outR - right[i]) * fade;
    }
    state.fade = fade;
}
