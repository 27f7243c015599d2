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

// bins[j] += row[j] * a for one partial's row of 12 bins, in each half of the spectrum. Within a
// half every load comes before every store, so the compiler runs it as vector operations without
// proving that the arrays do not overlap; rows start at groups of 4 bins, so a partial's loads
// meet the previous partial's stores at the same places and are forwarded from them.
void addTaps(const float* row, float ar, float ai, float* re, float* im) {
    float w[kBinKernelRowWidth], sum[kBinKernelRowWidth];
    for (int j = 0; j < kBinKernelRowWidth; ++j) w[j] = row[j];
    for (int j = 0; j < kBinKernelRowWidth; ++j) sum[j] = re[j] + w[j] * ar;
    for (int j = 0; j < kBinKernelRowWidth; ++j) re[j] = sum[j];
    for (int j = 0; j < kBinKernelRowWidth; ++j) sum[j] = im[j] + w[j] * ai;
    for (int j = 0; j < kBinKernelRowWidth; ++j) im[j] = sum[j];
}

// Up to this jitter every turn by it stays within a quarter turn either way: |delta| / 2 pi < 0.25.
constexpr float kQuarterTurnJitter = 1.5f;

// Turns each phasor (pr, pi) of a partial whose jitter lasts by delta = u * jitter, u uniform in
// [-1, 1) from its draw, and scales it back to unit length; the others stay as they are. The
// cosine and sine are those of sinTurns: when every jitter is within a quarter turn, the sine
// needs no reduction and the cosine (the sine a quarter turn on) one fold, for the same floats.
template <bool kWithinQuarterTurn>
void rotateByJitter(const float* jitter, const uint32_t* draws, float* pr, float* pi) {
    for (int i = 0; i < CymbalModel::kPartialCount; ++i) {
        const bool on = jitter[i] > kJitterFloor;
        const float unit = static_cast<float>(static_cast<int32_t>(draws[i] >> 8)) * 1.1920928955078125e-7f - 1.0f;
        const float turns = unit * jitter[i] * 0.15915494309189535f;
        float c, s;
        if constexpr (kWithinQuarterTurn) {
            const float ahead = turns + 0.25f;
            c = sinQuarterTurn(selectFloat(ahead > 0.25f, 0.5f - ahead, ahead));
            s = sinQuarterTurn(turns);
        } else {
            c = sinTurns(turns + 0.25f);
            s = sinTurns(turns);
        }
        const float jr = c * pr[i] - s * pi[i];
        const float ji = s * pr[i] + c * pi[i];
        // Back to unit length: the phasor is within 1e-6 of it, so one Newton step of 1/sqrt(x)
        // about 1 is exact to float precision.
        const float inv = 1.5f - 0.5f * (jr * jr + ji * ji);
        pr[i] = selectFloat(on, jr * inv, pr[i]);
        pi[i] = selectFloat(on, ji * inv, pi[i]);
    }
}

int fftSizeFor(float rate) {
    if (rate > 100000.0f) return 4096;
    if (rate > 50000.0f) return 2048;
    return 1024;
}

}  // namespace

void CymbalPartials::resize(int count) {
    for (std::vector<float>* field : {&amp, &ampDecay, &dip, &dipDecay, &re, &im, &rotCos, &rotSin, &jitter, &jitterDecay}) {
        field->resize(count);
    }
    bin.resize(count);
    binFraction.resize(count);
}

void CymbalStrike::resize(int count) {
    for (std::vector<float>* field : {&hz, &densityBase, &tuneRolloff, &spreadDraw, &levelByWash, &bumpShape, &decayShape,
                                      &decayWash, &decayRolloff, &jitterShape}) {
        field->resize(count);
    }
}

void CymbalModel::prepare(float rate) {
    sampleRate = rate;
    strike.valid = false;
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
        strike.resize(kPartialCount);
    } catch (const std::bad_alloc&) {
        // Out of memory: the model stays silent (empty output) instead of throwing into a host.
        output.clear();
        tables = nullptr;
    }
}

