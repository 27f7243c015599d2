// The five descriptor tables and the conversions of their rows.
#include "engine/ParamInfo.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// Describes each layer, pad, master and global parameter as a row of range, curve, step count and
// unit, and converts row values between three forms: a normalised 0..1 position, the plain value
// and its text. toPlain and toNormalized map between position and plain value, while formatValue
// and parseValue do the same for text, choosing the scaling by the row's unit string. Defaults and
// choice names are parallel arrays tied to the tables only by index, so a row moved in one must
// move in the others. The mixer clamps kit values through these rows before using them.
const ParamInfo layerParams[LayerRow::Count] = {
    {"Model", 0, 10, false, 10, ""},
    {"Tune", 20, 8000, true, 0, "Hz"},
    {"Decay", 0.01f, 12, true, 0, "s"},
    {"Tone", 0, 1, false, 0, "%"},
    {"Snap", 0, 1, false, 0, "%"},
    {"Body", 0, 1, false, 0, "%"},
    {"Noise", 0, 1, false, 0, "%"},
    {"Drive", 0, 1, false, 0, "%"},
    {"Pitch", 0, 48, false, 0, "st"},
    {"Pitch time", 0.002f, 1, true, 0, "s"},
    {"Char", 0, 1, false, 0, "%"},
    {"Spread", 0, 1, false, 0, "%"},
    {"Noise decay", 0.005f, 4, true, 0, "s"},
    {"Noise type", 0, 3, false, 3, ""},
    {"Noise reso", 0, 1, false, 0, "%"},
    {"Attack", 0, 4, false, 0, "s"},
    {"Vel level", 0, 1, false, 0, "%"},
    {"Vel tone", 0, 1, false, 0, "%"},
    {"Vary", 0, 1, false, 0, "%"},
    {"Level", 0, 2, false, 0, ""},
    {"Vel low", 0, 1, false, 0, ""},
    {"Vel high", 0, 1, false, 0, ""},
    {"Pan", -1, 1, false, 0, ""},
    {"On", 0, 1, false, 1, ""},
};

// Plain values, not normalised ones, in the order of layerParams: the second entry is a Tune of 55
// Hz, and the 1 after 0.15 is noise type "Band". A forgotten entry still compiles and leaves the
// last row at 0.
const float layerDefaults[LayerRow::Count] = {
    0, 55, 0.4f, 0.5f, 0.3f, 1.0f, 0, 0, 24, 0.04f, 0.5f, 0.5f,
    0.15f, 1, 0.2f, 0, 0.7f, 0.5f, 0.2f, 1.0f, 0, 1.0f, 0, 1,
};

// The mixer treats a Level at or below -59.9 dB as muted, so the -60 here and its kMuteDb belong
// together.
const ParamInfo padParams[PadRow::Count] = {
    {"Level", -60, 12, false, 0, "dB"},
    {"Pan", -1, 1, false, 0, ""},
    {"Tune", -24, 24, false, 0, "st"},
    {"Decay", 0.25f, 4, true, 0, "x"},
    {"Filter", 0, 3, false, 3, ""},
    {"Cutoff", 20, 20000, true, 0, "Hz"},
    {"Reso", 0, 1, false, 0, "%"},
    {"Grit", 0, 2, false, 2, ""},
    {"Grit amount", 0, 1, false, 0, "%"},
    {"Punch", -1, 1, false, 0, ""},
    {"Sustain", -1, 1, false, 0, ""},
    {"Low", -15, 15, false, 0, "dB"},
    {"Mid", -15, 15, false, 0, "dB"},
    {"Mid freq", 100, 10000, true, 0, "Hz"},
    {"High", -15, 15, false, 0, "dB"},
    {"Reverb", 0, 1, false, 0, "%"},
    {"Delay", 0, 1, false, 0, "%"},
    {"Output", 0, 16, false, 16, ""},
    {"Choke", 0, 8, false, 8, ""},
    {"Note", 0, 127, false, 127, ""},
    {"Mute", 0, 1, false, 1, ""},
    {"Solo", 0, 1, false, 1, ""},
    {"Width", 0, 1, false, 0, "%"},
};

const float padDefaults[PadRow::Count] = {
    0, 0, 0, 1.0f, 0, 18000, 0.1f, 0, 0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f,
};

