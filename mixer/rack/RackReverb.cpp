// Reverb stage: per-cell glides of size, taps and line lengths, then the network stage by stage
// over spans of the cell.
#include "mixer/rack/RackReverb.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "mixer/rack/RackMath.h"

namespace {

constexpr float kLineMs[8] = {31.7f, 37.3f, 41.9f, 47.1f, 53.9f, 59.3f, 67.1f, 73.7f};
constexpr float kDiffuserNominalMs[3] = {5.0f, 13.0f, 31.0f};
constexpr float kTapMs[24] = {
    0.26f,   3.36f,   1.67f,  4.82f,   2.94f,   0.935f,  4.255f,  2.205f,
    6.071f,  0.403f,  9.594f, 3.757f,  12.883f, 7.033f,  2.782f,  10.478f,
    27.094f, 12.462f, 2.573f, 21.483f, 11.501f, 29.202f, 19.127f, 4.526f,
};
// Signs applied after each diffuser's Hadamard transform.
constexpr float kPolarity[3][8] = {
    {1, -1, -1, 1, -1, -1, 1, 1},
    {-1, -1, 1, 1, 1, -1, -1, 1},
    {1, -1, -1, 1, -1, -1, 1, 1},
};
constexpr float kInvSqrt8 = 0.35355339f;
constexpr float kSqrt2 = 1.4142f;   // as the shelf formula writes it

// Frames per staged pass; longer calls run in several spans.
constexpr int kSpan = 64;
using Channels = float[8][kSpan];

// Diffuser 1's input frame (uL, uR, uL, uR, uL, -uR, -uL, uR) holds two sides only, so its ring
// keeps just the two: channel c reads side kSpreadSide[c], channels 5 and 6 negated.
constexpr int kSpreadSide[8] = {0, 1, 0, 1, 0, 1, 0, 1};

// Normalised Hadamard transform of order 8 in Sylvester order, frame by frame over planar
// channels, each output channel times its factor (the normalisation with its sign); kSpread
// for diffuser 1, whose channels 5 and 6 read their side negated.
template <bool kSpread = false>
void hadamardFrames(const float* const rows[8], const float* scale, Channels& out, int n) {
    // In locals: as far as the compiler knows, stores through `out` could change the pointers
    // and factors, which would keep the loop from vectorising.
    const float *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    const float *r4 = rows[4], *r5 = rows[5], *r6 = rows[6], *r7 = rows[7];
    float k[8];
    std::copy(scale, scale + 8, k);
    for (int i = 0; i < n; ++i) {
        const float y0 = r0[i], y1 = r1[i], y2 = r2[i], y3 = r3[i];
        const float y4 = r4[i], y5 = kSpread ? -r5[i] : r5[i], y6 = kSpread ? -r6[i] : r6[i], y7 = r7[i];
        const float a0 = y0 + y1 + y2 + y3, a1 = y0 - y1 + y2 - y3;
        const float a2 = y0 + y1 - y2 - y3, a3 = y0 - y1 - y2 + y3;
        const float b0 = y4 + y5 + y6 + y7, b1 = y4 - y5 + y6 - y7;
        const float b2 = y4 + y5 - y6 - y7, b3 = y4 - y5 - y6 + y7;
        out[0][i] = (a0 + b0) * k[0];
        out[1][i] = (a1 + b1) * k[1];
        out[2][i] = (a2 + b2) * k[2];
        out[3][i] = (a3 + b3) * k[3];
        out[4][i] = (a0 - b0) * k[4];
        out[5][i] = (a1 - b1) * k[5];
        out[6][i] = (a2 - b2) * k[6];
        out[7][i] = (a3 - b3) * k[7];
    }
}

// One diffuser over a span. Every frame goes into the rings before any tap is read, which
// spanFrames allows only where no tap reaches a slot that a later frame of the span overwrites.
// The input is in the rings before the output is written, so the two may be the same channels.
template <bool kSpread>
void diffuse(RackLine& line, const int* taps, const float* sign, const float* const* in, int n, Channels& out) {
    for (int c = 0; c < line.channels; ++c) line.writeSpan(c, line.writeIndex, in[c], n);
    Channels scratch;
    const float* rows[8];
    for (int c = 0; c < 8; ++c)
        rows[c] = line.span(kSpread ? kSpreadSide[c] : c, line.writeIndex + 1 - taps[c], n, scratch[c]);
    float scale[8];
    for (int c = 0; c < 8; ++c) scale[c] = kInvSqrt8 * sign[c];
    hadamardFrames<kSpread>(rows, scale, out, n);
}

int readDistance(float length0, float step, int frame) {
    return static_cast<int>(length0 + step * static_cast<float>(frame));
}

// A feedback line read at its gliding length with linear interpolation, frames cellFrame on;
// the reads come before the span's writes, which spanFrames allows only where they stay behind
// the span. Mostly the whole span reads at one whole distance (the length moves by far less
// than a sample per cell), so the two neighbours are plain runs of the ring.
void readFeedback(const RackLine& line, float length0, float step, int cellFrame, int n, float* y) {
    const int w = line.writeIndex;
    const int k = readDistance(length0, step, cellFrame);
    if (k == readDistance(length0, step, cellFrame + n - 1)) {   // lengths are monotonic
        float scratch[kSpan + 1];
        const float* older = line.span(0, w - k - 1, n + 1, scratch);
        for (int j = 0; j < n; ++j) {
            const float fr = length0 + step * static_cast<float>(cellFrame + j) - static_cast<float>(k);
            y[j] = older[j + 1] + (older[j] - older[j + 1]) * fr;
        }
        return;
    }
    const float* data = line.buffer.get();
    for (int j = 0; j < n; ++j) {
        const float length = length0 + step * static_cast<float>(cellFrame + j);
        const int kj = static_cast<int>(length);
        const float fr = length - static_cast<float>(kj);
        const float a = data[(w + j - kj) & line.mask];
        y[j] = a + (data[(w + j - kj - 1) & line.mask] - a) * fr;
    }
}

// Frames that may all be written before their reads `delay` frames back (at the newest write
// + 1 - delay): up to the first frame whose slot such a read would see overwritten.
int writeFirstSpan(const RackLine& line, int delay) {
    const int phase = delay & line.mask;
    return delay < 1 || phase == 0 ? 1 : line.mask + 2 - phase;
}

// Frames that may all be read before any is written, for reads kLo..kHi behind the write
// position: the reads must stay behind the span and inside the ring.
int readFirstSpan(const RackLine& line, int kLo, int kHi) { return kLo >= 1 && kHi <= line.mask ? kLo : 1; }

// The low shelf on the wet signal, one side with its two states.
struct Shelf {
    float g, q, lowGain, bandGain;
    float run(float w, float& ic1, float& ic2) const {
        const float band = ((w - ic2) * g + ic1) * q;
        ic1 = 2.0f * band - ic1;
        const float low = ic2 + g * band;
        ic2 = 2.0f * low - ic2;
        return w + (lowGain * low + bandGain * band);
    }
};

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

int stepTowards(int value, int target) { return value + (target > value) - (target < value); }

}  // namespace

