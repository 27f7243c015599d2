// Host parameter numbering: 16 master values, six values of each pad, AGGRO and the FX state.
#pragma once

#include <cstddef>
#include <string>

#include "engine/KitRecords.h"
#include "engine/ParamInfo.h"

using HostParamId = int;

constexpr int kHostParamCount = 402;
constexpr int kFirstPadHostParam = 16;
constexpr int kHostParamsPerPad = 6;
constexpr HostParamId kAggroHostParam = 400;
constexpr HostParamId kFxStateHostParam = 401;

// Pad rows behind k = 0..5 of a pad's host parameters: Level, Pan, Tune, Decay, Cutoff, Reverb.
extern const int padRowOfHost[kHostParamsPerPad];

inline bool isValidHostParam(HostParamId id) {
    return static_cast<unsigned>(id) < static_cast<unsigned>(kHostParamCount);
}
inline HostParamId padHostParam(int pad, int k) { return kFirstPadHostParam + 6 * pad + k; }

// Row of an id, nullptr for an id outside 0..401.
const ParamInfo* hostParamInfo(HostParamId id);

// The kit float behind an id, nullptr for an id outside 0..401.
float* hostParamPtr(DrumKit& kit, HostParamId id);
const float* hostParamPtr(const DrumKit& kit, HostParamId id);

// "Volume", "Pad A1 Level", "Aggro", "FX"; empty for a bad id.
std::string getHostParamName(HostParamId id);

// Value text of an id (snprintf semantics, always NUL-terminated); empty text for a bad id.
int formatHostParameter(HostParamId id, float plain, char* buffer, std::size_t size);
