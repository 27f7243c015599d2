// What a built-in kit's pad must measure like for its sound category word, stated once for the
// kit sound tests and the kit audit tool. The House kit's own pads lie inside every bound.
#pragma once

#include <cstring>
#include <vector>

#include "tools/kitaudit/PadMeasure.h"

namespace kitsound {

constexpr float kSilentDb = -40.0f;            // a hit's peak must reach this
constexpr float kMaxDcRatio = 0.05f;           // |mean| / RMS over the whole hit
constexpr float kMaxUnlimitedPeakDb = 0.0f;    // below full scale with the limiter off
constexpr float kMaxLimiterDb = 1.0f;          // the limiter takes at most this off the hit's peak
constexpr float kMaxKitSpreadDb = 24.0f;       // loudest against quietest pad of a kit, RMS

struct CategoryBounds {
    const char* word;
    float minRmsDb, maxRmsDb;          // loudest 100 ms
    float minCentroidHz, maxCentroidHz;
    float minLowShare, maxLowShare;    // energy share below 200 Hz
    float minDecaySeconds, maxDecaySeconds;   // to -40 dB
};

inline constexpr CategoryBounds kCategoryBounds[] = {
    // word     rms dB        centroid Hz     low share   decay s
    {"kick",   -30, 0,       20, 20000,      0, 1,       0, 12},
    {"snare",  -30, 0,       20, 20000,      0, 1,       0, 12},
    {"clap",   -30, 0,       20, 20000,      0, 1,       0, 12},
    {"tom",    -30, 0,       20, 20000,      0, 1,       0, 12},
    {"hat",    -30, 0,       20, 20000,      0, 1,       0, 12},
    {"ohat",   -30, 0,       20, 20000,      0, 1,       0, 12},
    {"ride",   -30, 0,       20, 20000,      0, 1,       0, 12},
    {"cym",    -30, 0,       20, 20000,      0, 1,       0, 12},
    {"perc",   -30, 0,       20, 20000,      0, 1,       0, 12},
    {"fx",     -30, 0,       20, 20000,      0, 1,       0, 12},
    {"riser",  -40, 0,       20, 20000,      0, 1,       0, 12},
};

inline const CategoryBounds* boundsFor(const char* word) {
    for (const CategoryBounds& bounds : kCategoryBounds) {
        if (std::strcmp(bounds.word, word) == 0) return &bounds;
    }
    return nullptr;
}

// Short names of the bounds a measurement misses; empty when it fits.
inline std::vector<const char*> missedBounds(const CategoryBounds& b, const PadMeasurement& m) {
    std::vector<const char*> missed;
    if (m.rmsDb < b.minRmsDb) missed.push_back("QUIET");
    if (m.rmsDb > b.maxRmsDb) missed.push_back("LOUD");
    if (m.centroidHz < b.minCentroidHz) missed.push_back("DULL");
    if (m.centroidHz > b.maxCentroidHz) missed.push_back("BRIGHT");
    if (m.lowShare < b.minLowShare) missed.push_back("THIN");
    if (m.lowShare > b.maxLowShare) missed.push_back("BOOMY");
    if (m.decaySeconds < b.minDecaySeconds) missed.push_back("SHORT");
    if (m.decaySeconds > b.maxDecaySeconds) missed.push_back("LONG40");
    return missed;
}

}  // namespace kitsound
