// The engine's current groove, its events and the Flair generator's settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int kMaxGrooveEvents = 512;

struct GrooveEvent {
    float time = 0.0f;   // in 16th steps from the start of the groove
    uint8_t pad = 0;
    uint8_t step = 0;    // grid step the hit was written on
    float velocity = 0.0f;
    float length = 2.0f;   // gate length in steps
};

struct GrooveState {
    int32_t id = -1;
    int32_t genre = -1;
    int32_t steps = 0;
    int32_t count = 0;
    float tempo = 120.0f;
    float swing = 0.0f;
    float feel = 0.0f;
    char name[32] = "No groove";
    GrooveEvent events[kMaxGrooveEvents] = {};
};

namespace FlairRowId {
enum : int { Fills, Variations, Hits, Pauses, Count };
}

struct FlairRow {
    uint32_t howOften;   // 0 never, n = in the last bar of every n bars
    uint32_t howLong;    // steps: 2, 4, 8, 16
    uint32_t where;      // 0 start of bar, 1 middle, 2 end of bar
    float amount;        // 0..1
};

struct FlairSettings {
    int32_t on = 0;
    uint32_t seed = 1;
    FlairRow rows[FlairRowId::Count] = {
        {4, 8, 2, 0.5f},    // Fills
        {2, 16, 0, 0.5f},   // Variations
        {1, 16, 0, 0.25f},  // Hits
        {0, 4, 2, 1.0f},    // Pauses
    };
};

static_assert(sizeof(GrooveEvent) == 16);
static_assert(sizeof(FlairRow) == 16);
static_assert(sizeof(FlairSettings) == 72);
static_assert(offsetof(FlairSettings, rows) == 8);
static_assert(offsetof(GrooveState, name) == 28 && offsetof(GrooveState, events) == 60);
static_assert(std::is_trivially_copyable_v<GrooveState>);
static_assert(std::is_trivially_copyable_v<FlairSettings>);
