// Checks shared by the library's fuzz targets.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ParamInfo.h"
#include "fuzz/FuzzCheck.h"
#include "library/KitFile.h"
#include "library/KitImage.h"

// Every stored FX state within its rows; the selection one of the four.
inline bool fxStatesWithinRows(const DrumKit& kit) {
    if (!(kit.fxState >= 0.0f && kit.fxState <= 3.0f)) return false;
    for (const FxState& state : kit.fxStates) {
        for (int i = 0; i < kFxMasterCount; ++i) {
            if (!inRow(masterParams[i + 1], state.master[i])) return false;
        }
        for (const FxSend& send : state.sends) {
            if (!(send.reverb >= 0.0f && send.reverb <= 1.0f && send.delay >= 0.0f && send.delay <= 1.0f)) return false;
        }
        if (!(state.gain >= -12.0f && state.gain <= 12.0f)) return false;
    }
    return true;
}

// A read kit written again reads back to the same image: reading normalises once, then is stable.
inline bool kitFileIsStable(const DrumKit& kit) {
    const std::vector<unsigned char> image = kitFileBytes(kit);
    if (image.size() != kKitFileSize) return false;
    DrumKit again;
    return parseKitFile(again, image.data(), image.size()) && kitFileBytes(again) == image;
}

inline bool sameBytes(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }
