// What a built-in kit's pad must measure like, stated once for the kit sound tests and the kit
// audit tool: per kit family and sound category word, and per recorded role the ranges that
// recorded samples of that instrument span.
#pragma once

#include <cstring>
#include <vector>

#include "tests/kitsound/KitRoles.h"
#include "tools/kitaudit/PadMeasure.h"

namespace kitsound {

constexpr float kSilentDb = -40.0f;            // a hit's peak must reach this
constexpr float kMaxDcRatio = 0.05f;           // |mean| / RMS over the whole hit
constexpr float kMaxUnlimitedPeakDb = 2.0f;    // with the limiter off; House's clicks reach +1.4 dB
constexpr float kMaxLimiterDb = 3.0f;          // the limiter takes at most this off the hit's peak
constexpr float kMaxMixLimiterDb = 6.0f;       // the same in "Mix", whose compressor lifts clicks; House 5.5
constexpr float kMaxKitSpreadDb = 22.0f;       // loudest against quietest pad of a kit, RMS; House 17.6

struct CategoryBounds {
    const char* word;
    float minRmsDb, maxRmsDb;          // loudest 100 ms
    float minCentroidHz, maxCentroidHz;
    float minLowShare, maxLowShare;    // energy share below 200 Hz
    float minDecaySeconds, maxDecaySeconds;   // to -40 dB
};

inline constexpr CategoryBounds kCategoryBounds[] = {
    // word     rms dB       centroid Hz     low share   decay s
    {"kick",   -16, -4,      40, 700,        0.5, 1,     0.1, 4},    // energy below 200 Hz
    {"snare",  -24, -10,     700, 12000,     0, 0.3,     0.03, 1},
    {"clap",   -24, -10,     1200, 12000,    0, 0.1,     0.02, 1.2},
    {"tom",    -22, -8,      60, 2500,       0, 1,       0.05, 4},
    {"hat",    -30, -16,     3500, 18000,    0, 0.05,    0.01, 0.6},   // bright and short
    {"ohat",   -28, -14,     4500, 18000,    0, 0.05,    0.2, 3},
    {"ride",   -30, -14,     1000, 18000,    0, 0.05,    0.8, 12},     // the percussion kits' time bells
                                                                      // ring lower; longer than hats
    {"cym",    -28, -12,     2500, 18000,    0, 0.1,     0.8, 12},
    {"perc",   -28, -12,     150, 14000,     0, 1,       0.01, 4},
    {"fx",     -32, -10,     20, 20000,      0, 1,       0.01, 12},
    {"riser",  -32, -14,     500, 20000,     0, 0.2,     0.5, 12},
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
    if (m.sound.centroidHz < b.minCentroidHz) missed.push_back("DULL");
    if (m.sound.centroidHz > b.maxCentroidHz) missed.push_back("BRIGHT");
    if (m.sound.lowShare < b.minLowShare) missed.push_back("THIN");
    if (m.sound.lowShare > b.maxLowShare) missed.push_back("BOOMY");
    if (m.sound.decaySeconds < b.minDecaySeconds) missed.push_back("SHORT");
    if (m.sound.decaySeconds > b.maxDecaySeconds) missed.push_back("LONG40");
    return missed;
}

// The measures compared with recordings, in the order of RecordedRange's columns.
enum Measure { kCentroid, kLowShare, kBodyShare, kDominant, kDecay, kAttack, kFlatness, kMeasureCount };

inline constexpr const char* kMeasureNames[kMeasureCount] = {"centr", "low", "body", "domin", "dec40", "attack",
                                                             "flat"};

inline float measureOf(const HitMeasures& m, int measure) {
    switch (measure) {
        case kCentroid: return m.centroidHz;
        case kLowShare: return m.lowShare;
        case kBodyShare: return m.bodyShare;
        case kDominant: return m.dominantHz;
        case kDecay: return m.decaySeconds;
        case kAttack: return m.attackSeconds;
        default: return m.flatness;
    }
}

// What the recorded samples of one role span, measured once by the kit audit's reference mode
// (tumbrello_kitaudit --reference FOLDER) on the recorded kits its notes name.
struct RecordedRange {
    const char* role;
    int samples;
    float low[kMeasureCount];
    float high[kMeasureCount];
};

#include "tests/kitsound/RecordedRanges.inc"

inline const RecordedRange* recordedRangeOf(const char* role) {
    for (const RecordedRange& range : kRecordedRanges) {
        if (std::strcmp(range.role, role) == 0) return &range;
    }
    return nullptr;
}

// A pad's measure counts as recorded-like when it lies inside the recorded range widened by 15 %
// at both ends. Attacks may be faster than recorded ones: a synthesised stroke has no stick or
// hand travelling into the head, and that is its character rather than a fault.
constexpr float kRangeWidening = 1.15f;

inline bool insideRecorded(const RecordedRange& range, int measure, float value) {
    const float low = measure == kAttack ? 0.0f : range.low[measure] / kRangeWidening;
    return value >= low && value <= range.high[measure] * kRangeWidening;
}

// The measures a pad's sound is judged by; the body share is shown beside them as a closer look
// at snares and hand drums.
inline constexpr int kJudgedMeasures[] = {kCentroid, kLowShare, kDominant, kDecay, kAttack, kFlatness};

// Share of (kit, role, measure) cells of a family that must lie inside the widened range.
inline float recordedGoalOf(KitFamily family) { return family == KitFamily::Acoustic ? 0.85f : 0.70f; }

}  // namespace kitsound