const ParamInfo masterParams[MasterRow::Count] = {
    {"Volume", -60, 6, false, 0, "dB"},
    {"Reverb size", 0, 1, false, 0, "%"},
    {"Reverb decay", 0.2f, 10, true, 0, "s"},
    {"Reverb tone", 0, 1, false, 0, "%"},
    {"Reverb level", 0, 1, false, 0, "%"},
    {"Delay time", 0, 7, false, 7, ""},
    {"Delay feedback", 0, 0.95f, false, 0, "%"},
    {"Delay tone", 0, 1, false, 0, "%"},
    {"Delay level", 0, 1, false, 0, "%"},
    {"Delay ping-pong", 0, 1, false, 1, ""},
    {"Compressor", 0, 1, false, 0, "%"},
    {"Comp punch", 0, 1, false, 0, "%"},
    {"Tape", 0, 1, false, 0, "%"},
    {"Glue", 0, 1, false, 0, "%"},
    {"Limiter", 0, 1, false, 1, ""},
    {"Velocity", 0, 1, false, 0, "%"},
};

// The delay time of 2 is an index, giving "1/8" and 0.5 beats.
const float masterDefaults[MasterRow::Count] = {
    0, 0.45f, 1.6f, 0.5f, 1.0f, 2, 0.35f, 0.5f, 1.0f, 1, 0, 0.5f, 0, 0, 1, 1.0f,
};

// 0.5 is the neutral position: the mixer derives its "up" amount from the half above it and its
// "down" amount from the half below.
const ParamInfo aggroParam = {"Aggro", 0, 1, false, 0, "%"};
const ParamInfo fxParam = {"FX", 0, 3, false, 3, ""};

const char* const modelNames[11] = {"Analog", "FM", "Metal", "Pair", "Membrane", "Plate",
                                    "Bar", "Bell", "Tube", "String", "Cymbal"};
const char* const noiseTypeNames[4] = {"Low", "Band", "High", "Clap"};
const char* const filterNames[4] = {"Off", "Low pass", "Band pass", "High pass"};
const char* const gritNames[3] = {"Drive", "Crush", "Fold"};
const char* const delayTimeNames[8] = {"1/16", "1/8 T", "1/8", "1/8 D",
                                       "1/4 T", "1/4", "1/4 D", "1/2"};
// Parallel to delayTimeNames, with a quarter note as 1 beat. The order is by name, not length:
// "1/8 D" (0.75) precedes "1/4 T" (0.667).
const double delayTimeBeats[8] = {0.25, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0};
// Index 0 is special in the mixer: it selects its own AGGRO make-up row and gets no extra reverb
// send when AGGRO is turned down.
const char* const fxStateNames[kFxStateCount] = {"Dry", "Room", "Mix", "Big"};

float roundHalfAway(float x) { return std::round(x); }

float ParamInfo::toPlain(float x) const {
    if (!(x > 0.0f)) x = 0.0f;   // also NaN
    if (x > 1.0f) x = 1.0f;
    // An exponential row turns equal moves into equal ratios, so its min must be above 0. Layer
    // Tune at 0.5 gives 20 * sqrt(400) = 400 Hz.
    float v = exponential ? min * std::pow(max / min, x) : min + (max - min) * x;
    if (steps > 0) {
        const float n = static_cast<float>(steps);
        // steps counts intervals, so there are steps + 1 values: Filter at 0.5 is 1.5 of 0..3 and
        // rounds up to 2.
        v = roundHalfAway((v - min) * n / (max - min)) * (max - min) / n + min;
    }
    return clampPlain(v);   // pow may land a rounding error outside the row
}

float ParamInfo::toNormalized(float v) const {
    // Clamping first keeps the logarithm's argument positive.
    v = clampPlain(v);
    if (exponential) return std::log(v / min) / std::log(max / min);
    return (v - min) / (max - min);
}

