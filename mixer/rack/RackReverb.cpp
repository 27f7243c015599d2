// Reverb stage: per-call glides of size, taps and line lengths, then the per-frame network.
#include "mixer/rack/RackReverb.h"

#include <algorithm>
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

// Normalised Hadamard transform of order 8 in Sylvester order, each output times its sign.
inline void hadamard8(const float* y, const float* sign, float* out) {
    const float a0 = y[0] + y[1] + y[2] + y[3], a1 = y[0] - y[1] + y[2] - y[3];
    const float a2 = y[0] + y[1] - y[2] - y[3], a3 = y[0] - y[1] - y[2] + y[3];
    const float b0 = y[4] + y[5] + y[6] + y[7], b1 = y[4] - y[5] + y[6] - y[7];
    const float b2 = y[4] + y[5] - y[6] - y[7], b3 = y[4] - y[5] - y[6] + y[7];
    out[0] = (a0 + b0) * (kInvSqrt8 * sign[0]);
    out[1] = (a1 + b1) * (kInvSqrt8 * sign[1]);
    out[2] = (a2 + b2) * (kInvSqrt8 * sign[2]);
    out[3] = (a3 + b3) * (kInvSqrt8 * sign[3]);
    out[4] = (a0 - b0) * (kInvSqrt8 * sign[4]);
    out[5] = (a1 - b1) * (kInvSqrt8 * sign[5]);
    out[6] = (a2 - b2) * (kInvSqrt8 * sign[6]);
    out[7] = (a3 - b3) * (kInvSqrt8 * sign[7]);
}

constexpr float kNoSign[8] = {1, 1, 1, 1, 1, 1, 1, 1};

// One line's buffer, mask and write position for the frame loop; every reverb line is written
// exactly once per frame, so frame i of a call writes at base + i.
struct LineView {
    float* data;
    int mask;
    int base;
    explicit LineView(RackLine& line) : data(line.buffer.get()), mask(line.mask), base(line.writeIndex) {}
    float& at(int i) const { return data[(base + i) & mask]; }
};

// A diffuser for one call: its line and where each channel's tap reads at frame 0 (a tap of t
// samples reads t - 1 frames behind the frame just written).
struct DiffuserView {
    float* data;
    int mask;
    int base;
    int read[8];
    DiffuserView(RackLine& line, const int* taps)
        : data(line.buffer.get()), mask(line.mask), base(line.writeIndex) {
        for (int c = 0; c < 8; ++c) read[c] = base + 1 - taps[c];
    }
    void run(int i, const float* in, const float* sign, float* out) const {
        float* slot = data + ((base + i) & mask) * 8;
        for (int c = 0; c < 8; ++c) slot[c] = in[c];
        float y[8];
        for (int c = 0; c < 8; ++c) y[c] = data[((read[c] + i) & mask) * 8 + c];
        hadamard8(y, sign, out);
    }
};

int stepTowards(int value, int target) { return value + (target > value) - (target < value); }

}  // namespace

struct RackReverb::CallCoefficients {
    bool shelfOn;
    float h, g, q;
    float cd, ci, hp;
    float gains[8];
    float length[8];
    float lengthStep[8];
};

void RackReverb::prepare(float sampleRate) {
    rate = sampleRate;
    for (int i = 0; i < 8; ++i) {
        baseLengths[i] = kLineMs[i] * 0.001f * rate;
        fdnLines[i].size(68.0 + std::trunc(1.7 * baseLengths[i]));
    }
    for (int k = 0; k < 3; ++k)
        diffLines[k].size(4.0 + std::trunc(1.65 * kDiffuserNominalMs[k] * 0.001 * rate), 8);
    for (RackLine& line : preLines) line.size(std::trunc(0.03 * rate) + 4.0);
    reset();
}

void RackReverb::reset() {
    for (RackLine& line : fdnLines) line.clear();
    for (RackLine& line : preLines) line.clear();
    for (RackLine& line : diffLines) line.clear();
    filters = {};
    state.first = true;
}

RackReverb::CallCoefficients RackReverb::beginCall(int frames, const ReverbSettings& s) {
    CallCoefficients c{};
    const float r = rate, n = static_cast<float>(frames);
    c.shelfOn = s.lowCut > 0.001f;
    c.h = std::pow(10.0f, -0.75f * s.lowCut);
    c.g = std::tan(static_cast<float>(rack::kPi) * 200.0f * std::exp2(1.32f * s.lowCut) / r) /
          std::sqrt(c.h);
    c.q = 1.0f / (1.0f + c.g * (c.g + kSqrt2));
    c.cd = std::exp(-rack::kTwoPi * 14000.0f * std::exp2(-3.6f * s.damping) / r);
    c.ci = std::exp(-rack::kTwoPi * std::min(0.45f * r, 9000.0f * std::exp2(-1.9f * s.damping)) / r);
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
    for (int i = 0; i < 8; ++i) {
        const float target = baseLengths[i] * state.sizeScale + mod[i] * 0.00034f * r;
        if (state.first) state.lastLengths[i] = target;
        c.gains[i] = std::pow(10.0f, -3.0f * baseLengths[i] * state.sizeScale / (r * s.decaySeconds));
        c.length[i] = state.lastLengths[i];
        c.lengthStep[i] = (target - state.lastLengths[i]) / n;
        state.lastLengths[i] = target;
    }
    state.first = false;
    return c;
}

