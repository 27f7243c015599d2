// Kit and sound files: exact layout, round trips of every built-in kit, FX block checks,
// either form on reading, readers that leave their output alone on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/KitBinary.h"
#include "engine/ParamInfo.h"
#include "library/FileNames.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/SoundFile.h"
#include "tests/library/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t K = 33652;            // kit binary as written
// The size adds up as 13 floats (52 bytes), 64 pads with two send floats each (512 bytes) and one
// gain float at the end (4 bytes).
constexpr std::size_t kRecord = 568;        // one FxState image
constexpr std::size_t kSendsAt = 13 * 4;    // sends inside a record

// Lowest byte first, whatever the byte order of the machine. at() throws past the end, so a short
// image fails the test rather than reading outside it.
uint32_t u32At(const Bytes& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}
// Takes the bits as they are, so the sign of a zero and the pattern of a NaN are not altered by a
// conversion.
float f32At(const Bytes& b, std::size_t at) { return std::bit_cast<float>(u32At(b, at)); }
// Overwrites four bytes in place, lowest first, and never grows the image; an offset outside it
// throws.
void putU32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
void putF32(Bytes& b, std::size_t at, float v) { putU32(b, at, std::bit_cast<uint32_t>(v)); }
// The 8 skips the block's four-byte tag and four-byte state index. Record 1, for example, starts
// at 33652 + 8 + 568 = 34228.
std::size_t recordAt(int state) { return K + 8 + static_cast<std::size_t>(state) * kRecord; }
// Compares raw memory, so even a zero that changed its sign counts as a difference, which
// comparing the floats with == would miss.
bool sameKit(const DrumKit& a, const DrumKit& b) { return std::memcmp(&a, &b, sizeof(DrumKit)) == 0; }
// Offset of the first byte where two images differ, -1 when they are the same.
long differsAt(const Bytes& a, const Bytes& b) {
    if (a == b) return -1;
    // The form with both end iterators stops at the shorter image, so if one is a prefix of the
    // other the result is the shorter length.
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<long>(at.first - a.begin());
}

// A kit whose four FX states differ from what a reader would derive, "Room" selected.
DrumKit kitWithOwnStates() {
    DrumKit kit = buildBuiltinKit(0);
    kit.selectFxState(1, false);
    kit.fxStates[3].gain = 5.5f;
    kit.fxStates[0].master[MasterRow::Glue - 1] = 0.9f;
    return kit;
}

// The FX states a reader derives when it ignores the block.
DrumKit derivedFrom(const Bytes& image) {
    DrumKit kit;
    // Passing K as the length hides the FX block, so the reader has nothing but the kit binary to
    // work from.
    EXPECT_TRUE(readKitBinary(image.data(), K, kit));
    return kit;
}

TEST(KitFile, LayoutOfTheImage) {
    DrumKit kit = kitWithOwnStates();
    // Only the live pad value changes here; the stored send of state 1 keeps its old number, so
    // the two can be told apart in the image.
    kit.pads[3].values[PadRow::Reverb] = 0.77f;   // live edit of the selected state
    const Bytes image = kitFileBytes(kit);
    ASSERT_EQ(image.size(), kKitFileSize);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "TMRL");
    EXPECT_EQ(u32At(image, 4), 1u);
    EXPECT_EQ(u32At(image, 8), 64u);
    EXPECT_EQ(u32At(image, 12), 0u);
    EXPECT_EQ(std::string(image.begin() + 16, image.begin() + 21), "House");
    EXPECT_EQ(std::string(image.begin() + K, image.begin() + K + 4), "FXS1");
    EXPECT_EQ(u32At(image, K + 4), 1u);
    // Pad 3 lies three sends of 8 bytes into the array, and the reverb is the first float of each
    // send.
    EXPECT_EQ(f32At(image, recordAt(1) + kSendsAt + 3 * 8), 0.77f) << "selected record refreshed from live values";
    // The gain is the last float of a record and has no live counterpart to be refreshed from.
    EXPECT_EQ(f32At(image, recordAt(1) + kRecord - 4), kit.fxStates[1].gain) << "its gain stays";
    // The master array leaves out row 0, so a row number is reduced by one to get its index.
    EXPECT_EQ(f32At(image, recordAt(0) + (MasterRow::Glue - 1) * 4), 0.9f) << "other records as stored";
    EXPECT_EQ(f32At(image, recordAt(3) + kRecord - 4), 5.5f);
    // The refresh must happen on a copy: saving a kit may not alter the states held in memory.
    EXPECT_EQ(kit.fxStates[1].sends[3].reverb, buildBuiltinKit(0).fxStates[1].sends[3].reverb) << "kit not changed";

    // The selected state is kept as a float. A fraction such as 3.4 is written as 3, and 9 is held
    // to the last state, so the writer never stores an index that the reader would reject.
    kit.fxState = 3.4f;
    EXPECT_EQ(u32At(kitFileBytes(kit), K + 4), 3u);
    kit.fxState = 9.0f;
    EXPECT_EQ(u32At(kitFileBytes(kit), K + 4), 3u);
}