namespace {

// Locale-free fixed-point text: "%.Nf" with an optional forced sign.
int formatFixed(char* buffer, std::size_t size, const char* prefix, float v, int decimals,
                bool forceSign, const char* suffix) {
    // Large enough because callers pass values bounded to 1e9. The byte held back below is for the
    // terminator, which to_chars does not write.
    char number[64];
    char* start = number;
    if (forceSign && !std::signbit(v)) *start++ = '+';
    // Negative zero prints as "-0.0" in printf too; keep that behaviour.
    auto result = std::to_chars(start, number + sizeof(number) - 1, v, std::chars_format::fixed,
                                decimals);
    *result.ptr = '\0';
    return std::snprintf(buffer, size, "%s%s%s", prefix, number, suffix);
}

int formatInt(char* buffer, std::size_t size, float rounded, const char* suffix) {
    // 64 bits are needed: a bounded value of 1e9 scaled to per cent is 1e11.
    return std::snprintf(buffer, size, "%lld%s", static_cast<long long>(rounded), suffix);
}

// Values are finite and inside their row whenever they are shown; clamp to keep the integer
// conversions below defined for anything else.
float boundedForText(float v) {
    // Tested first because fmin and fmax ignore a NaN operand, which would turn it into 1e9.
    if (std::isnan(v)) return 0.0f;
    return std::fmax(-1e9f, std::fmin(1e9f, v));
}

// from_chars reports overflow and underflow with the same error and leaves the value unset; the
// exponent's sign tells 1e400 from 1e-400.
bool hasNegativeExponent(const char* begin, const char* end) {
    for (const char* c = begin; c + 1 < end; ++c) {
        if ((*c == 'e' || *c == 'E') && c[1] == '-') return true;
    }
    return false;
}

}  // namespace

int ParamInfo::formatValue(float v, char* buffer, std::size_t size) const {
    if (buffer == nullptr) size = 0;   // as snprintf: only the length of the text
    v = boundedForText(v);
    if (std::strcmp(unit, "%") == 0) return formatInt(buffer, size, roundHalfAway(v * 100), " %");
    if (std::strcmp(unit, "Hz") == 0) {
        // The unit is chosen before rounding, so 999.6 reads "1000 Hz" and 1000 reads "1.00 kHz".
        if (v < 1000.0f) return formatInt(buffer, size, roundHalfAway(v), " Hz");
        return formatFixed(buffer, size, "", v / 1000.0f, 2, false, " kHz");
    }
    if (std::strcmp(unit, "s") == 0) {
        if (v < 1.0f) return formatInt(buffer, size, roundHalfAway(v * 1000), " ms");
        return formatFixed(buffer, size, "", v, 2, false, " s");
    }
    if (std::strcmp(unit, "dB") == 0) {
        if (v <= min + 0.01f) return std::snprintf(buffer, size, "Off");
        return formatFixed(buffer, size, "", v, 1, true, " dB");
    }
    if (std::strcmp(unit, "st") == 0) return formatFixed(buffer, size, "", v, 1, true, " st");
    if (std::strcmp(unit, "x") == 0) return formatFixed(buffer, size, "x", v, 2, false, "");
    return formatFixed(buffer, size, "", v, 2, false, "");
}

// Returns false without touching out when no number can be read; a number outside the row succeeds
// and is clamped.
bool ParamInfo::parseValue(const char* text, float* out) const {
    if (text == nullptr || out == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* end = p + std::strlen(p);
    bool negative = false;
    // The sign is taken by hand because from_chars rejects a leading plus.
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // from_chars would accept a second minus, so "+-5" has to be refused here.
    if (*p == '+' || *p == '-') return false;
    double value = 0.0;
    auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        value = hasNegativeExponent(p, result.ptr) ? 0.0 : HUGE_VAL;   // as strtod; clamped below
    } else if (result.ec != std::errc()) {
        return false;
    }
    // from_chars also reads "nan", which would slip through both comparisons of the clamp; "inf"
    // may pass, as it ends at max.
    if (std::isnan(value)) return false;
    if (negative) value = -value;
    const char* rest = result.ptr;
    // Suffixes scale the number back to the plain unit: "1.2 kHz" becomes 1200, "250 ms" 0.25. A
    // per cent row divides even without a sign, so "50" means 0.5.
    if (std::strchr(rest, 'k') != nullptr) value *= 1000.0;
    if (std::strstr(rest, "ms") != nullptr) {
        value /= 1000.0;
    } else if (std::strcmp(unit, "%") == 0) {
        value /= 100.0;
    }
    // Clamped as a double, so that the conversion to float cannot overflow.
    double clamped = value < min ? min : (value > max ? max : value);
    *out = static_cast<float>(clamped);
    return true;
}
