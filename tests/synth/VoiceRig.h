// Renders single voices for the tests: a layer's values, a start, blocks of a chosen size.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ParamInfo.h"
#include "synth/DrumVoice.h"

using LayerValues = std::array<float, LayerRow::Count>;

// Layer defaults with Vary, Pitch and Snap off unless given, so levels and pitches are exact.
inline LayerValues layerWith(int model, std::initializer_list<std::pair<int, float>> changes = {}) {
    LayerValues v;
    std::copy(layerDefaults, layerDefaults + LayerRow::Count, v.begin());
    v[LayerRow::Model] = static_cast<float>(model);
    v[LayerRow::Vary] = 0.0f;
    v[LayerRow::Pitch] = 0.0f;
    v[LayerRow::Snap] = 0.0f;
    for (const auto& [row, value] : changes) v[row] = value;
    return v;
}

struct VoiceRig {
    explicit VoiceRig(float rate = 48000.0f, bool prepared = true) : voice(std::make_unique<DrumVoice>()) {
        if (prepared) voice->prepare(rate);
    }

    void start(const LayerValues& v, float velocity = 1.0f, int startCount = 1) {
        voice->start(v.data(), velocity, 0, 0, startCount, static_cast<uint64_t>(startCount));
    }

    // Renders up to `seconds`, stopping when the voice ends; the result is always that long.
    std::vector<float> render(float seconds, int block = 64) {
        const int total = static_cast<int>(seconds * voice->sampleRate);
        std::vector<float> out(total, 0.0f);
        endSample = -1;
        for (int i = 0; i < total; i += block) {
            const int n = std::min(block, total - i);
            if (!voice->render(out.data() + i, n)) {
                endSample = i;
                break;
            }
        }
        return out;
    }

    std::unique_ptr<DrumVoice> voice;
    int endSample = -1;   // first sample of the block in which the voice ended; -1 while it sounds
};

inline std::vector<float> renderLayer(const LayerValues& v, float seconds, float rate = 48000.0f,
                                      float velocity = 1.0f, int block = 64, int startCount = 1) {
    VoiceRig rig(rate);
    rig.start(v, velocity, startCount);
    return rig.render(seconds, block);
}