TEST(KitFile, EveryBuiltinKitRoundTripsByteForByte) {
    TempFolder folder;
    for (int n = 0; n < kBuiltinKitCount; ++n) {
        const DrumKit kit = buildBuiltinKit(n);
        const Bytes image = kitFileBytes(kit);
        // The added letter outside ASCII sends every kit through the UTF-8 path handling as well.
        const std::string path = folder.text(sanitizeFileName(kit.name) + " \xC3\xBC.tumbrello");
        ASSERT_TRUE(writeKitFile(path, kit)) << n;
        EXPECT_EQ(fileBytes(u8path(path)), image) << n;
        DrumKit read;
        ASSERT_TRUE(readKitFile(path, read)) << n;
        // Comparing the images covers each stored value without listing the fields.
        EXPECT_EQ(kitFileBytes(read), image) << kit.name;
        EXPECT_EQ(read.fxStateIndex(), kit.fxStateIndex());
        EXPECT_EQ(read.aggro, 0.5f);

        // The first pad with sound as a sound file.
        int pad = 0;
        while (kit.pads[pad].layerCount() == 0) ++pad;
        const std::string soundPath = folder.text(sanitizeFileName(kit.pads[pad].name) + ".tumbpad");
        ASSERT_TRUE(writeSoundFile(soundPath, kit.pads[pad]));
        DrumPad sound;
        ASSERT_TRUE(readSoundFile(soundPath, sound)) << kit.name;
        // A pad has no image of its own, so both the original and the pad read back are wrapped as
        // a sound kit before they are compared.
        const Bytes soundImage = kitFileBytes(makeSoundKit(kit.pads[pad]));
        EXPECT_EQ(fileBytes(u8path(soundPath)), soundImage);
        EXPECT_EQ(kitFileBytes(makeSoundKit(sound)), soundImage) << kit.name << " pad " << pad;
    }
}

TEST(KitFile, DamagedFxBlocksFallBackOrAreMended) {
    const DrumKit kit = kitWithOwnStates();
    const Bytes good = kitFileBytes(kit);
    const DrumKit derived = derivedFrom(good);
    // The kit itself has state 1 selected, so an index of 2 after reading tells a derived set from
    // a stored one. Without this difference the cases below could not tell falling back from
    // keeping the block.
    ASSERT_EQ(derived.fxStateIndex(), 2);

    // The flag tells which of two outcomes is expected: the whole block dropped and all states
    // derived, or the block kept with the bad value mended.
    struct Damage {
        const char* what;
        void (*apply)(Bytes&);
        bool blockKept;
    };
    // An index outside 0 to 3, a missing byte, a wrong tag or a master value that is not finite
    // costs the whole block. A bad send or gain is replaced alone, and extra bytes at the end do
    // no harm.
    const Damage cases[] = {
        {"index 4", [](Bytes& b) { putU32(b, K + 4, 4); }, false},
        {"index -1", [](Bytes& b) { putU32(b, K + 4, 0xffffffffu); }, false},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, false},
        {"no block", [](Bytes& b) { b.resize(K); }, false},
        {"wrong tag", [](Bytes& b) { b[K + 3] = '2'; }, false},
        {"infinite Room reverb size", [](Bytes& b) { putF32(b, recordAt(1), std::numeric_limits<float>::infinity()); }, false},
        {"NaN master in Big", [](Bytes& b) { putF32(b, recordAt(3) + 12 * 4, std::nanf("")); }, false},
        {"NaN Room send", [](Bytes& b) { putF32(b, recordAt(1) + kSendsAt, std::nanf("")); }, true},
        {"gain 20 dB", [](Bytes& b) { putF32(b, recordAt(3) + kRecord - 4, 20.0f); }, true},
        {"trailing bytes", [](Bytes& b) { b.insert(b.end(), 100, 0xee); }, true},
    };
    for (const Damage& c : cases) {
        Bytes image = good;
        c.apply(image);
        DrumKit read;
        // Damage to the block never makes the kit unreadable, because the kit binary before it is
        // intact.
        ASSERT_TRUE(parseKitFile(read, image.data(), image.size())) << c.what;
        if (!c.blockKept) {
            // All four states are compared at once, so no part of a rejected block may leak into
            // the result.
            EXPECT_EQ(std::memcmp(read.fxStates, derived.fxStates, sizeof(read.fxStates)), 0) << c.what;
            EXPECT_EQ(read.fxStateIndex(), 2) << c.what;
            continue;
        }
        EXPECT_EQ(read.fxStateIndex(), 1) << c.what;
        // A gain of 20 is brought down to 12; in the other kept cases the mark of 5.5 must
        // survive.
        EXPECT_EQ(read.fxStates[3].gain, std::string(c.what) == "gain 20 dB" ? 12.0f : 5.5f) << c.what;
        // A send that is not a number becomes zero.
        EXPECT_EQ(read.fxStates[1].sends[0].reverb, std::string(c.what) == "NaN Room send" ? 0.0f : kit.fxStates[1].sends[0].reverb);
        // The live master values are not taken from the selected record, even when the block is
        // kept.
        EXPECT_EQ(std::memcmp(read.master, kit.master, sizeof(kit.master)), 0) << "live values come from the binary";
    }
}

