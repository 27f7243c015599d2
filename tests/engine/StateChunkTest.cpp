// The state chunk: exact layout, round trips, per-block fallbacks, and refusal without change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/ParamInfo.h"
#include "engine/StateChunk.h"
#include "grooves/GrooveTable.h"
#include "tests/engine/KitBytes.h"

namespace {

// Pins down the bytes written by saveState and what loadState does with good, damaged and
// shortened ones. A chunk is the kit binary followed by the blocks GRV1, AGR1, GRC1, FLR1 and
// FXS1. Most tests fill an engine with fillEngine, save it, patch fields at known offsets and load
// the result into another engine. A kit part that is cut short or has a wrong tag refuses the
// whole chunk, while a bad block after it falls back to defaults by itself.
constexpr std::size_t K = kKitBinarySize;
constexpr std::size_t kFx = K + kFxBlockOffset;
// Skips the block's tag and selected index, 4 bytes each. Within an image the master values take
// the first 52 bytes, then come the sends at 8 bytes a pad, and the gain is at 564.
std::size_t fxStateAt(int s) { return kFx + 8 + kFxStateImageSize * s; }
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An engine whose every saved value differs from its default.
void fillEngine(DrumEngine& engine) {
    // Covers the loadGroove call as well, and is released on return, before the tests save the
    // engine.
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.kit = buildBuiltinKit(4);
    // Passing false loads Big without first storing the live values into the state being left.
    engine.kit.selectFxState(3, false);
    engine.kit.aggro = 0.8f;
    engine.followHost = false;
    engine.speed = 2;
    engine.swing = 0.2f;
    engine.feel = 0.7f;
    engine.flair.on = 1;
    engine.flair.seed = 123456789u;
    // The fields are howOften, howLong, where and amount, in the order the layout test reads them
    // back.
    engine.flair.rows[2] = {8, 2, 1, 0.75f};
    engine.loadGroove(grooveBaseId(0, 0));   // "House Main"
}

bool sameFlair(const FlairSettings& a, const FlairSettings& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

}  // namespace

TEST(StateChunk, LayoutOfTheWrittenBytes) {
    DrumEngine engine;
    fillEngine(engine);
    // The loaded groove has id 0, which could not be told from an empty field, so a distinctive id
    // is set to show where it is written.
    engine.groove.id = 4101;
    engine.kit.pads[3].values[PadRow::Reverb] = 0.77f;   // a live edit after "Big" was selected
    const float storedBigSend = engine.kit.fxStates[3].sends[3].reverb;
    const std::vector<uint8_t> b = engine.saveState();

    ASSERT_EQ(b.size(), 36044u);
    EXPECT_EQ(tagAt(b, 0), "TMRL");
    EXPECT_EQ(tagAt(b, K), "GRV1");
    EXPECT_EQ(i32At(b, K + 4), 4101);
    EXPECT_EQ(i32At(b, K + 8), 0);
    EXPECT_EQ(tagAt(b, K + 12), "AGR1");
    EXPECT_EQ(f32At(b, K + 16), 0.8f);
    EXPECT_EQ(tagAt(b, K + 20), "GRC1");
    EXPECT_EQ(i32At(b, K + 24), 2);
    EXPECT_EQ(f32At(b, K + 28), 0.2f);
    EXPECT_EQ(f32At(b, K + 32), 0.7f);
    EXPECT_EQ(tagAt(b, K + 36), "FLR1");
    EXPECT_EQ(i32At(b, K + 40), 1);
    EXPECT_EQ(u32At(b, K + 44), 123456789u);
    // Flair rows are 16 bytes each from K + 48, so + 32 is row 2, the one fillEngine sets. Rows 0
    // and 3 keep their defaults, 4 and 1.0 here.
    EXPECT_EQ(u32At(b, K + 48), 4u) << "Fills howOften";
    EXPECT_EQ(u32At(b, K + 48 + 32), 8u) << "Hits howOften";
    EXPECT_EQ(u32At(b, K + 48 + 36), 2u);
    EXPECT_EQ(u32At(b, K + 48 + 40), 1u);
    EXPECT_EQ(f32At(b, K + 48 + 44), 0.75f);
    EXPECT_EQ(f32At(b, K + 48 + 60), 1.0f) << "Pauses amount";
    EXPECT_EQ(tagAt(b, kFx), "FXS1");
    EXPECT_EQ(i32At(b, kFx + 4), 3);
    // Checking the first master value and the gain of each state pins both ends of the image and
    // the distance between images.
    for (int s = 0; s < kFxStateCount; ++s) {
        EXPECT_EQ(f32At(b, fxStateAt(s)), engine.kit.fxStates[s].master[0]) << s;
        EXPECT_EQ(f32At(b, fxStateAt(s) + 564), engine.kit.fxStates[s].gain) << s;
    }
    EXPECT_EQ(f32At(b, fxStateAt(3) + 564), -0.15f);
    // 52 skips the master values and 8 * 3 the send pairs of pads 0 to 2; reverb comes first in a
    // pair.
    EXPECT_EQ(f32At(b, fxStateAt(3) + 52 + 8 * 3), 0.77f) << "the selected state holds the live send";
    EXPECT_EQ(engine.kit.fxStates[3].sends[3].reverb, storedBigSend) << "saving changes nothing";
    // Nothing may follow the last image.
    EXPECT_EQ(fxStateAt(3) + kFxStateImageSize, b.size());
}

TEST(StateChunk, SaveThenLoadRestoresEverythingAndStopsPlaying) {
    DrumEngine a;
    fillEngine(a);
    const std::vector<uint8_t> saved = a.saveState();

    ASSERT_EQ(a.groove.id, 0);
    // Without events in the source, the equal counts checked below would prove little.
    ASSERT_GT(a.groove.count, 0);
    DrumEngine b;
    // Set beforehand so that the stop made by the load can be seen.
    b.playing = true;
    const int before = b.changeCounter.load();
    ASSERT_TRUE(b.loadState(saved.data(), saved.size()));
    EXPECT_EQ(b.changeCounter.load(), before + 1);
    EXPECT_FALSE(b.playing.load());
    EXPECT_FALSE(b.followHost.load());
    EXPECT_EQ(b.speed, 2);
    EXPECT_EQ(b.swing, 0.2f);
    EXPECT_EQ(b.feel, 0.7f);
    EXPECT_TRUE(sameFlair(b.flair, a.flair));
    EXPECT_EQ(b.kit.aggro, 0.8f);
    EXPECT_EQ(b.kit.fxStateIndex(), 3);
    // Saving writes the live values into the selected state's image, so this equality also needs
    // the live values to match stored state 3. They do, because fillEngine edits no master value
    // or send after selecting it.
    EXPECT_EQ(std::memcmp(b.kit.fxStates, a.kit.fxStates, sizeof(a.kit.fxStates)), 0);
    EXPECT_EQ(std::memcmp(b.kit.pads, a.kit.pads, sizeof(a.kit.pads)), 0);
    EXPECT_EQ(b.groove.id, 0);
    EXPECT_EQ(b.groove.count, a.groove.count);
    // Saving again must give identical bytes, which also covers the saved fields not compared one
    // by one above.
    EXPECT_EQ(b.saveState(), saved);
}

TEST(StateChunk, KitAloneLoadsWithEveryBlockAtItsDefault) {
    DrumEngine source;
    fillEngine(source);
    std::vector<uint8_t> chunk = source.saveState();
    chunk.resize(K);

    DrumEngine engine;
    // The target starts with other values, so the load has to write the defaults actively and not
    // just leave fields untouched.
    fillEngine(engine);
    ASSERT_TRUE(engine.loadState(chunk.data(), chunk.size()));
    EXPECT_EQ(engine.kit.aggro, 0.5f);
    EXPECT_EQ(engine.groove.id, -1);
    EXPECT_TRUE(engine.followHost.load());
    EXPECT_EQ(engine.speed, 1);
    EXPECT_EQ(engine.swing, 99.0f);
    EXPECT_EQ(engine.feel, 99.0f);
    EXPECT_TRUE(sameFlair(engine.flair, FlairSettings()));
    EXPECT_EQ(engine.kit.fxStateIndex(), 2);
    // Without an FXS1 block the states are derived from the loaded kit. Deriving them once more on
    // a copy must therefore change nothing.
    DrumKit derived = engine.kit;
    derived.resetFxStates();
    EXPECT_EQ(std::memcmp(derived.fxStates, engine.kit.fxStates, sizeof(derived.fxStates)), 0);
}

// One damaged block at a time: it falls back alone, every other block still loads.
TEST(StateChunk, EachBadBlockFallsBackAlone) {
    DrumEngine source;
    fillEngine(source);
    const std::vector<uint8_t> good = source.saveState();
    const std::size_t hitsRow = K + 48 + 32;

    // Names the one block that should be at its default; the loop checks the others against the
    // source in the same pass.
    enum Expect { AggroDefault, ControlsDefault, FlairDefault, FxDerived, FollowDefault };
    struct Case {
        const char* what;
        std::size_t at;
        uint32_t bits;
        Expect expect;
    };
    auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    // The undamaged chunk holds speed 2, howOften 8 and FX index 3, which load, so 3, 9 and 4 are
    // each one past a value known to be accepted.
    const Case cases[] = {
        {"GRV1 tag", K, 0x31565247u + 1, FollowDefault},
        {"AGGRO 1.5", K + 16, f(1.5f), AggroDefault},
        {"AGGRO NaN", K + 16, f(kNaN), AggroDefault},
        {"AGR1 tag", K + 12, 0, AggroDefault},
        {"speed 3", K + 24, 3, ControlsDefault},
        {"speed -1", K + 24, 0xffffffffu, ControlsDefault},
        {"swing -0.1", K + 28, f(-0.1f), ControlsDefault},
        {"feel NaN", K + 32, f(kNaN), ControlsDefault},
        {"howOften 9", hitsRow, 9, FlairDefault},
        {"howLong 0", hitsRow + 4, 0, FlairDefault},
        {"howLong 17", hitsRow + 4, 17, FlairDefault},
        {"where 3", hitsRow + 8, 3, FlairDefault},
        {"amount 1.5", hitsRow + 12, f(1.5f), FlairDefault},
        {"FLR1 tag", K + 36, 0, FlairDefault},
        {"FX index 4", kFx + 4, 4, FxDerived},
        {"FX master NaN", fxStateAt(2) + 4 * 6, f(kNaN), FxDerived},
        {"FX master infinity", fxStateAt(0), f(std::numeric_limits<float>::infinity()), FxDerived},
        {"FXS1 tag", kFx, 0, FxDerived},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good bytes and a new engine, so damage does not add up.
        std::vector<uint8_t> bytes = good;
        putU32(bytes, c.at, c.bits);
        DrumEngine engine;
        ASSERT_TRUE(engine.loadState(bytes.data(), bytes.size()));
        EXPECT_EQ(engine.kit.aggro, c.expect == AggroDefault ? 0.5f : 0.8f);
        EXPECT_EQ(engine.speed, c.expect == ControlsDefault ? 1 : 2);
        EXPECT_EQ(engine.swing, c.expect == ControlsDefault ? 99.0f : 0.2f);
        EXPECT_EQ(engine.feel, c.expect == ControlsDefault ? 99.0f : 0.7f);
        // One bad field in one row resets all of the flair settings, including the switch and the
        // seed.
        EXPECT_TRUE(sameFlair(engine.flair, c.expect == FlairDefault ? FlairSettings() : source.flair));
        EXPECT_EQ(engine.kit.fxStateIndex(), c.expect == FxDerived ? 2 : 3);
        EXPECT_EQ(engine.followHost.load(), c.expect == FollowDefault);
    }
}

TEST(StateChunk, FxRecordsAreMendedOrRefusedWhole) {
    DrumEngine source;
    fillEngine(source);
    std::vector<uint8_t> bytes = source.saveState();
    // Sends and gains are mended in place: NaN becomes 0 and too large a value is clamped, so 3.0
    // gives 1.0 and a gain of 20 gives 12. A non-finite master value, by contrast, makes the whole
    // block fall back.
    putF32(bytes, fxStateAt(1) + 52 + 8 * 5, kNaN);            // Room, pad 5 reverb send
    putF32(bytes, fxStateAt(1) + 52 + 8 * 6 + 4, 3.0f);        // Room, pad 6 delay send
    putF32(bytes, fxStateAt(2) + 564, 20.0f);                  // Mix gain
    putF32(bytes, fxStateAt(0) + 564, -kNaN);                  // Dry gain
    // Finite but beyond the row's maximum of 10 seconds, so it is clamped and the block is kept.
    putF32(bytes, fxStateAt(3) + 4 * (MasterRow::ReverbDecay - 1), 50.0f);
    DrumEngine engine;
    ASSERT_TRUE(engine.loadState(bytes.data(), bytes.size()));
    EXPECT_EQ(engine.kit.fxStateIndex(), 3);
    EXPECT_EQ(engine.kit.fxStates[1].sends[5].reverb, 0.0f);
    EXPECT_EQ(engine.kit.fxStates[1].sends[6].delay, 1.0f);
    EXPECT_EQ(engine.kit.fxStates[2].gain, 12.0f);
    EXPECT_EQ(engine.kit.fxStates[0].gain, 0.0f);
    EXPECT_EQ(engine.kit.fxStates[3].master[MasterRow::ReverbDecay - 1], 10.0f);
    EXPECT_EQ(engine.kit.master[MasterRow::ReverbDecay], source.kit.master[MasterRow::ReverbDecay])
        << "live values come from the kit binary";

    // The missing byte belongs to the last gain. The blocks before it are complete and still load.
    std::vector<uint8_t> shortByOne = source.saveState();
    shortByOne.pop_back();
    DrumEngine cut;
    ASSERT_TRUE(cut.loadState(shortByOne.data(), shortByOne.size()));
    EXPECT_EQ(cut.kit.fxStateIndex(), 2) << "an FXS1 block one byte short is ignored";
    EXPECT_EQ(cut.kit.aggro, 0.8f);
}

TEST(StateChunk, RefusedChunkLeavesTheEngineAsItWas) {
    DrumEngine source;
    fillEngine(source);
    std::vector<uint8_t> bytes = source.saveState();

    DrumEngine engine;
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        // A kit unlike both the source and the default, so a partial overwrite would show in the
        // comparison with the earlier save.
        engine.kit = buildBuiltinKit(9);
    }
    engine.playing = true;
    const std::vector<uint8_t> before = engine.saveState();
    const int counter = engine.changeCounter.load();
    // Covers no bytes at all, less than a tag, a cut inside the kit and a kit one byte short.
    // Exactly K bytes would load.
    for (std::size_t cutAt : {std::size_t{0}, std::size_t{3}, std::size_t{1000}, K - 1}) {
        EXPECT_FALSE(engine.loadState(bytes.data(), cutAt)) << cutAt;
    }
    bytes[1] = 'X';
    EXPECT_FALSE(engine.loadState(bytes.data(), bytes.size()));
    EXPECT_FALSE(engine.loadState(nullptr, 0));
    EXPECT_EQ(engine.saveState(), before);
    EXPECT_TRUE(engine.playing.load());
    EXPECT_EQ(engine.changeCounter.load(), counter);
}

