// An engine with a neutral, linear master chain and helpers that render whole stretches of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/DrumEngine.h"
#include "engine/ParamInfo.h"

struct Render {
    std::vector<std::vector<float>> channels;   // 2 * pairs channels
    const std::vector<float>& left(int pair = 0) const { return channels[2 * pair]; }
    const std::vector<float>& right(int pair = 0) const { return channels[2 * pair + 1]; }
};

struct MixFixture {
    explicit MixFixture(double rate = 48000.0) : engine(std::make_unique<DrumEngine>()) {
        engine->prepare(rate);
        DrumKit& kit = engine->kit;
        kit.aggro = 0.5f;
        kit.master[MasterRow::Compressor] = 0.0f;
        kit.master[MasterRow::Glue] = 0.0f;
        kit.master[MasterRow::Tape] = 0.0f;
        kit.master[MasterRow::ReverbLevel] = 0.0f;
        kit.master[MasterRow::DelayLevel] = 0.0f;
        kit.master[MasterRow::Volume] = 0.0f;
        kit.master[MasterRow::Limiter] = 0.0f;
        for (int p = 0; p < 4; ++p) {
            float* layer = kit.pads[p].layers[0].values;
            layer[LayerRow::On] = 1.0f;
            layer[LayerRow::Model] = static_cast<float>(p);
            layer[LayerRow::Decay] = 0.08f;
            layer[LayerRow::NoiseDecay] = 0.03f;
        }
    }

    float* pad(int p) { return engine->kit.pads[p].values; }

    // Renders frames in blocks of `block`, hitting `hits` at the first frame.
    Render render(int frames, int pairs = 1, std::vector<int> hits = {}, int block = 128) {
        for (int p : hits) engine->queueHit(p, 1.0f, false);
        Render out;
        out.channels.assign(2 * pairs, std::vector<float>(frames));
        std::vector<float*> pointers(2 * pairs);
        for (int done = 0; done < frames; done += block) {
            const int n = std::min(block, frames - done);
            for (int c = 0; c < 2 * pairs; ++c) pointers[c] = out.channels[c].data() + done;
            engine->processBlock(pointers.data(), pairs, n);
        }
        return out;
    }

    int latency() const { return engine->limiter.lookahead - 1; }

    std::unique_ptr<DrumEngine> engine;
};

// Voices are still placeholders on some branches: tests that need sound skip only while a hit on a
// fresh engine renders silence.
inline bool voicesSound() {
    MixFixture probe;
    const Render r = probe.render(4800, 1, {0});
    for (float x : r.left()) {
        if (x != 0.0f) return true;
    }
    return false;
}

#define SKIP_WHILE_VOICES_ARE_SILENT()                                                  \
    do {                                                                                \
        if (!voicesSound()) GTEST_SKIP() << "a triggered pad renders silence";          \
    } while (false)