void RackReverb::prepare(float sampleRate) {
    rate = sampleRate;
    tone = {};
    lineGains = {};
    for (int i = 0; i < 8; ++i) {
        baseLengths[i] = kLineMs[i] * 0.001f * rate;
        fdnLines[i].size(68.0 + std::trunc(1.7 * baseLengths[i]));
    }
    for (int k = 0; k < 3; ++k)
        diffLines[k].size(4.0 + std::trunc(1.65 * kDiffuserNominalMs[k] * 0.001 * rate), k == 0 ? 2 : 8);
    for (RackLine& line : preLines) line.size(std::trunc(0.03 * rate) + 4.0);
    reset();
}

void RackReverb::reset() {
    for (RackLine& line : fdnLines) line.clear();
    for (RackLine& line : preLines) line.clear();
    for (RackLine& line : diffLines) line.clear();
    filters = {};
    state = {};
    cellPosition = 0;
}

const RackReverb::ToneCoefficients& RackReverb::toneFor(float lowCut, float damping) {
    if (tone.valid && sameBits(tone.lowCut, lowCut) && sameBits(tone.damping, damping)) return tone;
    const float r = rate;
    ToneCoefficients t;
    t.lowCut = lowCut;
    t.damping = damping;
    t.h = std::pow(10.0f, -0.75f * lowCut);
    t.g = std::tan(static_cast<float>(rack::kPi) * 200.0f * std::exp2(1.32f * lowCut) / r) / std::sqrt(t.h);
    t.q = 1.0f / (1.0f + t.g * (t.g + kSqrt2));
    t.cd = std::exp(-rack::kTwoPi * 14000.0f * std::exp2(-3.6f * damping) / r);
    t.ci = std::exp(-rack::kTwoPi * std::min(0.45f * r, 9000.0f * std::exp2(-1.9f * damping)) / r);
    t.valid = true;
    tone = t;
    return tone;
}

