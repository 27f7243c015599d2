// The kit binary: exact layout, byte-identical round trips, and a reader that trusts nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/KitBinary.h"
#include "engine/ParamInfo.h"
#include "tests/engine/KitBytes.h"

namespace {

// The pads start after a 48-byte header (tag, version, pad count and category at 4 bytes each,
// then a 32-byte name) and the master array of 4 + 16 * 4 = 68 bytes.
constexpr std::size_t kPadsAt = 116;
std::size_t padAt(int p) { return kPadsAt + kKitBinaryPadSize * p; }
// Before its layers a pad holds a 24-byte name, a count with 23 floats (96 bytes) and the layer
// count (4), 124 in all. Each layer is a count with 24 floats, 100 bytes.
std::size_t layerAt(int p, int j) { return padAt(p) + 124 + 100 * j; }

void setName(char* name, std::size_t size, char fill) {
    std::memset(name, fill, size - 1);
    name[size - 1] = '\0';
}

// Every value at the bottom or the top of its row, alternating, and full-length names.
DrumKit extremesKit() {
    DrumKit kit;
    setName(kit.name, sizeof(kit.name), 'K');
    kit.category = 1;
    for (int i = 0; i < MasterRow::Count; ++i) kit.master[i] = i % 2 ? masterParams[i].max : masterParams[i].min;
    for (int p = 0; p < kPadCount; ++p) {
        DrumPad& pad = kit.pads[p];
        setName(pad.name, sizeof(pad.name), static_cast<char>('A' + p % 26));
        // Adding p flips the pattern from pad to pad: value 0 is at its minimum in pad 0 and at
        // its maximum in pad 1. Every row is thus seen at both ends, and a record read from the
        // wrong pad shows up.
        for (int i = 0; i < PadRow::Count; ++i) pad.values[i] = (i + p) % 2 ? padParams[i].max : padParams[i].min;
        for (int j = 0; j < kLayersPerPad; ++j) {
            for (int i = 0; i < LayerRow::Count; ++i) {
                pad.layers[j].values[i] = (i + j + p) % 2 ? layerParams[i].max : layerParams[i].min;
            }
        }
    }
    return kit;
}

// A hand-built binary: header, master array, then whatever the case appends.
struct BinaryBuilder {
    std::vector<uint8_t> bytes;
    // The writer appends to `bytes`, so `bytes` must be declared first: members are constructed in
    // declaration order.
    ByteWriter out{bytes};
    // The constructor already writes a default master array behind the 48-byte header. A test that
    // needs other master values cuts `bytes` back to 48 and appends its own array.
    BinaryBuilder(uint32_t pads, uint32_t category = 0, const char* name = "Built") {
        out.tag("TMRL");
        out.u32(1);
        out.u32(pads);
        out.u32(category);
        char field[32] = {};
        // A name that fills the field is copied without a terminator; shorter names are padded
        // with the zeros already there.
        std::memcpy(field, name, strnlen(name, sizeof(field)));
        out.raw(field, sizeof(field));
        masterArray({});
    }
    void masterArray(std::vector<float> values) {
        if (values.empty()) values.assign(masterDefaults, masterDefaults + MasterRow::Count);
        array(values);
    }
    void array(const std::vector<float>& values) {
        // The count comes from the vector, not from the row tables, so a case can build records
        // shorter or longer than the current ones.
        out.u32(static_cast<uint32_t>(values.size()));
        for (float v : values) out.f32(v);
    }
    void pad(const char* name, const std::vector<float>& values, const std::vector<std::vector<float>>& layers) {
        char field[24] = {};
        std::memcpy(field, name, strnlen(name, sizeof(field)));
        out.raw(field, sizeof(field));
        array(values);
        out.u32(static_cast<uint32_t>(layers.size()));
        for (const auto& layer : layers) array(layer);
    }
};

bool readAll(const std::vector<uint8_t>& bytes, DrumKit& out, std::size_t* consumed = nullptr) {
    return readKitBinary(bytes.data(), bytes.size(), out, consumed);
}

}  // namespace

