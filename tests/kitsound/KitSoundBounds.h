// What a built-in kit's pad must measure like, stated once for the kit sound tests and the kit
// audit tool: the electronic kits' bounds per sound category word, taken from House, and for the
// acoustic and percussion kits' pads that play a recorded instrument, the ranges that recorded
// samples of that instrument span.
#pragma once

#include <cstring>
#include <string>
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

// The electronic kits' bounds, which the House kit's own pads satisfy. Pads of the acoustic and
// percussion kits whose instrument has no recording to measure against are held to them too.
inline constexpr CategoryBounds kElectronicBounds[] = {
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

// What the recorded samples of one role span, measured once by the kit audit's reference mode on
// the recorded kits of Debian's hydrogen package and on the percussion of Debian's three General
// MIDI sound fonts, rendered by tools/kitaudit/gm-references.sh at four velocities
// (tumbrello_kitaudit --reference /usr/share/hydrogen/data/drumkits/GMRockKit --reference
// ".../circAfrique v4" and one --reference per font folder the script prints), every velocity
// layer counted. The recordings themselves stay outside the tree.
struct RecordedRange {
    const char* role;
    int samples;
    float low[kMeasureCount];
    float high[kMeasureCount];
};

inline constexpr RecordedRange kRecordedRanges[] = {
    // role, samples, then lowest and highest {centroid Hz, low share, body share, dominant Hz,
    // decay s, attack s, flatness}
    {"kick", 5,
     {60.09, 0.9922, 0.02945, 45.76, 0.3841, 0.01347, 3.682e-05},
     {67.55, 0.9965, 0.05869, 45.76, 0.3991, 0.01397, 9.581e-05}},
    {"snare", 10,
     {404.1, 0.1463, 0.4631, 185.7, 0.2644, 0, 0.006248},
     {1032, 0.629, 0.8399, 196.5, 0.3841, 0.009478, 0.02376}},
    {"side stick", 5,
     {1001, 0.0296, 0.1873, 183, 0.1596, 0.00449, 0.02336},
     {1683, 0.1367, 0.4436, 476.4, 0.2395, 0.01147, 0.05591}},
    {"tom", 15,
     {175.8, 0.4324, 0.2507, 69.98, 1.457, 0.0009977, 0.0003745},
     {411.9, 0.8863, 0.5739, 129.2, 1.906, 0.01147, 0.007813}},
    {"hat", 10,
     {1.177e+04, 0.001107, 0.004775, 34.99, 0.1546, 0.007982, 0.2957},
     {1.346e+04, 0.05561, 0.06097, 1.804e+04, 0.2644, 0.03741, 0.4145}},
    {"pedal hat", 17,
     {7126, 0.01412, 0.05062, 34.99, 0.07, 0.0155, 0.2882},
     {1.305e+04, 0.05561, 0.2133, 9029, 0.49, 0.03741, 0.3649}},
    {"open hat", 22,
     {2658, 0.0006729, 0.005636, 594.9, 0.3193, 0.0005, 0.006566},
     {9379, 0.005191, 0.03906, 1.157e+04, 4.555, 0.0459, 0.4305}},
    {"ride", 10,
     {5330, 0.001343, 0.002243, 541, 1.377, 0, 0.3015},
     {1.365e+04, 0.01019, 0.02029, 1.147e+04, 5.802, 0.002993, 0.4506}},
    {"ride bell", 5,
     {3594, 7.634e-05, 0.01169, 3356, 0.9079, 0, 0.03464},
     {5607, 0.0004216, 0.03127, 4169, 1.377, 0.002993, 0.09178}},
    {"crash", 10,
     {894.4, 0.0005998, 0.004643, 484.5, 1.831, 0.009478, 0.01781},
     {4222, 0.005478, 0.06443, 3292, 2.115, 0.07234, 0.1439}},
    {"iron bell", 20,
     {718.1, 6.244e-05, 0.0002019, 421.9, 0.1, 0.0015, 0.0116},
     {9596, 0.01611, 0.03714, 1.051e+04, 0.5438, 0.006984, 0.1165}},
    {"agogo", 24,
     {3671, 3.308e-06, 1.079e-05, 999, 0.255, 0.001, 0.01191},
     {6969, 0.0003051, 0.0002212, 5508, 0.4, 0.0025, 0.1164}},
    {"djembe bass", 5,
     {468.5, 0.205, 0.05552, 2.692, 0.2444, 0, 0.01103},
     {808.7, 0.5974, 0.149, 78.06, 0.6535, 0.00898, 0.01884}},
    {"djembe tone", 5,
     {406.6, 0.02987, 0.2612, 347.2, 0.1646, 0.002993, 0.002817},
     {515.5, 0.1063, 0.8833, 422.6, 0.2395, 0.004989, 0.00781}},
    {"djembe slap", 5,
     {643.5, 0.02851, 0.06305, 422.6, 0.2444, 0.00449, 0.006975},
     {927.1, 0.04813, 0.2172, 594.9, 0.3193, 0.006485, 0.01384}},
    {"dunun", 3,
     {179.1, 0.06684, 0.1795, 83.44, 0.3392, 0.00449, 0.0001356},
     {304.2, 0.7994, 0.8449, 231.5, 0.888, 0.04091, 0.001597}},
    {"hand clap", 13,
     {1745, 0.003083, 0.001507, 1082, 0.1197, 0.003, 0.07304},
     {2454, 0.01962, 0.01037, 1198, 0.21, 0.0365, 0.1167}},
    {"tambourine", 12,
     {6263, 0.0001482, 6.067e-06, 5944, 0.27, 0.0095, 0.08853},
     {9845, 0.0009332, 0.000246, 1.141e+04, 0.42, 0.0115, 0.1086}},
    {"bongo", 24,
     {409.9, 0.0002146, 0.002455, 375, 0.105, 0.002, 0.000339},
     {1242, 0.001939, 0.6891, 1128, 0.22, 0.004, 0.007598}},
    {"conga", 36,
     {207.8, 0.005174, 0.006414, 208, 0.085, 0.0025, 2.969e-05},
     {998.6, 0.3089, 0.9835, 884.8, 0.42, 0.0245, 0.01853}},
    {"timbale", 24,
     {509.6, 0.002082, 0.1058, 167, 0.295, 0.001, 0.002076},
     {1465, 0.317, 0.5084, 380.9, 0.875, 0.011, 0.06094}},
    {"cabasa", 12,
     {6617, 0.0003597, 2.254e-05, 6932, 0.07, 0.0235, 0.1399},
     {1.217e+04, 0.000648, 0.0003406, 1.486e+04, 0.095, 0.031, 0.2133}},
    {"shaker", 24,
     {8779, 3.257e-06, 3.474e-07, 8332, 0.045, 0.009, 0.06948},
     {1.229e+04, 0.0006579, 0.0002903, 1.308e+04, 0.59, 0.0335, 0.1778}},
    {"guiro", 24,
     {3834, 1.128e-06, 1.733e-06, 2733, 0.105, 0.0015, 0.03155},
     {4830, 0.0002388, 0.0001225, 5168, 0.43, 0.25, 0.1477}},
    {"claves", 12,
     {2191, 4.304e-05, 2.173e-05, 2159, 0.06, 0.0005, 0.0007336},
     {2209, 0.0001009, 2.517e-05, 2203, 0.075, 0.0015, 0.003051}},
    {"wood block", 24,
     {882.9, 0.0004864, 0.0001718, 562.5, 0.09, 0.002, 0.0003586},
     {1632, 0.001026, 0.0004158, 849.6, 0.185, 0.005, 0.01866}},
    {"triangle", 24,
     {6739, 2.012e-06, 5.104e-07, 5590, 0.08, 0.001, 0.01366},
     {1.163e+04, 0.009633, 0.0002579, 1.121e+04, 2.88, 0.0145, 0.02576}},
};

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

// Every pad with a recorded role stays within its role's range widened to half and twice its
// ends, on every judged measure: a guard for each single pad, where the goal above judges a kit
// family as a whole.
constexpr float kRoleBoundsWidening = 2.0f;

inline bool insideRoleBounds(const RecordedRange& range, int measure, float value) {
    const float low = measure == kAttack ? 0.0f : range.low[measure] / kRoleBoundsWidening;
    return value >= low && value <= range.high[measure] * kRoleBoundsWidening;
}

inline const CategoryBounds* electronicBoundsFor(const char* word) {
    for (const CategoryBounds& bounds : kElectronicBounds) {
        if (std::strcmp(bounds.word, word) == 0) return &bounds;
    }
    return nullptr;
}

// Short names of the bounds a pad's measurement misses; empty when it fits. The level always
// follows the electronic table (a kit's balance, whatever its family); the sound follows the
// recorded role when the pad has one, else the electronic table. "WORD" for an unknown word.
inline std::vector<std::string> missedBounds(KitFamily family, const char* padName, const char* word,
                                             const PadMeasurement& m) {
    std::vector<std::string> missed;
    const CategoryBounds* b = electronicBoundsFor(word);
    if (b == nullptr) return {"WORD"};
    if (m.rmsDb < b->minRmsDb) missed.push_back("QUIET");
    if (m.rmsDb > b->maxRmsDb) missed.push_back("LOUD");
    const int role = roleOfPad(family, padName);
    if (role >= 0) {
        const RecordedRange* range = recordedRangeOf(kRecordedRoles[role].name);
        for (int k : kJudgedMeasures) {
            if (range != nullptr && !insideRoleBounds(*range, k, measureOf(m.sound, k))) {
                missed.push_back(std::string("UNLIKE-") + kMeasureNames[k]);
            }
        }
        return missed;
    }
    if (m.sound.centroidHz < b->minCentroidHz) missed.push_back("DULL");
    if (m.sound.centroidHz > b->maxCentroidHz) missed.push_back("BRIGHT");
    if (m.sound.lowShare < b->minLowShare) missed.push_back("THIN");
    if (m.sound.lowShare > b->maxLowShare) missed.push_back("BOOMY");
    if (m.sound.decaySeconds < b->minDecaySeconds) missed.push_back("SHORT");
    if (m.sound.decaySeconds > b->maxDecaySeconds) missed.push_back("LONG40");
    return missed;
}

}  // namespace kitsound
