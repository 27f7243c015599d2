// Project state through the component: the length-prefixed chunk round trip, refusal of empty,
// short, oversized and damaged blobs with the current kit kept, and the host's transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ApplyKit.h"
#include "tests/vst3/PluginHost.h"

namespace {

// Runs the plug-in inside a test host and checks what leaves and enters it as state bytes. A blob
// is a four-byte little-endian length followed by the chunk it counts. The tests save a blob from
// one instance, then load it whole, in pieces or spoiled into another or the same instance, and
// compare both the bytes saved afterwards and the parameter values. The transport test edits a
// saved blob in place and uses it as the starting point of each render.
std::vector<uint8_t> lengthPrefix(int32_t length) {
    // Shifting an unsigned value keeps negative lengths exact: -5 becomes FB FF FF FF.
    const auto u = static_cast<uint32_t>(length);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// Reads ids 0 to 402 inclusive, so the result holds 403 values and an index is also the parameter
// id.
std::vector<double> allValues(PluginHost& plugin) {
    std::vector<double> values;
    for (v3_param_id id = 0; id <= 402; ++id) values.push_back(plugin.paramValue(id));
    return values;
}

// Returns end() when the four tag bytes do not occur, so check the result before offsetting from
// it.
std::vector<uint8_t>::iterator findTag(std::vector<uint8_t>& bytes, const char* tag) {
    return std::search(bytes.begin(), bytes.end(), tag, tag + 4);
}

// Overwrites four bytes in place, lowest first, so the blob keeps its size and its length prefix
// stays right. The caller must make sure four bytes exist from here on.
void putInt32(std::vector<uint8_t>::iterator at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

TEST(Vst3State, SavedStateRestoresToTheSameBytesAndValues) {
    std::vector<uint8_t> saved;
    std::vector<double> values;
    {
        // This instance is destroyed before the next one is made, so the restored values have to
        // come from the saved bytes.
        PluginHost plugin;
        ASSERT_NE(plugin.controller, nullptr);
        plugin.setParam(401, 7.0 / 22.0);
        plugin.setParam(400, 0.8);   // hosts tell the controller and the processor alike
        plugin.setParam(19, 0.3);
        ParamChanges changes;
        changes.add(400, 0, 0.8);
        changes.add(19, 0, 0.3);
        plugin.start(44100.0);
        plugin.process(64, nullptr, &changes);
        // Messages are pumped between the processed block and the save, so work waiting in the
        // queue is done before the state is read.
        pumpMessages(100);
        saved = plugin.saveState();
        values = allValues(plugin);
    }
    ASSERT_GT(saved.size(), 4u);
    int32_t length = 0;
    std::memcpy(&length, saved.data(), 4);
    EXPECT_EQ(static_cast<std::size_t>(length), saved.size() - 4) << "a little-endian length, then the chunk";

    PluginHost restored;
    // Counted before the load because the handler's total is cumulative; the check below looks for
    // exactly one more.
    const int restarts = restored.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);
    ASSERT_EQ(restored.loadState(saved), vst::kResultOk);
    EXPECT_EQ(restored.saveState(), saved);
    const std::vector<double> restoredValues = allValues(restored);
    for (std::size_t id = 0; id < values.size(); ++id) EXPECT_NEAR(restoredValues[id], values[id], 1e-6) << id;
    EXPECT_EQ(restored.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), restarts + 1);

    // The same blob is loaded again in reads of at most three bytes, so set_state has to keep
    // reading until the promised length has arrived.
    MemoryStream trickle(saved);
    trickle.readPiece = 3;   // streams may hand over a few bytes per read
    ASSERT_EQ(vst::methods(restored.component)->set_state(restored.component, trickle.asStream()), vst::kResultOk);
    EXPECT_EQ(restored.saveState(), saved);
}

TEST(Vst3State, ForeignShortAndOversizedBlobsAreRefusedAndChangeNothing) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    plugin.setParam(401, 4.0 / 22.0);
    const std::vector<uint8_t> before = plugin.saveState();
    const std::vector<double> values = allValues(plugin);
    const int restarts = plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);

    std::vector<uint8_t> truncated = before;
    truncated.resize(truncated.size() - 1000);   // the length promises more than the stream holds
    std::vector<uint8_t> damaged = before;
    // Spoils the first 60 bytes of the chunk but leaves the prefix correct, so the length alone
    // gives no reason to refuse it.
    std::fill(damaged.begin() + 4, damaged.begin() + 64, 0xEE);
    // One byte above 4 MiB, 4194305, while only 60 bytes follow the prefix.
    std::vector<uint8_t> tooLong = lengthPrefix(4 * 1024 * 1024 + 1);
    tooLong.resize(64, 0);
    std::vector<uint8_t> foreign = lengthPrefix(12);
    for (char c : std::string("not a kit!!!")) foreign.push_back(static_cast<uint8_t>(c));
    // The short cases are no bytes at all, half a prefix, a length of zero, a negative length, and
    // a promise of one byte that never comes.
    const std::vector<uint8_t> blobs[] = {
        {}, {1, 0}, lengthPrefix(0), lengthPrefix(-5), lengthPrefix(1), tooLong, foreign, truncated, damaged,
    };
    for (const std::vector<uint8_t>& blob : blobs) {
        EXPECT_EQ(plugin.loadState(blob), vst::kResultFalse) << "blob of " << blob.size() << " bytes";
        // Compared after every blob, so a change made by one cannot be hidden by the next.
        EXPECT_EQ(plugin.saveState(), before);
    }
    EXPECT_EQ(allValues(plugin), values);
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), restarts);
    // A missing stream is a caller's error and has its own result, unlike the kResultFalse given
    // for bad bytes.
    EXPECT_EQ(vst::methods(plugin.component)->set_state(plugin.component, nullptr), vst::kInvalidArgument);
    EXPECT_EQ(vst::methods(plugin.component)->get_state(plugin.component, nullptr), vst::kInvalidArgument);
}

