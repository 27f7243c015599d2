// Cymbal note-on (partial layout) and block synthesis.
#include "synth/CymbalModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/Numeric.h"
#include "synth/FastMath.h"
#include "synth/VoiceRandom.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kAmplitudeFloor = 2.0e-6f;   // partials below this write nothing
constexpr float kJitterFloor = 0.02f;        // radians; the jitter stops below this

// The warped frequency axis: roughly linear below 3 kHz, logarithmic above.
float warp(float hz) { return 3000.0f * std::log1p(hz / 3000.0f); }
float unwarp(float w) { return 3000.0f * std::expm1(w / 3000.0f); }

float square(float x) { return x * x; }

constexpr float kLog2E = 1.4426950408889634f;
constexpr float kLog2Of300 = 8.228818690495881f;
constexpr float kLog2Of700 = 9.451211111832329f;
constexpr float kLog2Of1000 = 9.965784284662087f;
constexpr float kLog2Of7000 = 12.773139206719691f;

int fftSizeFor(float rate) {
    if (rate > 100000.0f) return 4096;
    if (rate > 50000.0f) return 2048;
    return 1024;
}

}  // namespace

void CymbalModel::prepare(float rate) {
    sampleRate = rate;
    fftSize = fftSizeFor(rate);
    hop = fftSize / 2;
    readIndex = 0;
    try {
        tables = fftTablesFor(fftSize);
        binKernel();   // built here, off the audio thread
        spectrumRe.assign(fftSize, 0.0f);
        spectrumIm.assign(fftSize, 0.0f);
        output.assign(fftSize, 0.0f);
        partials.resize(kPartialCount);
    } catch (const std::bad_alloc&) {
        // Out of memory: the model stays silent (empty output) instead of throwing into a host.
        output.clear();
        tables = nullptr;
    }
}

void CymbalModel::noteOn(const CymbalParams& p, uint32_t& voiceRng) {
    if (output.empty() || tables == nullptr) return;
    const float sr = sampleRate;
    const float m = static_cast<float>(hop) / sr;
    const float n = static_cast<float>(fftSize);

    const float w0 = warp(0.5f * p.tune);
    const float span = warp(std::min(0.46f * sr, 18000.0f)) - w0;
    const float slice = span / kPartialCount;
    const float fRoll = 2000.0f * std::exp2(3.2f * p.tone) * (0.45f * p.edge + 0.55f);
    const float fDip = 700.0f * std::exp2(3.6f * p.brightness);
    const float spread = 1.1f * (1.0f - p.edge) + 0.9f;
    const float bump = 0.8f * (1.0f - p.edge);
    const float q = std::clamp((0.65f * p.velocity + 0.35f) * p.wash, 0.0f, 0.97f);
    const float fBump = 2.2f * p.tune;
    const float fRef = 1000.0f * std::max(p.tune / 400.0f, 1.0f);
    const float jitterStart = (0.6f * p.velocity + 0.4f) * 4.0f * p.wash;
    const float jitterDecay = std::exp(-m / (0.3f * p.wash + 0.1f));
    const float dipTime = p.wash + 0.5f;
    const float log2Bump = std::log2(fBump);
    const float log2Ref = std::log2(fRef);

    // The strike key gives every hit of one Tune and Edge the same partial frequencies.
    uint32_t local = seedFromCount(977u, static_cast<uint32_t>(p.strikeKey));
    double energy = 0.0;
    for (int i = 0; i < kPartialCount; ++i) {
        CymbalPartial& part = partials[i];
        const float f = unwarp(w0 + (static_cast<float>(i) + 0.5f + 0.4f * drawRandom(local)) * slice);

        float density = (1.0f + f / 3000.0f) * slice / (1.0f + square(square(f / fRoll)));
        if (f < p.tune) density *= square(square(f / p.tune));
        density = std::max(density, 0.0f);   // a Tune above the top of the axis gives no partials

        // Powers of f as exponentials of one logarithm: half the libm calls of a note-on.
        const float lf = std::log2(f);
        const float rS = drawRandom(local);
        const float rV = drawRandom(voiceRng);
        const float level = std::exp2(p.wash * (std::clamp(lf, kLog2Of300, kLog2Of7000) - kLog2Of7000)) * density;
        const float power = (1.0f + bump * std::exp(-square(lf - log2Bump))) * level;
        part.amp = std::sqrt(power) * std::exp(spread * rS + 0.3f * p.vary * rV);   // sp * lv

        // dv = e^(0.35 rC), min((f / 700)^1.3, 1) and (max(fRef, f) / fRef)^-0.45 in one exp2.
        const float shape = 0.35f * kLog2E * drawRandom(local) + std::min(0.0f, 1.3f * (lf - kLog2Of700)) -
                            0.45f * std::max(0.0f, lf - log2Ref);
        const float decaySeconds = p.decay * std::exp2(shape) *
                                   (1.0f - 0.5f * p.wash * std::exp(-square(lf - kLog2Of1000))) /
                                   (1.0f + square(square(f / 16000.0f)));
        part.ampDecay = std::exp(-6.908f * m / std::max(decaySeconds, 0.004f));

        part.dip = (1.0f - 1.0f / (1.0f + square(f / fDip))) * q / (1.0f + square(f / 6000.0f));
        const float bloomSeconds = (0.03f * std::exp2(0.65f * (lf - kLog2Of1000)) + 0.012f) * dipTime;
        part.dipDecay = std::exp(-m / bloomSeconds);
        part.jitter = std::min(f / 3000.0f, 1.0f) * jitterStart;
        part.jitterDecay = jitterDecay;

        const float phi0 = kPi * drawRandom(voiceRng);
        part.re = std::cos(phi0);
        part.im = std::sin(phi0);
        const double advance = 2.0 * 3.14159265358979323846 * f * hop / sr;
        part.rotCos = static_cast<float>(std::cos(advance));
        part.rotSin = static_cast<float>(std::sin(advance));

        // Bins past the top write nothing; keep them there without an unbounded conversion.
        const float b = n * f / sr;
        if (b >= 0.0f && b < n) {
            part.bin = static_cast<int32_t>(b);
            part.binFraction = static_cast<int32_t>((b - static_cast<float>(part.bin)) * 32.0f + 0.5f);
        } else {
            part.bin = fftSize;
            part.binFraction = 0;
        }
        energy += static_cast<double>(part.amp) * part.amp;
    }
    const float norm = static_cast<float>(0.32 / std::sqrt(std::max(1.0e-12, 0.5 * energy)));
    for (CymbalPartial& part : partials) part.amp *= norm;

    shimmerDepth = 0.18f * p.velocity * p.wash;
    for (int k = 0; k < kLfoCount; ++k) {
        lfoPhase[k] = kPi * drawRandom(voiceRng);
        lfoStep[k] = 2.0f * kPi * m * (1.6f + 1.3f * drawRandom(voiceRng));
    }

    std::fill(output.begin(), output.end(), 0.0f);
    block();
    block();
    readIndex = 0;
}

