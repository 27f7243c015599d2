// The host parameters as VST3 parameter objects: tags, titles, units, defaults and value texts.
#pragma once

#include "engine/HostParams.h"
#include "vst3/sdk/Parameter.h"

// Tag 401 is the "Kit" program list; the FX state moves to 402.
constexpr v3_param_id kKitTag = 401;
constexpr v3_param_id kFxStateTag = 402;
constexpr int32_t kMasterUnitId = 1;
constexpr int32_t kFirstBankUnitId = 2;

inline v3_param_id tagOfHostParam(HostParamId id) {
    return id == kFxStateHostParam ? kFxStateTag : static_cast<v3_param_id>(id);
}
// -1 for the Kit tag and for tags beyond 402.
inline HostParamId hostParamOfTag(v3_param_id tag) {
    if (tag == kFxStateTag) return kFxStateHostParam;
    return tag < kKitTag ? static_cast<HostParamId>(tag) : -1;
}

class DrumParam final : public vst::Parameter {
public:
    explicit DrumParam(HostParamId id);
    void toString(double normalized, v3_str_128 out) const override;
    bool fromString(const int16_t* text, double& normalized) const override;

private:
    HostParamId hostId;
};

// The engine's value text of id back into a plain value; false when no rule reads it.
bool parseParamText(HostParamId id, const char* text, float* plain);