void CymbalModel::layOutStrike(const CymbalParams& p) {
    const float sr = sampleRate;
    const float m = static_cast<float>(hop) / sr;
    const float n = static_cast<float>(fftSize);
    const float w0 = warp(0.5f * p.tune);
    const float span = warp(std::min(0.46f * sr, 18000.0f)) - w0;
    const float slice = span / kPartialCount;
    const float fRef = 1000.0f * std::max(p.tune / 400.0f, 1.0f);
    const float jitterDecay = std::exp(-m / (0.3f * p.wash + 0.1f));
    const float dipTime = p.wash + 0.5f;
    const float log2Bump = std::log2(2.2f * p.tune);
    const float log2Ref = std::log2(fRef);

    // The strike key gives every hit of one Tune and Edge the same partial frequencies.
    uint32_t local = seedFromCount(977u, static_cast<uint32_t>(p.strikeKey));
    CymbalStrike& s = strike;
    CymbalPartials& part = partials;
    for (int i = 0; i < kPartialCount; ++i) {
        const float f = unwarp(w0 + (static_cast<float>(i) + 0.5f + 0.4f * drawRandom(local)) * slice);
        s.hz[i] = f;
        s.densityBase[i] = (1.0f + f / 3000.0f) * slice;
        s.tuneRolloff[i] = f < p.tune ? square(square(f / p.tune)) : 1.0f;

        // Powers of f as exponentials of one logarithm: half the libm calls of a layout.
        const float lf = std::log2(f);
        s.spreadDraw[i] = drawRandom(local);
        s.levelByWash[i] = std::exp2(p.wash * (std::clamp(lf, kLog2Of300, kLog2Of7000) - kLog2Of7000));
        s.bumpShape[i] = std::exp(-square(lf - log2Bump));

        // dv = e^(0.35 rC), min((f / 700)^1.3, 1) and (max(fRef, f) / fRef)^-0.45 in one exp2.
        const float shape = 0.35f * kLog2E * drawRandom(local) + std::min(0.0f, 1.3f * (lf - kLog2Of700)) -
                            0.45f * std::max(0.0f, lf - log2Ref);
        s.decayShape[i] = std::exp2(shape);
        s.decayWash[i] = std::exp(-square(lf - kLog2Of1000));
        s.decayRolloff[i] = 1.0f + square(square(f / 16000.0f));
        s.jitterShape[i] = std::min(f / 3000.0f, 1.0f);

        const float bloomSeconds = (0.03f * std::exp2(0.65f * (lf - kLog2Of1000)) + 0.012f) * dipTime;
        part.dipDecay[i] = std::exp(-m / bloomSeconds);
        part.jitterDecay[i] = jitterDecay;
        const double advance = 2.0 * 3.14159265358979323846 * f * hop / sr;
        part.rotCos[i] = static_cast<float>(std::cos(advance));
        part.rotSin[i] = static_cast<float>(std::sin(advance));

        // Bins past the top write nothing; keep them there without an unbounded conversion.
        const float b = n * f / sr;
        if (b >= 0.0f && b < n) {
            part.bin[i] = static_cast<int32_t>(b);
            part.binFraction[i] = static_cast<int32_t>((b - static_cast<float>(part.bin[i])) * 32.0f + 0.5f);
        } else {
            part.bin[i] = fftSize;
            part.binFraction[i] = 0;
        }
    }
    s.tune = p.tune;
    s.wash = p.wash;
    s.strikeKey = p.strikeKey;
    s.valid = true;
}