void CymbalModel::block() {
    if (output.empty() || tables == nullptr) return;
    const int n = fftSize;
    float* out = output.data();
    float* re = spectrumRe.data();
    float* im = spectrumIm.data();
    std::memmove(out, out + hop, sizeof(float) * (n - hop));
    std::fill(out + (n - hop), out + n, 0.0f);
    const int halfSize = n / 2;
    std::fill(re, re + halfSize + 1, 0.0f);   // only bins 1 .. n/2 - 1 are ever written
    std::fill(im, im + halfSize + 1, 0.0f);

    float lfo[kLfoCount];
    for (int k = 0; k < kLfoCount; ++k) {
        lfo[k] = 1.0f + shimmerDepth * std::sin(lfoPhase[k]);
        // Kept within one turn so the phase never loses precision on a long ring.
        lfoPhase[k] = std::fmod(lfoPhase[k] + lfoStep[k], 2.0f * kPi);
    }

    const float* kernel = binKernel();
    for (int i = 0; i < kPartialCount; ++i) {
        CymbalPartial& part = partials[i];
        const float a = (1.0f - part.dip) * part.amp * lfo[(5 * i) % kLfoCount];
        part.amp *= part.ampDecay;
        part.dip *= part.dipDecay;

        if (a > kAmplitudeFloor) {
            const float ar = a * part.re;
            const float ai = a * part.im;
            const int first = part.bin - 3;
            // (-1)^b centres each block's grain in the frame.
            float sign = (first & 1) ? -1.0f : 1.0f;
            const float* k = kernel + (32 - part.binFraction);
            for (int j = 0; j < 8; ++j, sign = -sign) {
                const int b = first + j;
                if (b <= 0 || b >= halfSize) continue;
                const float w = k[32 * j] * sign;
                re[b] += w * ar;
                im[b] += w * ai;
            }
        }

        float pr = part.re;
        float pi = part.im;
        if (part.jitter > kJitterFloor) {
            lcg = lcg * 1664525u + 1013904223u;
            const float delta = (static_cast<float>(lcg >> 8) * 1.1920928955078125e-7f - 1.0f) * part.jitter;
            // Up to 384 rotations a block while the jitter lasts: the tested sine, not libm.
            const float turns = delta * 0.15915494309189535f;
            const float c = sinTurns(turns + 0.25f);
            const float s = sinTurns(turns);
            const float jr = c * pr - s * pi;
            const float ji = s * pr + c * pi;
            // Back to unit length: the phasor is within 1e-6 of it, so one Newton step of
            // 1/sqrt(x) about 1 is exact to float precision.
            const float inv = 1.5f - 0.5f * (jr * jr + ji * ji);
            pr = jr * inv;
            pi = ji * inv;
            part.jitter *= part.jitterDecay;
        }
        part.re = part.rotCos * pr - part.rotSin * pi;
        part.im = part.rotSin * pr + part.rotCos * pi;
    }

    realPartOfInverseFft(*tables, re, im);
    for (int j = 0; j < halfSize; ++j) {
        out[2 * j] += re[j];
        out[2 * j + 1] += im[j];
    }
}
