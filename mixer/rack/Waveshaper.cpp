// Waveshaper curves, their antiderivatives and the per-frame shaping.
#include "mixer/rack/Waveshaper.h"

#include <algorithm>
#include <cmath>

#include "mixer/rack/RackMath.h"

namespace {

// Output gain J = c0 + c1 W + c2 W^2 per curve (types 0-2 have their own rule).
constexpr float kGainPoly[kShapeTypeCount][3] = {
    {0, 0, 0},          {0, 0, 0},         {0, 0, 0},         {1.02f, -0.36f, 0.05f},
    {1.0f, -0.4f, 0.06f}, {1.15f, -0.36f, 0.06f}, {1.22f, -0.4f, 0.03f}, {0.72f, -0.1f, 0},
    {1.22f, -0.5f, 0.2f}, {0.85f, 0, 0},     {1.45f, 0, 0},     {1.5f, 0, 0},
    {1.26f, 2.15f, -2.26f}, {1.11f, 0.61f, -1.21f}, {0.9f, 6.15f, -4.23f}, {3.32f, -4.59f, 2.23f},
    {0.53f, 0.81f, 5.88f}, {2.11f, -2.38f, 0.94f},
};

// Makes up for the level each curve adds as drive w rises: types 0 and 1 go from 1.25 at w = 0 to
// about 0.68 at w = 1. The type indexes the table unchecked, so it has to be clamped beforehand.
float outputGain(int type, float w) {
    if (type <= 1) return 0.75f / (0.5f * w + 0.6f);
    if (type == 2) return 0.5f;
    const float* c = kGainPoly[type];
    return c[0] + c[1] * w + c[2] * w * w;
}

// Natural log of cosh, rewritten around |x| so that large inputs don't overflow as cosh itself
// would. At 0 the log1p term equals ln 2 and cancels the constant, giving 0.
double lncosh(double x) {
    const double a = std::fabs(x);
    return a + std::log1p(std::exp(-2.0 * a)) - 0.69314718055994531;
}

double sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

constexpr double kHalfPi = 1.5707963267948966;

// Triangle fold of period 4 and its running position e in -1..3.
double foldPosition(double x) {
    // Using floor rather than truncation keeps the wrap right for negative x: -2 gives p = -0.25,
    // a fraction of 0.75 and a position of 2.
    const double p = (x + 1.0) / 4.0;
    return 4.0 * (p - std::floor(p)) - 1.0;
}

// Quantiser staircase of K levels per unit and its antiderivative.
double staircase(double o, double k) { return std::floor(o * k + 0.5); }
// The q * q term makes the pieces meet where the staircase steps, so the integral has no jumps.
// With k = 4 and o = 0.3, q is 1 and the result is (0.3 - 0.125) / 4 = 0.04375.
double staircaseIntegral(double o, double k) {
    const double q = staircase(o, k);
    return (o * q - q * q / (2.0 * k)) / k;
}

}  // namespace

// Each case must stay the exact derivative of the same case in shapeAntiderivative, since
// processSide mixes the two from one frame to the next. Change them in pairs.
double shapeCurve(int type, double x) {
    switch (type) {
    case 0: case 6: return std::tanh(x);
    case 1: return std::clamp(x, -1.0, 1.0);
    case 2: return std::sin(1.5 * x);
    case 3: return std::tanh(x + 0.6) - 0.5370496;
    case 4: return x / std::sqrt(x * x + 1.0);
    case 5: return x >= 0.0 ? 1.0 - std::exp(-x) : (std::exp(2.0 * x) - 1.0) / 2.0;
    case 7:
        return x > 0.0 ? std::clamp((x - 0.05) * 2.0, 0.0, 1.0)
                       : -0.62 * std::clamp((-x - 0.05) / 0.35, 0.0, 1.0);
    case 8: return 1.1 * std::fabs(std::tanh(x)) + 0.35 * std::tanh(x);
    case 9: {
        const double e = foldPosition(x);
        return e <= 1.0 ? e : 2.0 - e;
    }
    case 12: return std::fabs(x) < kHalfPi ? std::sin(x) : sign(x);
    case 13: return x / (std::fabs(x) + 1.0);
    case 14: {
        const double t = std::tanh(x);
        return t + 0.3 * t * t;
    }
    case 15: return x > 0.0 ? std::tanh(x) : 0.15 * std::tanh(x);
    case 16: return std::tanh(x) - 0.85 * x / (x * x / 0.09 + 1.0);
    case 17: return (2.0 / rack::kPi) * std::atan(rack::kPi * x / 2.0);
    default: return 0.0;   // 10 and 11 are processed on their own
    }
}