void CymbalModel::strikePartials(const CymbalParams& p, uint32_t& voiceRng) {
    const float m = static_cast<float>(hop) / sampleRate;
    const float fRoll = 2000.0f * std::exp2(3.2f * p.tone) * (0.45f * p.edge + 0.55f);
    const float fDip = 700.0f * std::exp2(3.6f * p.brightness);
    const float spread = 1.1f * (1.0f - p.edge) + 0.9f;
    const float bump = 0.8f * (1.0f - p.edge);
    const float q = std::clamp((0.65f * p.velocity + 0.35f) * p.wash, 0.0f, 0.97f);
    const float jitterStart = (0.6f * p.velocity + 0.4f) * 4.0f * p.wash;

    // The voice's draws in their order: a level, then a start phase, for each partial.
    float levelDraw[kPartialCount], phaseDraw[kPartialCount];
    for (int i = 0; i < kPartialCount; ++i) {
        levelDraw[i] = drawRandom(voiceRng);
        phaseDraw[i] = drawRandom(voiceRng);
    }

    // Everything without libm as vector passes: the power before its root, the decay time as
    // the exponent of its multiplier.
    const CymbalStrike& s = strike;
    float* amp = partials.amp.data();
    float* ampDecay = partials.ampDecay.data();
    for (int i = 0; i < kPartialCount; ++i) {
        const float f = s.hz[i];
        float density = s.densityBase[i] / (1.0f + square(square(f / fRoll)));
        density *= s.tuneRolloff[i];
        density = selectFloat(density < 0.0f, 0.0f, density);   // a Tune above the top of the axis gives no partials
        const float level = s.levelByWash[i] * density;
        amp[i] = (1.0f + bump * s.bumpShape[i]) * level;
    }
    for (int i = 0; i < kPartialCount; ++i) {
        const float decaySeconds = p.decay * s.decayShape[i] * (1.0f - 0.5f * p.wash * s.decayWash[i]) / s.decayRolloff[i];
        ampDecay[i] = -6.908f * m / selectFloat(decaySeconds < 0.004f, 0.004f, decaySeconds);
    }
    float* dip = partials.dip.data();
    float* jitter = partials.jitter.data();
    for (int i = 0; i < kPartialCount; ++i) {
        const float f = s.hz[i];
        dip[i] = (1.0f - 1.0f / (1.0f + square(f / fDip))) * q / (1.0f + square(f / 6000.0f));
        jitter[i] = s.jitterShape[i] * jitterStart;
    }

    double energy = 0.0;
    for (int i = 0; i < kPartialCount; ++i) {
        amp[i] = std::sqrt(amp[i]) * std::exp(spread * s.spreadDraw[i] + 0.3f * p.vary * levelDraw[i]);   // sp * lv
        ampDecay[i] = std::exp(ampDecay[i]);
        const float phi0 = kPi * phaseDraw[i];
        partials.re[i] = std::cos(phi0);
        partials.im[i] = std::sin(phi0);
        energy += static_cast<double>(amp[i]) * amp[i];
    }
    const float norm = static_cast<float>(0.32 / std::sqrt(std::max(1.0e-12, 0.5 * energy)));
    for (int i = 0; i < kPartialCount; ++i) amp[i] *= norm;
}

void CymbalModel::noteOn(const CymbalParams& p, uint32_t& voiceRng) {
    if (output.empty() || tables == nullptr) return;
    if (!(strike.valid && strike.tune == p.tune && strike.wash == p.wash && strike.strikeKey == p.strikeKey)) {
        layOutStrike(p);
    }
    strikePartials(p, voiceRng);
    const float m = static_cast<float>(hop) / sampleRate;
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
    shiftOverlap();
    float lfo[kLfoCount];
    stepShimmer(lfo);
    float level[kPartialCount];
    weighPartials(lfo, level);
    const int written = writeKernels(level);
    jitterAndAdvancePhases();
    // A spectrum nobody wrote transforms to zeros, and adding zeros changes no sample.
    if (written > 0) addInverseTransform();
}

void CymbalModel::shiftOverlap() {
    const int n = fftSize;
    float* out = output.data();
    std::memmove(out, out + hop, sizeof(float) * (n - hop));
    std::fill(out + (n - hop), out + n, 0.0f);
    const int halfSize = n / 2;
    std::fill(spectrumRe.data(), spectrumRe.data() + halfSize + 1, 0.0f);   // only bins 1 .. n/2 - 1 are written
    std::fill(spectrumIm.data(), spectrumIm.data() + halfSize + 1, 0.0f);
}

void CymbalModel::stepShimmer(float* lfo) {
    for (int k = 0; k < kLfoCount; ++k) {
        lfo[k] = 1.0f + shimmerDepth * std::sin(lfoPhase[k]);
        // Kept within one turn so the phase never loses precision on a long ring.
        lfoPhase[k] = std::fmod(lfoPhase[k] + lfoStep[k], 2.0f * kPi);
    }
}

// This block's amplitude of each partial, then the decays of amplitude and bloom.
void CymbalModel::weighPartials(const float* lfo, float* level) {
    float lfoOfSlot[kLfoCount];   // partial i follows LFO (5 i) mod 8, a pattern of period 8
    for (int j = 0; j < kLfoCount; ++j) lfoOfSlot[j] = lfo[(5 * j) % kLfoCount];
    float* amp = partials.amp.data();
    float* dip = partials.dip.data();
    const float* ampDecay = partials.ampDecay.data();
    const float* dipDecay = partials.dipDecay.data();
    for (int base = 0; base < kPartialCount; base += kLfoCount) {
        for (int j = 0; j < kLfoCount; ++j) level[base + j] = (1.0f - dip[base + j]) * amp[base + j] * lfoOfSlot[j];
    }
    for (int i = 0; i < kPartialCount; ++i) amp[i] *= ampDecay[i];
    for (int i = 0; i < kPartialCount; ++i) dip[i] *= dipDecay[i];
}

