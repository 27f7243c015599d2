// Parameter objects over the host parameter table, and reading value texts back.
#include "vst3/DrumParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "vst3/sdk/ComObject.h"

namespace {

// Describes each host parameter to a VST3 host and converts its value between normalized, plain
// and text form. The constructor fills the info from the parameter table; toString goes from
// normalized over plain to text, and fromString goes back through parseParamText. That function
// tries the special wordings first and leaves other text to the row's own parser.
constexpr int kTextSize = 64;

// Each pad owns a block of kHostParamsPerPad ids, with the pan at offset 1.
bool isPadPan(HostParamId id) {
    return id >= kFirstPadHostParam && id < kAggroHostParam && (id - kFirstPadHostParam) % kHostParamsPerPad == 1;
}

int32_t unitOf(HostParamId id) {
    if (id >= kFirstPadHostParam && id < kAggroHostParam) {
        // Sixteen pads share a unit: pads 0 to 15 give unit 2, pads 16 to 31 unit 3.
        return kFirstBankUnitId + (id - kFirstPadHostParam) / (kHostParamsPerPad * 16);
    }
    return kMasterUnitId;
}

float defaultPlainOf(HostParamId id) {
    if (id == kFxStateHostParam) return 0.0f;   // "Dry"
    static const DrumKit defaults;
    return *hostParamPtr(defaults, id);
}

// The number at the start of text as the C library reads one in the "C" locale, whatever locale
// the host has set; false when there is none.
bool leadingNumber(const char* text, double& value) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    // The sign is read by hand because from_chars accepts no '+'.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Without this, from_chars would take the second sign of "+-3" itself.
    if (*p == '+' || *p == '-') return false;
    const auto [end, ec] = std::from_chars(p, p + std::strlen(p), value);
    if (ec == std::errc::result_out_of_range) {
        // A number such as 1e999 becomes infinite, which clampedDiv100 cuts to its upper limit.
        value = HUGE_VAL;
    } else if (ec != std::errc() || end == p) {
        return false;
    }
    // from_chars reads "nan" as a number, and a clamp would let it through.
    if (std::isnan(value)) return false;
    if (negative) value = -value;
    return true;
}

float clampedDiv100(double number, float lo, float hi) {
    return std::clamp(static_cast<float>(number / 100.0), lo, hi);
}

}  // namespace

DrumParam::DrumParam(HostParamId id) : hostId(id) {
    // Dereferenced unchecked, so id must have a row in the table.
    const ParamInfo& row = *hostParamInfo(id);
    info.param_id = tagOfHostParam(id);
    vst::copyToString128(getHostParamName(id).c_str(), info.title);
    info.short_title[0] = 0;
    info.units[0] = 0;
    info.step_count = row.steps;
    info.default_normalised_value = row.toNormalized(defaultPlainOf(id));
    info.unit_id = unitOf(id);
    info.flags = V3_PARAM_CAN_AUTOMATE;
    value = info.default_normalised_value;
}

void DrumParam::toString(double normalized, v3_str_128 out) const {
    const float plain = hostParamInfo(hostId)->toPlain(static_cast<float>(normalized));
    char text[kTextSize];
    formatHostParameter(hostId, plain, text, sizeof(text));
    vst::copyToString128(text, out);
}

bool DrumParam::fromString(const int16_t* text, double& normalized) const {
    // Room for 128 characters and the terminator.
    char narrow[129];
    vst::narrowToAscii(text, narrow, sizeof(narrow));
    float plain = 0.0f;
    if (!parseParamText(hostId, narrow, &plain)) return false;
    normalized = hostParamInfo(hostId)->toNormalized(plain);
    return true;
}

bool parseParamText(HostParamId id, const char* text, float* plain) {
    const ParamInfo* row = hostParamInfo(id);
    if (row == nullptr || text == nullptr || plain == nullptr) return false;
    while (*text == ' ') ++text;
    if (row->steps >= 1) {
        // Formats every step and looks for the identical text, so typed text must match in case
        // too. With min 0, max 3 and 3 steps, e = 2 stands for 2.
        for (int e = 0; e <= row->steps; ++e) {
            const float h = row->min + (row->max - row->min) * static_cast<float>(e) / static_cast<float>(row->steps);
            char candidate[kTextSize];
            formatHostParameter(id, h, candidate, sizeof(candidate));
            if (std::strcmp(text, candidate) == 0) {
                *plain = h;
                return true;
            }
        }
    }
    // A level row shows its floor as "Off": typed back, it is the floor again.
    if (std::strcmp(text, "Off") == 0 && std::strcmp(row->unit, "dB") == 0) {
        *plain = row->min;
        return true;
    }
    if (std::strcmp(text, "Centre") == 0) {
        *plain = 0.0f;
        return true;
    }
    if (isPadPan(id)) {
        double number = 0.0;
        if (!leadingNumber(text, number)) number = 0.0;   // as atof: no number reads as 0
        // The word alone gives the side: "30 left" is -0.3, and a negative number is clamped to
        // the centre first.
        if (std::strstr(text, "left") != nullptr) {
            *plain = -clampedDiv100(number, 0.0f, 1.0f);
            return true;
        }
        if (std::strstr(text, "right") != nullptr) {
            *plain = clampedDiv100(number, 0.0f, 1.0f);
            return true;
        }
    }
    if (*text == 'x') ++text;
    // Only this parameter is read as a percentage here: "40" gives 0.4, "250" gives 1.
    if (id != kAggroHostParam) return row->parseValue(text, plain);
    double number = 0.0;
    if (!leadingNumber(text, number)) return false;
    *plain = clampedDiv100(number, 0.0f, 1.0f);
    return true;
}