TEST(KitBinary, LayoutOfTheWrittenBytes) {
    DrumKit kit = extremesKit();
    kit.category = 1;
    kit.master[MasterRow::Volume] = -7.5f;
    kit.pads[0].values[PadRow::Level] = 3.25f;
    kit.pads[63].layers[3].values[LayerRow::On] = 0.0f;
    kit.pads[63].layers[3].values[LayerRow::Pan] = -0.5f;
    const std::vector<uint8_t> b = writeKitBinary(kit);

    // 116 bytes before the pads plus 64 pads of 524 bytes (124 + 4 * 100).
    ASSERT_EQ(b.size(), 33652u);
    EXPECT_EQ(tagAt(b, 0), "TMRL");
    EXPECT_EQ(u32At(b, 4), 1u);
    EXPECT_EQ(u32At(b, 8), 64u);
    EXPECT_EQ(u32At(b, 12), 1u);
    EXPECT_EQ(std::memcmp(b.data() + 16, kit.name, 32), 0);
    EXPECT_EQ(u32At(b, 48), 16u);
    EXPECT_EQ(f32At(b, 52), -7.5f);
    EXPECT_EQ(f32At(b, 52 + 4 * 15), kit.master[15]);
    for (int p : {0, 1, 37, 63}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(std::memcmp(b.data() + padAt(p), kit.pads[p].name, 24), 0);
        EXPECT_EQ(u32At(b, padAt(p) + 24), 23u);
        // 28 skips the pad's 24-byte name and the 4-byte count of its value array.
        EXPECT_EQ(f32At(b, padAt(p) + 28 + 4 * PadRow::Note), kit.pads[p].values[PadRow::Note]);
        EXPECT_EQ(u32At(b, padAt(p) + 120), 4u);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(u32At(b, layerAt(p, j)), 24u);
            EXPECT_EQ(f32At(b, layerAt(p, j) + 4 + 4 * LayerRow::Tune), kit.pads[p].layers[j].values[LayerRow::Tune]);
        }
    }
    EXPECT_EQ(f32At(b, padAt(0) + 28), 3.25f);
    EXPECT_EQ(f32At(b, layerAt(63, 3) + 4 + 4 * LayerRow::Pan), -0.5f);
    EXPECT_EQ(f32At(b, layerAt(63, 3) + 4 + 4 * LayerRow::On), 0.0f);
    // The last layer of the last pad ends exactly at the end of the data, so nothing follows the
    // pads.
    EXPECT_EQ(layerAt(63, 3) + 100, b.size());
}

TEST(KitBinary, DefaultKitStartsWithMagicVersionPadsAndOwnCategory) {
    const std::vector<uint8_t> b = writeKitBinary(DrumKit());
    ASSERT_EQ(b.size(), kKitBinarySize);
    EXPECT_EQ(tagAt(b, 0), "TMRL");
    EXPECT_EQ(u32At(b, 4), 1u);
    EXPECT_EQ(u32At(b, 8), 64u);
    EXPECT_EQ(u32At(b, 12), 2u);
}

TEST(KitBinary, EveryBuiltinKitAndAnExtremesKitRoundTripByteIdentically) {
    std::vector<DrumKit> kits;
    for (int row = 0; row < kBuiltinKitCount; ++row) kits.push_back(buildBuiltinKit(row));
    kits.push_back(extremesKit());
    for (const DrumKit& kit : kits) {
        SCOPED_TRACE(kit.name);
        const std::vector<uint8_t> written = writeKitBinary(kit);
        DrumKit read;
        std::size_t consumed = 0;
        ASSERT_TRUE(readAll(written, read, &consumed));
        EXPECT_EQ(consumed, written.size());
        EXPECT_EQ(writeKitBinary(read), written);
        // Equal bytes after a second write would not reveal a value that reader and writer both
        // mishandle, so the kits are compared in memory too. The FX states are left out because
        // the binary does not store them.
        EXPECT_EQ(std::memcmp(read.pads, kit.pads, sizeof(kit.pads)), 0);
        EXPECT_EQ(std::memcmp(read.master, kit.master, sizeof(kit.master)), 0);
    }
}

TEST(KitBinary, ReadDerivesFxStatesAndSelectsMix) {
    DrumKit kit = buildBuiltinKit(0);   // "Dry" selected, designed Room and Big
    DrumKit read;
    ASSERT_TRUE(readAll(writeKitBinary(kit), read));
    // Resetting the states of a copy and finding no difference shows that the reader had already
    // derived them from the values it read, in place of the designed states the source kit had.
    DrumKit derived = read;
    derived.resetFxStates();
    EXPECT_EQ(read.fxStateIndex(), 2);
    EXPECT_EQ(std::memcmp(read.fxStates, derived.fxStates, sizeof(read.fxStates)), 0);
    FxState live{};
    read.captureFxState(live);
    EXPECT_EQ(std::memcmp(read.fxStates[2].master, live.master, sizeof(live.master)), 0);
    EXPECT_EQ(read.aggro, 0.5f);
}