// Reading normalises once: what a read kit writes reads back to the same image. Negative zero
// is a value within the send rows and keeps its sign on every path, through the block or derived.
TEST(KitFile, NegativeZeroSendsKeepTheImageStable) {
    DrumKit liveZeros;   // derived states copy the live sends of pad 63 (empty) and pad 0
    liveZeros.pads[63].values[PadRow::Reverb] = -0.0f;
    liveZeros.pads[0].values[PadRow::Delay] = -0.0f;
    DrumKit storedZeros = kitWithOwnStates();
    storedZeros.fxStates[3].sends[63].reverb = -0.0f;
    storedZeros.fxStates[0].sends[7].delay = -0.0f;
    storedZeros.fxStates[3].gain = -0.0f;

    struct Case {
        const char* what;
        Bytes image;
    };
    Bytes damagedBlock = kitFileBytes(liveZeros);
    // This index is out of range, so the reader drops the block and derives the states from the
    // live sends, negative zeros included.
    putU32(damagedBlock, K + 4, 0x80000000u);
    const Case cases[] = {
        {"live zeros, block kept", kitFileBytes(liveZeros)},
        {"live zeros, block damaged", damagedBlock},
        {"stored zeros", kitFileBytes(storedZeros)},
    };
    for (const Case& c : cases) {
        DrumKit first;
        ASSERT_TRUE(parseKitFile(first, c.image.data(), c.image.size())) << c.what;
        // The reference is what the first read writes, not the input image, because that first
        // read is allowed to normalise the input.
        const Bytes saved = kitFileBytes(first);
        DrumKit second;
        ASSERT_TRUE(parseKitFile(second, saved.data(), saved.size())) << c.what;
        EXPECT_EQ(differsAt(kitFileBytes(second), saved), -1) << c.what;
    }
    DrumKit read;
    ASSERT_TRUE(parseKitFile(read, cases[2].image.data(), cases[2].image.size()));
    // The last case asks for more: a block with valid values must come back unchanged on the very
    // first read.
    EXPECT_EQ(differsAt(kitFileBytes(read), cases[2].image), -1) << "a stored image reads back as it was";
    // The sign bit is tested because -0.0f == 0.0f is true.
    EXPECT_TRUE(std::signbit(read.fxStates[3].sends[63].reverb));
}

