// A prepared engine whose pads each start one voice per hit, and block helpers.
#pragma once

#include <vector>

#include "engine/DrumEngine.h"

// Prepares an engine with the first layer of each pad switched on, runs blocks through it and
// counts the voices still active.
struct EngineFixture {
    explicit EngineFixture(double rate = 48000.0) {
        engine.prepare(rate);
        for (DrumPad& pad : engine.kit.pads) {
            pad.layers[0].values[LayerRow::On] = 1.0f;
            pad.layers[0].values[LayerRow::Decay] = 4.0f;
        }
    }

    void process(int frames, int pairs = 1) {
        // Ones instead of zeros show whether a block really overwrites its output. At least one
        // sample is allocated, so zero frames still give valid pointers.
        buffers.assign(2 * pairs, std::vector<float>(frames > 0 ? frames : 1, 1.0f));
        std::vector<float*> pointers;
        for (auto& channel : buffers) pointers.push_back(channel.data());
        engine.processBlock(pointers.data(), pairs, frames);
    }

    int activeVoices() const {
        int n = 0;
        for (const DrumVoice& voice : engine.voices) n += voice.active ? 1 : 0;
        return n;
    }

    DrumEngine engine;
    std::vector<std::vector<float>> buffers;
};