// Adds the kernel of every partial above the floor into the half spectrum, in partial order;
// returns how many were written.
int CymbalModel::writeKernels(const float* level) {
    int16_t loud[kPartialCount];
    int count = 0;
    for (int i = 0; i < kPartialCount; ++i) {
        loud[count] = static_cast<int16_t>(i);
        count += level[i] > kAmplitudeFloor ? 1 : 0;
    }
    const int halfSize = fftSize / 2;
    float* re = spectrumRe.data();
    float* im = spectrumIm.data();
    const float* kernel = binKernel();
    const float* rows = binKernelRows();
    for (int n = 0; n < count; ++n) {
        const int i = loud[n];
        const float a = level[i];
        const float ar = a * partials.re[i];
        const float ai = a * partials.im[i];
        const int first = partials.bin[i] - 3;
        const int fraction = partials.binFraction[i];
        if (first > 0 && first + kBinKernelTaps <= halfSize) {
            // All eight bins inside the half spectrum: the signed taps of one row.
            const int offset = first & 3;
            const int group = first - offset;
            addTaps(rows + (offset * kBinFractions + fraction) * kBinKernelRowWidth, ar, ai, re + group, im + group);
            continue;
        }
        // Near either end only bins 0 < b < n/2 are written. (-1)^b centres each block's grain.
        float sign = (first & 1) ? -1.0f : 1.0f;
        const float* k = kernel + (32 - fraction);
        for (int j = 0; j < kBinKernelTaps; ++j, sign = -sign) {
            const int b = first + j;
            if (b <= 0 || b >= halfSize) continue;
            const float w = k[32 * j] * sign;
            re[b] += w * ar;
            im[b] += w * ai;
        }
    }
    return count;
}

// The jitter's random turn of each phasor while it lasts, then every phasor's block advance.
void CymbalModel::jitterAndAdvancePhases() {
    float* jitter = partials.jitter.data();
    float pr[kPartialCount], pi[kPartialCount];
    std::copy(partials.re.begin(), partials.re.end(), pr);
    std::copy(partials.im.begin(), partials.im.end(), pi);

    // The generator is one sequence over the jittering partials in order: drawn serially.
    uint32_t draws[kPartialCount];
    uint32_t x = lcg;
    int jittering = 0;
    for (int i = 0; i < kPartialCount; ++i) {
        const bool on = jitter[i] > kJitterFloor;
        x = on ? x * 1664525u + 1013904223u : x;
        draws[i] = x;
        jittering += on ? 1 : 0;
    }
    lcg = x;
    if (jittering > 0) {
        int wide = 0;
        for (int i = 0; i < kPartialCount; ++i) wide += jitter[i] > kQuarterTurnJitter ? 1 : 0;
        if (wide == 0) {
            rotateByJitter<true>(jitter, draws, pr, pi);
        } else {
            rotateByJitter<false>(jitter, draws, pr, pi);
        }
        const float* jitterDecay = partials.jitterDecay.data();
        for (int i = 0; i < kPartialCount; ++i) {
            jitter[i] = selectFloat(jitter[i] > kJitterFloor, jitter[i] * jitterDecay[i], jitter[i]);
        }
    }
    float* re = partials.re.data();
    float* im = partials.im.data();
    const float* rotCos = partials.rotCos.data();
    const float* rotSin = partials.rotSin.data();
    for (int i = 0; i < kPartialCount; ++i) {
        re[i] = rotCos[i] * pr[i] - rotSin[i] * pi[i];
        im[i] = rotSin[i] * pr[i] + rotCos[i] * pi[i];
    }
}

void CymbalModel::addInverseTransform() {
    float* re = spectrumRe.data();
    float* im = spectrumIm.data();
    realPartOfInverseFft(*tables, re, im);
    float* out = output.data();
    for (int j = 0; j < fftSize / 2; ++j) {
        out[2 * j] += re[j];
        out[2 * j + 1] += im[j];
    }
}