TEST(KitFile, EitherFormReadsAndForeignFilesFailUntouched) {
    TempFolder folder;
    const DrumKit kit = kitWithOwnStates();
    const std::string textPath = folder.text("text.tumbrello");
    // The line end after the text stands for what an editor may add; it must not spoil the
    // reading.
    writeText(u8path(textPath), writeKitText(kit) + "\r\n");
    DrumKit read;
    ASSERT_TRUE(readKitFile(textPath, read));
    EXPECT_EQ(kitFileBytes(read), kitFileBytes(kit));

    // A kit unlike the one in the files, so any partial write into the output would be seen.
    const DrumKit before = buildBuiltinKit(5);
    const Bytes image = kitFileBytes(kit);
    struct Foreign {
        const char* file;
        Bytes bytes;
    };
    // The cut binary lacks just its last byte. The same image cut at exactly K still reads as a
    // kit without FX block, so this is the nearest size that must fail.
    const Foreign cases[] = {
        {"prefix only", Bytes(kKitTextPrefix, kKitTextPrefix + 10)},
        {"prefix and nothing decodable", Bytes{'T', 'U', 'M', 'B', 'R', 'E', 'L', 'L', 'O', ':', '!'}},
        {"empty", Bytes{}},
        {"cut kit binary", Bytes(image.begin(), image.begin() + K - 1)},
        {"wave file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    for (const Foreign& c : cases) {
        const std::string path = folder.text(std::string(c.file) + ".tumbrello");
        writeBytes(u8path(path), c.bytes);
        DrumKit out = before;
        EXPECT_FALSE(readKitFile(path, out)) << c.file;
        EXPECT_TRUE(sameKit(out, before)) << c.file;
        DrumPad pad = before.pads[0];
        EXPECT_FALSE(readSoundFile(path, pad)) << c.file;
    }
    DrumKit out = before;
    EXPECT_FALSE(readKitFile(folder.text("missing.tumbrello"), out));
    // 0xC3 announces a two-byte character, but a bracket is no valid second byte.
    EXPECT_FALSE(readKitFile(pathText(folder.root) + "/\xC3(.tumbrello", out)) << "malformed UTF-8 path";
    EXPECT_FALSE(readKitFile(pathText(folder.root), out)) << "a folder";
    // One check covers the three failed reads above, since all of them were given the same output.
    EXPECT_TRUE(sameKit(out, before));
}

TEST(KitFile, FilesFarLargerThanAnyKitAreRefused) {
    TempFolder folder;
    const auto path = folder.at("huge.tumbrello");
    writeBytes(path, kitFileBytes(DrumKit()));
    // Growing the file keeps the valid kit at its start, so its size is the only reason for the
    // refusal. Shrinking it by one byte then gives the largest size accepted.
    std::filesystem::resize_file(path, kMaxKitFileBytes + 1);
    DrumKit out;
    EXPECT_FALSE(readKitFile(pathText(path), out));
    std::filesystem::resize_file(path, kMaxKitFileBytes);
    EXPECT_TRUE(readKitFile(pathText(path), out)) << "trailing bytes within the cap are ignored";
}

TEST(KitFile, SaveOverReplacesAndFailedSaveKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.text("Kits/Cat \xE2\x82\xAC/My kit.tumbrello");
    ASSERT_TRUE(writeKitFile(path, buildBuiltinKit(1))) << "creates the missing folders";
    ASSERT_TRUE(writeKitFile(path, buildBuiltinKit(2)));
    DrumKit read;
    ASSERT_TRUE(readKitFile(path, read));
    // This is the name of kit 2, so the second save really replaced the first.
    EXPECT_STREQ(read.name, "Trance");
    // Exactly one entry in the folder means that saving leaves no helper file beside the kit.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(u8path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    // A file where the folder should be: nothing can be created below it.
    writeText(folder.at("blocked"), "x");
    EXPECT_FALSE(writeKitFile(folder.text("blocked/kit.tumbrello"), read));
    EXPECT_FALSE(writeKitFile(pathText(folder.root) + "/bad\xFF.tumbrello", read));
    EXPECT_FALSE(writeSoundFile(pathText(folder.root) + "/bad\xFF.tumbpad", read.pads[0]));
}

TEST(SoundFile, OnePadKitAndItsChecks) {
    DrumKit source = buildBuiltinKit(0);
    DrumPad pad = source.pads[2];
    // Differs from the 60 expected below, which shows that a sound kit resets the note instead of
    // taking over the pad's.
    pad.values[PadRow::Note] = 40.0f;
    const DrumKit sound = makeSoundKit(pad);
    EXPECT_STREQ(sound.name, pad.name);
    EXPECT_EQ(sound.category, 2);
    EXPECT_EQ(sound.pads[0].values[PadRow::Note], 60.0f);
    EXPECT_EQ(std::memcmp(sound.pads[0].layers, pad.layers, sizeof(pad.layers)), 0);
    for (int p = 1; p < kPadCount; ++p) EXPECT_TRUE(sound.pads[p].isEmpty());

    DrumPad unnamed = pad;
    // A sound without a name still has to give its kit one.
    std::memset(unnamed.name, 0, sizeof(unnamed.name));
    EXPECT_STREQ(makeSoundKit(unnamed).name, "Sound");
    // With the whole field filled, the copy must stop at the field's size; the kit name then holds
    // all 24 letters and is still terminated.
    std::memset(unnamed.name, 'n', sizeof(unnamed.name));   // no terminator
    EXPECT_EQ(std::string(makeSoundKit(unnamed).name), std::string(24, 'n'));

    TempFolder folder;
    DrumPad silent = pad;
    // The layers keep their content and are only switched off. Writing such a pad succeeds, while
    // reading it back as a sound is refused.
    for (DrumLayer& layer : silent.layers) layer.values[LayerRow::On] = 0.0f;
    const std::string path = folder.text("silent.tumbpad");
    ASSERT_TRUE(writeSoundFile(path, silent));
    DrumPad out = source.pads[0];
    EXPECT_FALSE(readSoundFile(path, out)) << "a sound needs a layer switched on";
    // The refused read must leave the pad exactly as it was before the call.
    EXPECT_EQ(std::memcmp(&out, &source.pads[0], sizeof(DrumPad)), 0);

    // A kit file is read as a sound by its pad 0.
    const std::string kitPath = folder.text("kit.tumbrello");
    ASSERT_TRUE(writeKitFile(kitPath, source));
    ASSERT_TRUE(readSoundFile(kitPath, out));
    EXPECT_STREQ(out.name, source.pads[0].name);
}

}  // namespace