// Each line's gain for -60 dB after decaySeconds at its current length.
const RackReverb::LineGains& RackReverb::gainsFor(float sizeScale, float decaySeconds) {
    if (lineGains.valid && sameBits(lineGains.sizeScale, sizeScale) && sameBits(lineGains.decaySeconds, decaySeconds))
        return lineGains;
    LineGains g;
    g.sizeScale = sizeScale;
    g.decaySeconds = decaySeconds;
    for (int i = 0; i < 8; ++i) g.gains[i] = std::pow(10.0f, -3.0f * baseLengths[i] * sizeScale / (rate * decaySeconds));
    g.valid = true;
    lineGains = g;
    return lineGains;
}

RackReverb::CellCoefficients RackReverb::beginCell(const ReverbSettings& s) {
    CellCoefficients c{};
    const float r = rate, n = static_cast<float>(kCellFrames);
    const ToneCoefficients& t = toneFor(s.lowCut, s.damping);
    c.shelfOn = s.lowCut > 0.001f;
    c.h = t.h;
    c.g = t.g;
    c.q = t.q;
    c.cd = t.cd;
    c.ci = t.ci;
    c.hp = 219.912f / r;

    const float L = 1.2f * s.size + 0.4f;
    if (state.first) state.sizeScale = L;
    state.sizeScale += (L - state.sizeScale) * 0.02f;

    for (int t = 0; t < 24; ++t) {
        const int target = std::max(1, static_cast<int>(kTapMs[t] * L * 0.001f * r));
        state.taps[t] = state.first ? target : stepTowards(state.taps[t], target);
    }
    const int preTarget = 1 + static_cast<int>((9.0f * s.size + 3.0f) * 0.001f * r);
    state.preDelay = state.first ? preTarget : stepTowards(state.preDelay, preTarget);

    state.lfoPhase[0] = rack::frac(state.lfoPhase[0] + n * 0.41f / r);
    state.lfoPhase[1] = rack::frac(state.lfoPhase[1] + n * 0.67f / r);
    const float s1 = std::sin(rack::kTwoPi * state.lfoPhase[0]);
    const float c1 = std::cos(rack::kTwoPi * state.lfoPhase[0]);
    const float s2 = std::sin(rack::kTwoPi * state.lfoPhase[1]);
    const float c2 = std::cos(rack::kTwoPi * state.lfoPhase[1]);
    const float mod[8] = {s1, c2, -c1, -s2, c1, s2, -s1, -c2};
    const LineGains& g = gainsFor(state.sizeScale, s.decaySeconds);
    for (int i = 0; i < 8; ++i) {
        const float target = baseLengths[i] * state.sizeScale + mod[i] * 0.00034f * r;
        if (state.first) state.lastLengths[i] = target;
        c.gains[i] = g.gains[i];
        c.length[i] = state.lastLengths[i];
        c.lengthStep[i] = (target - state.lastLengths[i]) / n;
        state.lastLengths[i] = target;
    }
    state.first = false;
    return c;
}

// The most frames one pass of every stage may take, from frame `first` of the cell on, and still
// read exactly what frame-by-frame processing reads. At the engine's rates that is the whole
// piece but near the top of a ring.
int RackReverb::spanFrames(const CellCoefficients& c, int first, int frames) const {
    int span = std::min(frames, kSpan);
    for (const RackLine& line : preLines) span = std::min(span, writeFirstSpan(line, state.preDelay));
    for (int t = 0; t < 24; ++t) span = std::min(span, writeFirstSpan(diffLines[t / 8], state.taps[t]));
    // Read lengths glide monotonically within a cell, so the piece's ends bound every frame's.
    for (int l = 0; l < 8; ++l) {
        const int k0 = readDistance(c.length[l], c.lengthStep[l], first);
        const int k1 = readDistance(c.length[l], c.lengthStep[l], first + frames - 1);
        span = std::min(span, readFirstSpan(fdnLines[l], std::min(k0, k1), std::max(k0, k1)));
    }
    return span;
}

void RackReverb::process(float* left, float* right, int frames, const ReverbSettings& s) {
    for (int done = 0; done < frames;) {
        if (cellPosition == 0) cell = beginCell(s);
        const int n = std::min(kCellFrames - cellPosition, frames - done);
        const int span = spanFrames(cell, cellPosition, n);
        for (int k = 0; k < n; k += span)
            processSpan(left + done + k, right + done + k, std::min(span, n - k), cellPosition + k, cell, s.amount);
        done += n;
        cellPosition = (cellPosition + n) % kCellFrames;
    }
}

