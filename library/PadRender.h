// A single pad hit rendered offline on a private engine, cut to the sound.
#pragma once

#include <vector>

#include "engine/KitRecords.h"

// Interleaved stereo frames, the limiter's delay removed, at most 256 silent frames at the end.
std::vector<float> renderPadOffline(const DrumKit& kit, int pad, float velocity, int sampleRate,
                                    float maxSeconds);
