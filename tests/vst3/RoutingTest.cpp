// Pads routed to an output bus: they sound there while the host has the bus active, on "Main"
// otherwise, and an unused bus stays zero and flagged silent.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vst3/HostObjects.h"
#include "vst3/Plugin.h"

namespace {

// Each render is a single block of this length, and the test passes the same number as the maximum
// block size.
constexpr int kFrames = 1024;

// Owns the samples, the channel pointers and the bus structures of one render. The pointers refer
// to the object's own storage, so a copy would still point at the original; hitAndRender sets them
// on every call.
struct Render {
    float storage[kOutputBusCount][2][kFrames];
    float* channels[kOutputBusCount][2];
    v3_audio_bus_buffers buses[kOutputBusCount] = {};
};

float peakOf(const float* samples) {
    float peak = 0.0f;
    for (int i = 0; i < kFrames; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// Hits the pad on note 60 + pad and renders one block.
void hitAndRender(Plugin& plugin, int pad, Render& out) {
    for (int b = 0; b < kOutputBusCount; ++b) {
        for (int c = 0; c < 2; ++c) out.channels[b][c] = out.storage[b][c];
        out.buses[b].num_channels = 2;
        out.buses[b].channel_buffers_32 = out.channels[b];
    }
    EventList note;
    note.noteOn(0, static_cast<int16_t>(60 + pad), 1.0f);
    v3_process_data data{};
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = kFrames;
    data.num_output_buses = kOutputBusCount;
    data.outputs = out.buses;
    data.input_events = note.asList();
    // A failed ASSERT returns only from this helper, and the calling test carries on with its own
    // checks.
    ASSERT_EQ(plugin.process(&data), vst::kResultOk);
}

}  // namespace

TEST(Vst3Routing, APadOnOutputFiveSoundsThereOnlyWhileTheBusIsActive) {
    HostContext host;
    // object holds the reference from creation and is what the final release goes through; plugin
    // is just a typed view of it.
    vst::ComObject* object = Plugin::createInstance(nullptr);
    auto* plugin = dynamic_cast<Plugin*>(object);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->initialize(host.asUnknown()), vst::kResultOk);
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, kFrames, 44100.0};
    ASSERT_EQ(plugin->setupProcessing(&setup), vst::kResultOk);
    plugin->setActive(1);
    // Written straight into the engine, without a host parameter. Pad 0 answers note 60, and the
    // value 5 selects output bus 5.
    plugin->getEngine()->kit.pads[0].values[PadRow::Output] = 5.0f;

    auto render = std::make_unique<Render>();
    hitAndRender(*plugin, 0, *render);
    EXPECT_GT(peakOf(render->storage[0][0]), 0.01f) << "bus 5 inactive: the pad sounds on Main";
    EXPECT_EQ(peakOf(render->storage[5][0]), 0.0f);
    EXPECT_EQ(render->buses[5].channel_silence_bitset, 3u);

    plugin->setActive(0);   // end the first hit
    // The bus is activated between two setActive calls, while the plug-in is not running.
    plugin->activateBus(V3_AUDIO, V3_OUTPUT, 5, 1);
    plugin->setActive(1);
    hitAndRender(*plugin, 0, *render);
    // The Main buffers still held the first hit before this render, so an exact zero shows that
    // they were overwritten.
    EXPECT_EQ(peakOf(render->storage[0][0]), 0.0f) << "the pad left Main";
    EXPECT_EQ(render->buses[0].channel_silence_bitset, 3u);
    EXPECT_GT(peakOf(render->storage[5][0]), 0.01f);
    EXPECT_EQ(render->buses[5].channel_silence_bitset, 0u);

    plugin->setActive(0);
    plugin->terminate();
    EXPECT_EQ(object->release(), 0u);
}