TEST(KitBinary, ZeroPadsGiveTheDefaultPadsWithTheStoredHeader) {
    std::vector<float> master(masterDefaults, masterDefaults + MasterRow::Count);
    master[MasterRow::Volume] = -3.0f;
    BinaryBuilder b(0, 1, "Header Only");
    // Cutting to 48 bytes drops the default master array, so the one with the changed volume takes
    // its place.
    b.bytes.resize(48);
    b.masterArray(master);
    DrumKit read;
    std::size_t consumed = 0;
    ASSERT_TRUE(readAll(b.bytes, read, &consumed));
    EXPECT_EQ(consumed, b.bytes.size());
    EXPECT_STREQ(read.name, "Header Only");
    EXPECT_EQ(read.category, 1);
    EXPECT_EQ(read.master[MasterRow::Volume], -3.0f);
    const DrumKit empty;
    EXPECT_EQ(std::memcmp(read.pads, empty.pads, sizeof(empty.pads)), 0);
}

// Short and long records, out-of-range and non-finite values, the short-pad note.
TEST(KitBinary, RecordsOfOtherLengthsAndBadValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> master(masterDefaults, masterDefaults + MasterRow::Count);
    master[MasterRow::Volume] = -100.0f;
    master[MasterRow::Glue] = inf;

    BinaryBuilder b(3, 7, "Odd");
    b.bytes.resize(48);
    b.masterArray(master);
    std::vector<float> layer30(30, 0.25f);
    layer30[LayerRow::Model] = 3.0f;
    std::vector<float> layerNanOn(layerDefaults, layerDefaults + LayerRow::Count);
    layerNanOn[LayerRow::On] = nan;
    layerNanOn[LayerRow::Tune] = 100000.0f;
    // Only rows 0 to 9 are stored. The rows after them keep their defaults, except that the note
    // falls back to the pad's own number, 60 for pad 0.
    std::vector<float> tenValues(10, 0.5f);
    tenValues[PadRow::Level] = -6.0f;
    b.pad("Short", tenValues, {layer30});   // ten pad values: Note is not stored
    std::vector<float> padValues(padDefaults, padDefaults + PadRow::Count);
    padValues[PadRow::Note] = 200.0f;
    b.pad("Loud", padValues, {layerNanOn, layerNanOn, layerNanOn, layerNanOn, layerNanOn});
    char longName[25];
    std::memset(longName, 'N', 24);
    // The terminator serves only strnlen here; the 24-byte field is filled with letters, and the
    // reader must give up the last one to end the string.
    longName[24] = '\0';
    b.pad(longName, padValues, {});

    DrumKit read;
    ASSERT_TRUE(readAll(b.bytes, read));
    EXPECT_EQ(read.category, 2) << "unknown category reads as own kit";
    EXPECT_EQ(read.master[MasterRow::Volume], -60.0f);
    EXPECT_EQ(read.master[MasterRow::Glue], masterDefaults[MasterRow::Glue]) << "non-finite keeps default";

    const DrumPad& shortPad = read.pads[0];
    EXPECT_EQ(shortPad.values[PadRow::Level], -6.0f);
    EXPECT_EQ(shortPad.values[PadRow::Cutoff], 20.0f) << "0.5 Hz clamps to the row";
    EXPECT_EQ(shortPad.values[PadRow::MidFreq], padDefaults[PadRow::MidFreq]);
    EXPECT_EQ(shortPad.values[PadRow::Note], 60.0f) << "a short pad record keeps pad 0 on note 60";
    EXPECT_EQ(shortPad.layers[0].values[LayerRow::Model], 3.0f);
    EXPECT_EQ(shortPad.layers[0].values[LayerRow::On], 0.25f) << "the first 24 of 30 values";
    EXPECT_FALSE(shortPad.layers[1].isOn()) << "a layer not stored is off";

    const DrumPad& loud = read.pads[1];
    EXPECT_EQ(loud.values[PadRow::Note], 127.0f);
    for (const DrumLayer& layer : loud.layers) {
        // This differs from a layer that is missing: a stored layer starts out on, and a NaN
        // leaves that as it is, while an absent layer is turned off.
        EXPECT_EQ(layer.values[LayerRow::On], 1.0f) << "a NaN On keeps the buffer's On";
        EXPECT_EQ(layer.values[LayerRow::Tune], 8000.0f);
    }
    EXPECT_EQ(std::string(read.pads[2].name), std::string(23, 'N'));
    EXPECT_EQ(read.pads[3].values[PadRow::Note], 63.0f) << "pads beyond the count stay default";
    EXPECT_TRUE(read.pads[3].isEmpty());
}

TEST(KitBinary, NameOfThirtyTwoBytesKeepsThirtyOne) {
    std::vector<uint8_t> b = writeKitBinary(DrumKit());
    std::memset(b.data() + 16, 'Z', 32);
    DrumKit read;
    ASSERT_TRUE(readAll(b, read));
    EXPECT_EQ(std::string(read.name), std::string(31, 'Z'));
}