// Whatever a damaged chunk holds, a load either refuses it or leaves every value within its row.
TEST(StateChunk, BitFlippedChunksLoadWithinRangeOrNotAtAll) {
    DrumEngine source;
    fillEngine(source);
    const std::vector<uint8_t> good = source.saveState();
    uint32_t x = 12345;
    DrumEngine engine;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> bytes = good;
        for (int flip = 0; flip < 8; ++flip) {
            // A linear congruential generator with a fixed seed, so every run flips the same bits
            // and a failure can be repeated.
            x = 1664525u * x + 1013904223u;
            // The low three bits pick the bit and the bits from 8 up pick the byte; the modulo
            // keeps the index inside the chunk.
            bytes[(x >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << (x & 7));
        }
        if (!engine.loadState(bytes.data(), bytes.size())) continue;
        const DrumKit& kit = engine.kit;
        // Clamping leaves a value unchanged only if it is inside its row. NaN fails as well, since
        // it does not equal itself.
        for (int i = 0; i < MasterRow::Count; ++i) ASSERT_EQ(masterParams[i].clampPlain(kit.master[i]), kit.master[i]);
        for (const DrumPad& pad : kit.pads) {
            for (int i = 0; i < PadRow::Count; ++i) ASSERT_EQ(padParams[i].clampPlain(pad.values[i]), pad.values[i]);
            for (const DrumLayer& layer : pad.layers) {
                for (int i = 0; i < LayerRow::Count; ++i) {
                    ASSERT_EQ(layerParams[i].clampPlain(layer.values[i]), layer.values[i]);
                }
            }
        }
        for (const FxState& state : kit.fxStates) {
            ASSERT_TRUE(std::isfinite(state.gain) && std::fabs(state.gain) <= 12.0f);
            for (int i = 0; i < kFxMasterCount; ++i) ASSERT_TRUE(std::isfinite(state.master[i]));
        }
        ASSERT_GE(kit.aggro, 0.0f);
        ASSERT_LE(kit.aggro, 1.0f);
    }
}