// Branches have to join without a step, because a jump here would be divided by a small input
// difference and come out as a spike. The constants serve that: for type 1 both sides give 0.5 at
// |x| = 1.
double shapeAntiderivative(int type, double x) {
    switch (type) {
    case 0: case 6: return lncosh(x);
    case 1: return std::fabs(x) < 1.0 ? x * x / 2.0 : std::fabs(x) - 0.5;
    case 2: return -std::cos(1.5 * x) / 1.5;
    case 3: return lncosh(x + 0.6) - 0.5370496 * x;
    case 4: return std::sqrt(x * x + 1.0);
    case 5: return x >= 0.0 ? std::exp(-x) - 1.0 + x : (std::exp(2.0 * x) - 1.0) / 4.0 - x / 2.0;
    case 7: {
        if (x > 0.0) {
            const double s = std::clamp(x - 0.05, 0.0, 0.5);
            return s * s / (2.0 * 0.5) + std::max(x - 0.55, 0.0);
        }
        const double s = std::clamp(std::fabs(x) - 0.05, 0.0, 0.35);
        return 0.62 * (s * s / (2.0 * 0.35) + std::max(std::fabs(x) - 0.4, 0.0));
    }
    case 8: return 1.1 * sign(x) * lncosh(x) + 0.35 * lncosh(x);
    case 9: {
        const double e = foldPosition(x);
        // Both halves give 0.5 at e = 1, and e = -1 and e = 3 also give 0.5, so the integral stays
        // continuous when the fold position wraps.
        return e <= 1.0 ? e * e / 2.0 : 2.0 * e - e * e / 2.0 - 1.0;
    }
    case 12: return std::fabs(x) < kHalfPi ? 1.0 - std::cos(x) : std::fabs(x) - kHalfPi + 1.0;
    case 13: return std::fabs(x) - std::log1p(std::fabs(x));
    case 14: return lncosh(x) + 0.3 * (x - std::tanh(x));
    case 15: return x > 0.0 ? lncosh(x) : 0.15 * lncosh(x);
    case 16: return lncosh(x) - 0.03825 * std::log1p(x * x / 0.09);
    case 17: {
        const double p = rack::kPi;
        return (2.0 / p) * (x * std::atan(p * x / 2.0) - std::log1p(p * p * x * x / 4.0) / p);
    }
    default: return 0.0;
    }
}

struct Waveshaper::Call {
    int type;
    float inputGain, outputGain, amount;
    bool toneOn;
    float ct, dcCoef, c620, c2600, c220, gain12, gain16, mix14, post4;
    double levels;        // type 10: K levels per unit
    float holdPeriod;     // type 11: frames between captures
};

void Waveshaper::reset() {
    for (Side& s : sides) s = {};
    typeCache = -1;   // holdCounter and toneSmooth run on
}

// Clears the filter memories but keeps the last shaper input and recomputes its antiderivative
// with the new curve. Otherwise the first difference would subtract values of two unrelated
// functions.
void Waveshaper::adoptType(int type, double quantiserLevels) {
    typeCache = type;
    for (Side& s : sides) {
        const float uPrev = s.uPrev;
        const double fPrev = type == 10 ? staircaseIntegral(uPrev, quantiserLevels)
                                        : shapeAntiderivative(type, uPrev);
        s = {};
        s.uPrev = uPrev;
        s.fPrev = fPrev;
    }
    holdCounter = 0.0f;
}

void Waveshaper::process(float* left, float* right, int frames, int type, float drive, float tone,
                         float amount) {
    type = std::clamp(type, 0, kShapeTypeCount - 1);   // the gain table has one row per curve
    const float r = rate, w = drive;
    Call c{};
    c.type = type;
    c.inputGain = 1.2f * std::exp2(6.0f * w);
    c.outputGain = outputGain(type, w);
    c.amount = amount;
    // Drive coarsens the quantiser from about 90 levels per unit at 0 to about 1.2 at 1.
    c.levels = std::exp2(6.5 - 6.2 * static_cast<double>(w));
    // The capture rate falls from 18 kHz to about 980 Hz with drive. At 44100 Hz that is a period
    // of 2.45 to about 45 frames, and the limit to r keeps it at one frame or more.
    c.holdPeriod = r / std::min(18000.0f * std::exp2(-4.2f * w), r);
    // The -1 left by reset never equals a clamped type, so the first call after a reset comes
    // through here too.
    if (type != typeCache) adoptType(type, c.levels);

    toneSmooth += (1.0f - std::exp(-static_cast<float>(frames) / (r * 0.01f))) * (tone - toneSmooth);
    // The smoothing only approaches its target, so without this snap toneSmooth might never reach
    // exactly 1, the value that switches the tone filter off.
    if (std::fabs(tone - toneSmooth) < 1e-4f) toneSmooth = tone;
    c.toneOn = toneSmooth < 1.0f;
    c.ct = 1.0f - std::exp(-rack::kTwoPi * std::min(350.0f * std::exp2(5.8f * toneSmooth), 0.45f * r) / r);

    c.dcCoef = 75.3984f / r;
    c.c620 = 1.0f - std::exp(-3895.584f / r);
    c.c2600 = 1.0f - std::exp(-16336.319f / r);
    c.c220 = 1.0f - std::exp(-1382.304f / r);
    c.gain12 = 0.8f * std::exp2(2.5f * w);
    c.gain16 = 3.2f * (1.0f - 0.6f * w);
    c.mix14 = 0.6f * w + 0.2f;
    c.post4 = 1.0f - 0.6154f * c.c2600;

    float counter = holdCounter;
    processSide(left, frames, sides[0], counter, c);
    // The right side restarts from the same count as the left, so both channels capture on the
    // same frames. Both end on the same count, so storing the last one is enough.
    counter = holdCounter;
    processSide(right, frames, sides[1], counter, c);
    holdCounter = counter;
}