void RackReverb::process(float* left, float* right, int frames, const ReverbSettings& s) {
    CallCoefficients c = beginCall(frames, s);
    Filters f = filters;
    const int preDelay = state.preDelay;
    const int* taps = state.taps;
    const float shelfLow = c.h * c.h - 1.0f, shelfBand = (c.h - 1.0f) * kSqrt2;
    const LineView pre[2] = {LineView(preLines[0]), LineView(preLines[1])};
    const DiffuserView diff[3] = {DiffuserView(diffLines[0], taps), DiffuserView(diffLines[1], taps + 8),
                                  DiffuserView(diffLines[2], taps + 16)};
    const LineView fdn[8] = {LineView(fdnLines[0]), LineView(fdnLines[1]), LineView(fdnLines[2]),
                             LineView(fdnLines[3]), LineView(fdnLines[4]), LineView(fdnLines[5]),
                             LineView(fdnLines[6]), LineView(fdnLines[7])};

    for (int i = 0; i < frames; ++i) {
        const float xL = left[i], xR = right[i];
        pre[0].at(i) = xL;
        pre[1].at(i) = xR;
        const float dL = pre[0].at(i + 1 - preDelay);
        const float dR = pre[1].at(i + 1 - preDelay);

        f.inFilter[0] += (dL - f.inFilter[0]) * (1.0f - c.ci);
        f.inFilter[1] += (dR - f.inFilter[1]) * (1.0f - c.ci);
        f.inFilter[2] += (f.inFilter[0] - f.inFilter[2]) * c.hp;
        f.inFilter[3] += (f.inFilter[1] - f.inFilter[3]) * c.hp;
        const float uL = f.inFilter[0] - f.inFilter[2], uR = f.inFilter[1] - f.inFilter[3];

        const float spread[8] = {uL, uR, uL, uR, uL, -uR, -uL, uR};
        float d1[8], d2[8], t[8];
        diff[0].run(i, spread, kPolarity[0], d1);
        diff[1].run(i, d1, kPolarity[1], d2);
        diff[2].run(i, d2, kPolarity[2], t);

        // Feedback lines are read k frames back, before this frame's write.
        float e[8];
        for (int l = 0; l < 8; ++l) {
            const float length = c.length[l] + c.lengthStep[l] * static_cast<float>(i);
            const int k = static_cast<int>(length);
            const float fr = length - static_cast<float>(k);
            const float a = fdn[l].at(i - k);
            const float y = a + (fdn[l].at(i - k - 1) - a) * fr;
            f.damp[l] += (y - f.damp[l]) * (1.0f - c.cd);
            e[l] = c.gains[l] * f.damp[l];
        }

        float wet[2] = {0.4f * (t[0] + t[3] - t[4] + t[7]) + e[0] - e[2] + e[4] - e[6],
                        0.4f * (t[1] - t[2] + t[5] + t[6]) + e[1] - e[3] + e[5] - e[7]};
        if (c.shelfOn) {
            for (int side = 0; side < 2; ++side) {
                float& ic1 = f.shelf[2 * side];
                float& ic2 = f.shelf[2 * side + 1];
                const float band = ((wet[side] - ic2) * c.g + ic1) * c.q;
                ic1 = 2.0f * band - ic1;
                const float low = ic2 + c.g * band;
                ic2 = 2.0f * low - ic2;
                wet[side] += shelfLow * low + shelfBand * band;
            }
        }

        float feedback[8];
        hadamard8(e, kNoSign, feedback);
        for (int l = 0; l < 8; ++l) fdn[l].at(i) = 0.5f * t[l] + feedback[l];

        left[i] = xL + (0.78f * wet[0] - 0.35f * xL) * s.amount;
        right[i] = xR + (0.78f * wet[1] - 0.35f * xR) * s.amount;
    }
    filters = f;
    auto advance = [frames](RackLine& line) {
        line.writeIndex = (line.writeIndex + frames) & line.mask;
        line.dirty = true;
    };
    for (RackLine& line : preLines) advance(line);
    for (RackLine& line : diffLines) advance(line);
    for (RackLine& line : fdnLines) advance(line);
}