TEST(Vst3State, TheGrooveFollowsOnlyATransportItCanTrust) {
    std::vector<uint8_t> state;
    {
        PluginHost source;
        state = source.saveState();
    }
    const auto groove = findTag(state, "GRV1");
    ASSERT_NE(groove, state.end());
    // The groove id sits right after the tag and the follow setting four bytes later; the id comes
    // from the lookup table.
    putInt32(groove + 4, grooveTableLookup().firstIdOfGenre(0));
    putInt32(groove + 8, 1);   // follow the host

    // Each call loads the state into a new plug-in, so two renders start alike and can be compared
    // sample for sample. The result is 86 x 1024 = 88064 frames.
    auto render = [&state](uint32_t flags, double quarters, double bpm, bool withContext) {
        PluginHost plugin;
        EXPECT_EQ(plugin.loadState(state), vst::kResultOk);
        plugin.start(44100.0);
        v3_process_context context{};
        context.state = flags;
        context.project_time_quarters = quarters;
        context.bpm = bpm;
        std::vector<float> out;
        for (int block = 0; block < 86; ++block) {   // two seconds
            plugin.process(1024, nullptr, nullptr, withContext ? &context : nullptr);
            const std::vector<float> part = plugin.mainLeft(1024);
            out.insert(out.end(), part.begin(), part.end());
            // Adds about 0.046 quarters a block whatever bpm was passed in. NaN stays NaN, and
            // 1e300 is too large for the step to change it.
            context.project_time_quarters += 1024.0 / 44100.0 * 2.0;   // the song moves at 120 bpm
        }
        return out;
    };
    // The flags declare position and tempo valid, so the NaN and out-of-range cases must be judged
    // by the values themselves.
    const uint32_t running = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_TEMPO_VALID;
    // This render must sound before the silent ones below can prove anything; -1 means no frame
    // sounded.
    const std::vector<float> playing = render(running, 0.0, 120.0, true);
    ASSERT_NE(firstSoundingFrame(playing), -1) << "the groove plays with the host";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(firstSoundingFrame(render(running, nan, 120.0, true)), -1) << "a NaN position is unknown";
    EXPECT_EQ(firstSoundingFrame(render(running, 1e300, 120.0, true)), -1) << "so is a position out of range";
    EXPECT_EQ(firstSoundingFrame(render(running & ~V3_PROCESS_CTX_PLAYING, 0.0, 120.0, true)), -1);
    EXPECT_EQ(firstSoundingFrame(render(0, 0.0, 120.0, false)), -1) << "no context: stopped";
    EXPECT_EQ(render(running, 0.0, nan, true), playing) << "a NaN tempo keeps the engine's 120";
    EXPECT_EQ(render(running, 0.0, 2000.0, true), playing) << "2000 bpm is ignored";
    // A usable tempo does change the output, which shows that the two equal renders above are not
    // equal merely because tempo goes unread.
    EXPECT_NE(render(running, 0.0, 180.0, true), playing);
}