void Waveshaper::processSide(float* io, int frames, Side& s, float& counter, const Call& c) {
    const int type = c.type;
    const float X = c.inputGain;
    // Returns the mean of the curve between the previous and current input, as the antiderivative
    // difference over the input difference. For type 1, going from 0 to 2 gives 1.5 / 2 = 0.75
    // where the plain curve gives 1. Inputs within 0.001 use the curve at the midpoint, as the
    // quotient would be mostly rounding error. It updates the side's history, so call it once per
    // frame.
    auto adaa = [&s, type](float u) {
        const double F = shapeAntiderivative(type, u);
        const double g = std::fabs(u - s.uPrev) > 0.001f
                             ? (F - s.fPrev) / (static_cast<double>(u) - s.uPrev)
                             : shapeCurve(type, (static_cast<double>(u) + s.uPrev) * 0.5);
        s.uPrev = u;
        s.fPrev = F;
        return static_cast<float>(g);
    };

    for (int i = 0; i < frames; ++i) {
        const float x = io[i];
        float G = 0.0f;
        switch (type) {
        case 4: {
            s.lowX += (x - s.lowX) * c.c2600;
            const float y = adaa(((x - s.lowX) * 1.6f + x) * X * 0.8f);
            // Undoes the treble boost of up to 2.6 times applied before the shaper, 0.3846 being
            // 1/2.6. Dividing by post4 makes this the exact inverse of the pre-filter, so a linear
            // curve would leave the tone unchanged.
            s.post += (y - s.post) * c.c2600 * 0.3846f / c.post4;
            G = (y - s.post) * 0.3846f + s.post;
            break;
        }
        case 6: {
            s.low620 += (x - s.low620) * c.c620;
            const float y = adaa((x - s.low620) * X * 1.6f);
            // Below 620 Hz the signal gets only a soft limit, while the part above it takes the
            // tanh drive.
            G = s.low620 * 1.1f / (std::fabs(s.low620) * 0.4f + 1.0f) + 0.75f * y;
            break;
        }
        case 7: G = adaa(1.5f * X * x); break;
        case 9: G = adaa(0.8f * X * x); break;
        case 10: {
            const double k = c.levels;
            const float o = std::clamp(x, -1.5f, 1.5f);
            const double q = staircase(o, k);
            const double F = staircaseIntegral(o, k);
            G = static_cast<float>(std::fabs(o - s.uPrev) > 1e-6f
                                       ? (F - s.fPrev) / (static_cast<double>(o) - s.uPrev)
                                       : q / k);
            s.uPrev = o;
            s.fPrev = F;
            break;
        }
        case 11: {
            counter += 1.0f;
            float v = s.hold;
            if (counter >= c.holdPeriod) {
                counter -= c.holdPeriod;
                // What is left in the counter is the share of this frame that lies after the
                // capture instant, so old and new values are blended by it to soften the step.
                // With a period of 2.45 the count reaches 3, leaving 0.55. The limit of 1 matters
                // when rising then falling drive shortens the period and leaves more than a frame
                // over.
                v = s.prevIn + (x - s.prevIn) * std::min(counter, 1.0f);
                s.hold = s.prevIn = x;
            }
            G = std::tanh(v);
            break;
        }
        case 12: G = adaa(c.gain12 * x); break;
        case 13: {
            s.lowX += (x - s.lowX) * c.c220;
            const float y = adaa(s.lowX * X * 0.6f);
            // The band above 220 Hz passes unshaped and the distorted lows are added back at 1.3.
            G = x - s.lowX + 1.3f * y;
            break;
        }
        case 14: {
            s.lowX += (x - s.lowX) * c.c2600;
            const float y = adaa((x - s.lowX) * X * 0.35f);
            G = x + c.mix14 * y;
            break;
        }
        case 15: G = adaa(0.6f * X * x); break;
        case 16: G = adaa(c.gain16 * x); break;
        case 17: G = adaa(0.4f * X * x); break;
        default: G = adaa(X * x); break;   // 0, 1, 2, 3, 5, 8
        }

        // Lopsided curves such as 5, 8 and 15 shift the average level, so a slow running mean is
        // subtracted before the tone filter.
        s.dc += (G - s.dc) * c.dcCoef;
        G -= s.dc;
        if (c.toneOn) {
            s.tone1 += (G - s.tone1) * c.ct;
            G = s.tone2 + (s.tone1 - s.tone2) * c.ct;
        } else {
            // With the filter off its two memories follow the signal, so switching it on again
            // starts from the current level rather than an old one.
            s.tone1 = G;
        }
        s.tone2 = G;
        io[i] = x + (G * c.outputGain - x) * c.amount;
    }
}