TEST(KitBinary, ExtraPadsAndLayersAreReadAndDropped) {
    BinaryBuilder b(65);
    std::vector<float> values(padDefaults, padDefaults + PadRow::Count);
    std::vector<float> layer(layerDefaults, layerDefaults + LayerRow::Count);
    for (int p = 0; p < 65; ++p) {
        // The remainder takes the sign of -p, so levels run from 0 down to -59 and start over: pad
        // 63 gets -3 and the dropped pad 64 would get -4. The check on pad 63 thus also shows that
        // the extra pad did not overwrite it.
        values[PadRow::Level] = static_cast<float>(-p % 60);
        b.pad(p == 64 ? "Dropped" : "Pad", values, {layer, layer, layer, layer, layer, layer});
    }
    // The reader must step over the dropped pad and layers to find the true end, then report that
    // end without counting this byte.
    b.bytes.push_back(0xAB);   // the caller's bytes after the kit
    DrumKit read;
    std::size_t consumed = 0;
    ASSERT_TRUE(readAll(b.bytes, read, &consumed));
    EXPECT_EQ(consumed, b.bytes.size() - 1);
    EXPECT_EQ(read.pads[63].values[PadRow::Level], -3.0f);
    EXPECT_EQ(read.pads[63].values[PadRow::Note], 0.0f) << "stored note 0 is kept";
    EXPECT_EQ(read.pads[63].layerCount(), 4);
}

TEST(KitBinary, RefusedBinariesLeaveTheKitUntouched) {
    const std::vector<uint8_t> good = writeKitBinary(buildBuiltinKit(3));
    struct Case {
        const char* what;
        std::size_t at;
        uint32_t value;
    };
    // Each case overwrites one 32-bit field of a valid binary, at byte offset `at`. In the last
    // one the final layer claims 25 values although the data ends after 24.
    const Case cases[] = {
        {"magic", 0, 0x4c524d55},
        {"1,025 pads", 8, 1025},
        {"65 layers", padAt(5) + 120, 65},
        {"4,097 master values", 48, 4097},
        {"4,097 pad values", padAt(9) + 24, 4097},
        {"layer array past the end", layerAt(63, 3), 25},
    };
    // The target holds a different kit from the one in the binary, so even a partly applied read
    // would change its bytes.
    const DrumKit before = buildBuiltinKit(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        putU32(bad, c.at, c.value);
        DrumKit out = before;
        // A marker value: a refused read must not report a length either.
        std::size_t consumed = 12345;
        EXPECT_FALSE(readAll(bad, out, &consumed));
        EXPECT_TRUE(sameBytes(out, before));
        EXPECT_EQ(consumed, 12345u);
    }
    DrumKit out = before;
    EXPECT_FALSE(readKitBinary(nullptr, 0, out));
    EXPECT_TRUE(sameBytes(out, before));
}

TEST(KitBinary, EveryTruncationFails) {
    const std::vector<uint8_t> good = writeKitBinary(buildBuiltinKit(0));
    const DrumKit before = buildBuiltinKit(5);
    DrumKit out = before;
    // Every length is tried within about 600 bytes of either end. In between, the step of 97 is
    // one more than a multiple of 4, so the cuts fall at all positions within a float without
    // trying all 33,652 lengths.
    for (std::size_t n = 0; n < good.size(); n += (n < 600 || n > good.size() - 600) ? 1 : 97) {
        if (readKitBinary(good.data(), n, out)) FAIL() << "a binary cut to " << n << " bytes was read";
    }
    // The same target went through every cut, so this one comparison covers them all.
    EXPECT_TRUE(sameBytes(out, before));
}

TEST(KitBinary, FloatArrayCountsAndCapacity) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.u32(3);
    w.f32(1.0f);
    w.f32(std::numeric_limits<float>::infinity());
    w.f32(3.0f);
    float dest[5] = {9, 9, 9, 9, 9};
    ByteReader in(bytes.data(), bytes.size());
    // Three values are stored but only two fit. All 16 bytes must still be consumed, or whatever
    // follows the array would be read from the wrong place.
    ASSERT_TRUE(readFloatArray(in, dest, 2));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(dest[0], 1.0f);
    EXPECT_EQ(dest[1], 9.0f) << "infinity keeps the slot";
    EXPECT_EQ(dest[2], 9.0f) << "beyond the capacity: dropped";

    // The count promises 12 bytes and only 11 are left. The first two floats are complete, yet
    // none may be stored, and the reader goes back to before the count.
    ByteReader cut(bytes.data(), bytes.size() - 1);
    float untouched[3] = {7, 7, 7};
    EXPECT_FALSE(readFloatArray(cut, untouched, 3));
    EXPECT_EQ(cut.offset(), 0u) << "a failed array moves nothing";
    EXPECT_EQ(untouched[0], 7.0f);
}
