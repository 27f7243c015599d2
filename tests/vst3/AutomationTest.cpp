// Parameter points inside a block: the plug-in renders the piece before each point with the old
// value and the piece after it with the new one, sample for sample as the engine renders the same
// steps at the same frames on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/HostRules.h"
#include "tests/vst3/HostObjects.h"
#include "vst3/Plugin.h"

namespace {

// Draws a fixed list of parameter points, renders it once through the plug-in's process call and
// once on a bare engine, and compares the two streams exactly. Both sides return interleaved left
// and right samples of the same length, with hits at frames 0 and 6000. Both walk the points with
// one running index, which needs them sorted by frame.
constexpr int kTotal = 12288;   // whole blocks of 128 and of 512
constexpr double kRate = 48000.0;

struct Point {
    int frame;   // from the start of the render
    double value;
};

// 2 to 4 points in every block, at offsets drawn from a fixed sequence, alternating two values.
std::vector<Point> pointsFor(int blockSize, double low, double high) {
    // Each block is cut into equal lanes with one point in each, so frames rise strictly and no
    // two points share one. Three points in 128 frames get lanes of 42, at 0 to 41, 42 to 83 and
    // 84 to 125.
    std::vector<Point> points;
    uint32_t seed = 12345;
    int n = 0;
    for (int start = 0; start < kTotal; start += blockSize) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the draws use higher
        // ones. Unsigned overflow wraps by definition, which keeps the sequence the same on every
        // run.
        const int count = 2 + static_cast<int>((seed >> 16) % 3);
        for (int k = 0; k < count; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const int lane = blockSize / count;
            // The counter runs on across blocks, starting with low, so each point really changes
            // the value.
            points.push_back({start + k * lane + static_cast<int>((seed >> 8) % lane), n++ % 2 ? high : low});
        }
    }
    return points;
}

// "Main" left and right through Plugin::process, blocks of blockSize, a note at frame 0 and 6000.
std::vector<float> throughProcess(v3_param_id tag, int blockSize, const std::vector<Point>& points) {
    HostContext host;
    vst::ComObject* object = Plugin::createInstance(nullptr);
    auto* plugin = dynamic_cast<Plugin*>(object);
    EXPECT_EQ(plugin->initialize(host.asUnknown()), vst::kResultOk);
    // The order of calls matters: initialize, set up the block size and rate, activate, and only
    // then process.
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, blockSize, kRate};
    EXPECT_EQ(plugin->setupProcessing(&setup), vst::kResultOk);
    plugin->setActive(1);
    std::vector<float> storage(static_cast<std::size_t>(2 * kOutputBusCount * blockSize));
    float* channels[kOutputBusCount][2];
    v3_audio_bus_buffers buses[kOutputBusCount] = {};
    for (int b = 0; b < kOutputBusCount; ++b) {
        // The channels lie one after another in a single buffer: with blocks of 128, the right
        // channel of bus 1 starts at 3 * 128 = 384.
        for (int c = 0; c < 2; ++c) channels[b][c] = storage.data() + (2 * b + c) * blockSize;
        buses[b].num_channels = 2;
        buses[b].channel_buffers_32 = channels[b];
    }
    std::vector<float> out;
    std::size_t next = 0;
    for (int start = 0; start < kTotal; start += blockSize) {
        EventList events;
        ParamChanges changes;
        for (int note : {0, 6000}) {
            // Offsets count from the start of the block, so in blocks of 128 the note at 6000
            // falls 112 frames into the block that begins at 5888. Note 60 has to reach the pad
            // that onTheEngine hits as pad 0.
            if (note >= start && note < start + blockSize) events.noteOn(note - start, 60, 1.0f);
        }
        // Earlier blocks have used up all earlier points, so the offset is never negative.
        for (; next < points.size() && points[next].frame < start + blockSize; ++next) {
            changes.add(tag, points[next].frame - start, points[next].value);
        }
        v3_process_data data{};
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = blockSize;
        data.num_output_buses = kOutputBusCount;
        data.outputs = buses;
        data.input_events = events.asList();
        data.input_params = changes.asChanges();
        EXPECT_EQ(plugin->process(&data), vst::kResultOk);
        for (int i = 0; i < blockSize; ++i) {
            out.push_back(channels[0][0][i]);
            out.push_back(channels[0][1][i]);
        }
    }
    plugin->setActive(0);
    plugin->terminate();
    // A count of 0 shows that nothing still holds a reference to the plug-in.
    EXPECT_EQ(object->release(), 0u);
    return out;
}

// The same notes and steps on an engine of its own, split at exactly the points' frames.
std::vector<float> onTheEngine(v3_param_id tag, const std::vector<Point>& points) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    // The comparison holds only if a new plug-in starts out with this same kit.
    startWithFirstKit(*engine);
    std::vector<float> out;
    float left[kRenderChunk], right[kRenderChunk];
    float* outputs[2] = {left, right};
    int done = 0;
    // Renders up to the given frame in pieces of at most kRenderChunk, the size of the local
    // buffers. It does nothing if that frame is already reached, as for a point or note at frame
    // 0.
    auto renderTo = [&](int frame) {
        while (done < frame) {
            const int n = std::min(frame - done, kRenderChunk);
            engine->processBlock(outputs, 1, n);
            for (int i = 0; i < n; ++i) {
                out.push_back(left[i]);
                out.push_back(right[i]);
            }
            done += n;
        }
    };
    std::size_t next = 0;
    for (int note : {0, 6000}) {
        // A point on the same frame as a note is applied before the hit, so the hit already starts
        // with the new value.
        for (; next < points.size() && points[next].frame <= note; ++next) {
            renderTo(points[next].frame);
            engine->setHostParameter(static_cast<HostParamId>(tag), static_cast<float>(points[next].value));
        }
        renderTo(note);
        // Queued once everything before the note is rendered, so it belongs to the next
        // processBlock call, whose first frame is the note's.
        engine->queueHit(0, 1.0f, true);
    }
    // The points after the last note; the final stretch then runs to kTotal, giving 24576 samples
    // as on the plug-in's side.
    for (; next < points.size(); ++next) {
        renderTo(points[next].frame);
        engine->setHostParameter(static_cast<HostParamId>(tag), static_cast<float>(points[next].value));
    }
    renderTo(kTotal);
    return out;
}

}  // namespace

TEST(Vst3Automation, PointsInsideABlockRenderAsTheEngineRendersTheSameSteps) {
    struct Case {
        v3_param_id tag;
        const char* name;
        double low, high;
    };
    const Case cases[] = {{0, "Volume", 0.6, 1.0}, {16, "Pad A1 Level", 0.6, 1.0}, {17, "Pad A1 Pan", 0.3, 1.0}};
    for (const Case& c : cases) {
        for (int blockSize : {128, 512}) {
            const std::vector<Point> points = pointsFor(blockSize, c.low, c.high);
            const std::vector<float> plugin = throughProcess(c.tag, blockSize, points);
            const std::vector<float> engine = onTheEngine(c.tag, points);
            // Stops here on unequal lengths, because the loop below indexes both vectors by the
            // size of one.
            ASSERT_EQ(plugin.size(), engine.size());
            int firstDifference = -1;
            for (std::size_t i = 0; i < plugin.size() && firstDifference < 0; ++i) {
                // Two samples make a frame, so halving the index gives the frame to look at: a
                // difference at sample 12001 is reported as frame 6000.
                if (plugin[i] != engine[i]) firstDifference = static_cast<int>(i / 2);
            }
            EXPECT_EQ(firstDifference, -1) << c.name << ", blocks of " << blockSize;
        }
    }
}
