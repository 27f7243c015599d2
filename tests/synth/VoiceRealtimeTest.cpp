// Starting and rendering voices of every model, and triggering pads up to stealing, allocate
// nothing and take no blocking lock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/DrumEngine.h"
#include "tests/support/RealtimeProbe.h"
#include "tests/synth/VoiceRig.h"

namespace {

TEST(VoiceRealtime, StartRenderAndStealAllocateNothing) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(48000.0);
    for (int pad = 0; pad < 44; ++pad) {
        const LayerValues v = layerWith(pad % VoiceModel::Count, {{LayerRow::Noise, 0.3f}, {LayerRow::Snap, 0.5f},
                                                                  {LayerRow::NoiseType, static_cast<float>(pad % 4)}});
        std::copy(v.begin(), v.end(), engine->kit.pads[pad].layers[0].values);
        engine->kit.pads[pad].values[PadRow::Choke] = static_cast<float>(pad % 3);
    }
    std::vector<float> out(64);
    binKernel();   // first use builds the shared tables; the engine's prepare already did

    RealtimeProbe probe;
    for (int block = 0; block < 300; ++block) {
        engine->triggerPad(block % 44, 0.3f + 0.7f * static_cast<float>(block % 5) / 4.0f, block % 3 == 0 ? 500 : 0);
        for (DrumVoice& voice : engine->voices) voice.render(out.data(), 1 + block % 64);
        if (block % 11 == 0) engine->voices[block % kVoiceCount].startRelease();
    }
    const RealtimeCounts counts = probe.counts();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
}

}  // namespace
