// What the registry values of the program may hold and what the program makes of them.
#pragma once

#include <algorithm>

// "App tempo": a fixed groove tempo in bpm, 0 for each groove's own; below 40 means none.
constexpr int clampTempoSetting(int bpm) { return bpm > 300 ? 300 : bpm < 40 ? 0 : bpm; }
// "App buffer": 0 Short, 1 Medium, 2 Long.
constexpr int clampBufferSetting(int choice) { return std::clamp(choice, 0, 2); }
// "Skin": 0 Classic, 1 Light, 2 Dark.
constexpr int clampSkinSetting(int skin) { return std::clamp(skin, 0, 2); }