// The network stage by stage over n frames (spanFrames keeps this equal to running it frame by
// frame): pre-delay, input filters, the three diffusers, the feedback reads, the wet signal with
// the damping and the shelf, the output, and last the feedback writes.
void RackReverb::processSpan(float* left, float* right, int n, int cellFrame, const CellCoefficients& c,
                             float amount) {
    Filters f = filters;

    float u[2][kSpan];
    const float* delayed[2];
    for (int side = 0; side < 2; ++side) {
        RackLine& line = preLines[side];
        line.writeSpan(0, line.writeIndex, side == 0 ? left : right, n);
        delayed[side] = line.span(0, line.writeIndex + 1 - state.preDelay, n, u[side]);
    }
    const float lowpass = 1.0f - c.ci;
    float lpL = f.inFilter[0], lpR = f.inFilter[1], hpL = f.inFilter[2], hpR = f.inFilter[3];
    for (int i = 0; i < n; ++i) {
        lpL += (delayed[0][i] - lpL) * lowpass;
        lpR += (delayed[1][i] - lpR) * lowpass;
        hpL += (lpL - hpL) * c.hp;
        hpR += (lpR - hpR) * c.hp;
        u[0][i] = lpL - hpL;
        u[1][i] = lpR - hpR;
    }
    f.inFilter[0] = lpL, f.inFilter[1] = lpR, f.inFilter[2] = hpL, f.inFilter[3] = hpR;

    Channels t;
    const float* const sides[2] = {u[0], u[1]};
    const float* const tRows[8] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
    diffuse<true>(diffLines[0], state.taps, kPolarity[0], sides, n, t);
    diffuse<false>(diffLines[1], state.taps + 8, kPolarity[1], tRows, n, t);
    diffuse<false>(diffLines[2], state.taps + 16, kPolarity[2], tRows, n, t);

    Channels e;   // the lines' interpolated reads, then their damped outputs
    for (int l = 0; l < 8; ++l) readFeedback(fdnLines[l], c.length[l], c.lengthStep[l], cellFrame, n, e[l]);

    // The wet signal's diffuser part for every frame, then frame by frame the damping and the
    // shelf, the recurrences that cannot run over frames in parallel.
    float wet[2][kSpan];
    for (int i = 0; i < n; ++i) {
        wet[0][i] = 0.4f * (t[0][i] + t[3][i] - t[4][i] + t[7][i]);
        wet[1][i] = 0.4f * (t[1][i] - t[2][i] + t[5][i] + t[6][i]);
    }
    const float damping = 1.0f - c.cd;
    const Shelf shelf{c.g, c.q, c.h * c.h - 1.0f, (c.h - 1.0f) * kSqrt2};
    float ic1L = f.shelf[0], ic2L = f.shelf[1], ic1R = f.shelf[2], ic2R = f.shelf[3];
    for (int i = 0; i < n; ++i) {
        float d[8];
        for (int l = 0; l < 8; ++l) {
            f.damp[l] += (e[l][i] - f.damp[l]) * damping;
            d[l] = c.gains[l] * f.damp[l];
            e[l][i] = d[l];
        }
        float wetL = wet[0][i] + d[0] - d[2] + d[4] - d[6];
        float wetR = wet[1][i] + d[1] - d[3] + d[5] - d[7];
        if (c.shelfOn) {
            wetL = shelf.run(wetL, ic1L, ic2L);
            wetR = shelf.run(wetR, ic1R, ic2R);
        }
        wet[0][i] = wetL;
        wet[1][i] = wetR;
    }
    f.shelf[0] = ic1L, f.shelf[1] = ic2L, f.shelf[2] = ic1R, f.shelf[3] = ic2R;
    for (int i = 0; i < n; ++i) {
        const float xL = left[i], xR = right[i];   // both read first: the sides may share a buffer
        left[i] = xL + (0.78f * wet[0][i] - 0.35f * xL) * amount;
        right[i] = xR + (0.78f * wet[1][i] - 0.35f * xR) * amount;
    }

    Channels feedback;
    constexpr float kUnit[8] = {kInvSqrt8, kInvSqrt8, kInvSqrt8, kInvSqrt8,
                                kInvSqrt8, kInvSqrt8, kInvSqrt8, kInvSqrt8};
    const float* const eRows[8] = {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]};
    hadamardFrames(eRows, kUnit, feedback, n);
    for (int l = 0; l < 8; ++l) {
        RackLine& line = fdnLines[l];
        float* run = line.runAt(line.writeIndex, n);
        float* out = run ? run : feedback[l];
        for (int i = 0; i < n; ++i) out[i] = 0.5f * t[l][i] + feedback[l][i];
        if (!run) line.writeSpan(0, line.writeIndex, feedback[l], n);
    }

    filters = f;
    for (RackLine& line : preLines) line.advance(n);
    for (RackLine& line : diffLines) line.advance(n);
    for (RackLine& line : fdnLines) line.advance(n);
}
