// Host parameter rows, names and value texts.
#include "engine/HostParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Maps one flat range of ids onto the kit: master values first, then six values for each pad, then
// AGGRO and the FX state. Row, pointer, name and text lookups share the same split of an id into
// pad and position, and this table turns the position into a pad row, so its order fixes what each
// pad id means.
const int padRowOfHost[kHostParamsPerPad] = {PadRow::Level,  PadRow::Pan,    PadRow::Tune,
                                             PadRow::Decay,  PadRow::Cutoff, PadRow::Reverb};

namespace {

struct PadParamRef {
    int pad;
    int k;
};

// Valid only for ids that pass isPadHostParam. Id 123 has offset 107, which is pad 17 and k 5,
// named "Pad B2 Reverb".
PadParamRef padParamOf(HostParamId id) {
    const int offset = id - kFirstPadHostParam;
    return {offset / kHostParamsPerPad, offset % kHostParamsPerPad};
}

bool isPadHostParam(HostParamId id) { return id >= kFirstPadHostParam && id < kAggroHostParam; }

int writeEmpty(char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}

// Enumerations shown by name: round half away, clamp into the name list.
int indexOf(float v, int last) {
    if (std::isnan(v)) return 0;
    // The inner clamp comes before the int cast, so huge or infinite values cannot overflow it;
    // the outer one brings -1 and last + 1 back into the list.
    return std::clamp(static_cast<int>(roundHalfAway(std::clamp(v, -1.0f, last + 1.0f))), 0, last);
}

}  // namespace

const ParamInfo* hostParamInfo(HostParamId id) {
    if (!isValidHostParam(id)) return nullptr;
    if (id < kFirstPadHostParam) return &masterParams[id];
    if (isPadHostParam(id)) return &padParams[padRowOfHost[padParamOf(id).k]];
    return id == kAggroHostParam ? &aggroParam : &fxParam;
}

const float* hostParamPtr(const DrumKit& kit, HostParamId id) {
    if (!isValidHostParam(id)) return nullptr;
    if (id < kFirstPadHostParam) return &kit.master[id];
    if (isPadHostParam(id)) {
        const PadParamRef ref = padParamOf(id);
        return &kit.pads[ref.pad].values[padRowOfHost[ref.k]];
    }
    return id == kAggroHostParam ? &kit.aggro : &kit.fxState;
}

float* hostParamPtr(DrumKit& kit, HostParamId id) {
    // Casting const away is sound because the kit passed in is itself not const.
    return const_cast<float*>(hostParamPtr(static_cast<const DrumKit&>(kit), id));
}

std::string getHostParamName(HostParamId id) {
    if (!isValidHostParam(id)) return {};
    if (!isPadHostParam(id)) return hostParamInfo(id)->name;
    const PadParamRef ref = padParamOf(id);
    char text[48];
    std::snprintf(text, sizeof(text), "Pad %c%d %s", 'A' + ref.pad / 16, ref.pad % 16 + 1,
                  padParams[padRowOfHost[ref.k]].name);
    return text;
}

int formatHostParameter(HostParamId id, float v, char* buffer, std::size_t size) {
    if (!isValidHostParam(id)) return writeEmpty(buffer, size);
    if (buffer == nullptr) size = 0;   // as snprintf: only the length of the text
    if (std::isnan(v)) v = 0.0f;
    switch (id) {
        case MasterRow::DelayTime:
            return std::snprintf(buffer, size, "%s", delayTimeNames[indexOf(v, 7)]);
        case MasterRow::DelayPingPong:
        case MasterRow::Limiter:
            return std::snprintf(buffer, size, "%s", v > 0.5f ? "On" : "Off");
        case kAggroHostParam:
            return std::snprintf(buffer, size, "%d",
                                 static_cast<int>(roundHalfAway(std::clamp(v, -1e6f, 1e6f) * 100)));
        case kFxStateHostParam:
            return std::snprintf(buffer, size, "%s", fxStateNames[indexOf(v, 3)]);
        default:
            break;
    }
    // Position 1 in padRowOfHost is Pan, shown as a side and a percentage: -0.3 reads "30% left".
    if (isPadHostParam(id) && padParamOf(id).k == 1) {
        // Smaller values would round to 0%, so they get a word without a side.
        if (std::fabs(v) < 0.005f) return std::snprintf(buffer, size, "Centre");
        const int percent = static_cast<int>(roundHalfAway(std::fmin(std::fabs(v), 1e6f) * 100));
        return std::snprintf(buffer, size, "%d%% %s", percent, v < 0 ? "left" : "right");
    }
    return hostParamInfo(id)->formatValue(v, buffer, size);
}
