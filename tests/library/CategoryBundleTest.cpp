// Category bundles: layout, round trip of all built-in kits, the reader's limits mirrored by the
// writer, damaged records and names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "library/BundleImage.h"
#include "library/CategoryBundle.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/LibraryScan.h"
#include "tests/library/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Assembles four bytes, lowest first, so 06 00 00 00 reads as 6. The top byte is widened to
// uint32_t before its shift because a value of 0x80 or more, promoted to int, would run into the
// sign bit. at() throws on an offset past the end, so a short image fails the test instead of
// reading foreign memory.
uint32_t u32At(const Bytes& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

// A bundle image built by hand from records, for the reader's checks.
Bytes bundleOf(const std::string& name, const std::vector<Bytes>& records, uint32_t count) {
    Bytes b(kBundleMagic, kBundleMagic + 8);
    appendU32(b, static_cast<uint32_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    appendU32(b, count);
    for (const Bytes& r : records) {
        appendU32(b, static_cast<uint32_t>(r.size()));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

class CategoryBundleTest : public ::testing::Test {
protected:
    // Returns the paths in kit number order, which need not be the order a folder scan gives.
    std::vector<std::string> writeKits(const std::string& category, int count) {
        std::vector<std::string> paths;
        for (int n = 0; n < count; ++n) {
            const DrumKit kit = buildBuiltinKit(n);
            paths.push_back(folder.text("Kits/" + category + "/" + kit.name + ".tumbrello"));
            EXPECT_TRUE(writeKitFile(paths.back(), kit));
        }
        return paths;
    }
    bool read(const std::string& path) { return readCategoryBundle(path, name, kits); }
    // Fills the same two members as read(), and nothing clears them between calls, so results
    // carry over within one test.
    bool parse(const Bytes& b) { return parseCategoryBundle(b.data(), b.size(), name, kits); }

    TempFolder folder;
    // A starting value that no bundle here carries, so a refused read that still wrote the name
    // would show.
    std::string name = "untouched";
    std::vector<DrumKit> kits;
};

TEST_F(CategoryBundleTest, AllBuiltinKitsRoundTripInOrder) {
    writeKits("Cat \xC3\xA9", kBuiltinKitCount);
    std::vector<std::string> paths;
    // The scan, not writeKits, supplies the list, so the order checked below is the one a library
    // listing hands to the writer.
    for (const LibraryEntry& e : scanLibrary(folder.text("Kits"), ".tumbrello")) paths.push_back(e.path);
    ASSERT_EQ(paths.size(), static_cast<std::size_t>(kBuiltinKitCount));
    const std::string bundle = folder.text("Shared/Cat \xC3\xA9.tumbrello");
    ASSERT_TRUE(writeCategoryBundle(bundle, "Cat \xC3\xA9", paths));

    const Bytes file = fileBytes(u8path(bundle));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'T', 'M', 'P', 'A', 'C', 'K', '1', '\n'}));
    // The name is five characters but six bytes, since the accented letter takes two in UTF-8; the
    // stored length counts bytes. That puts the count at 8 + 4 + 6 = 18 and the first record's
    // length at 22.
    EXPECT_EQ(u32At(file, 8), 6u);
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 18), "Cat \xC3\xA9");
    EXPECT_EQ(u32At(file, 18), static_cast<uint32_t>(kBuiltinKitCount));
    EXPECT_EQ(u32At(file, 22), kKitFileSize);
    EXPECT_EQ(file.size(), 8 + 4 + 6 + 4 + kBuiltinKitCount * (4 + kKitFileSize));

    ASSERT_TRUE(read(bundle));
    EXPECT_EQ(name, "Cat \xC3\xA9");
    ASSERT_EQ(kits.size(), paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
        DrumKit original;
        ASSERT_TRUE(readKitFile(paths[k], original));
        // Compared as file images against the kit read from its own file, in the order of the
        // paths given.
        EXPECT_EQ(kitFileBytes(kits[k]), kitFileBytes(original)) << paths[k];
    }
}

TEST_F(CategoryBundleTest, TextKitFilesBecomeBinaryRecordsAndUnreadableOnesAreSkipped) {
    const DrumKit kit = buildBuiltinKit(4);
    writeText(folder.at("Kits/C/text.tumbrello"), writeKitText(kit));
    writeText(folder.at("Kits/C/broken.tumbrello"), "not a kit");
    const std::string bundle = folder.text("Shared/C.tumbrello");
    // Only the middle path can be read. The broken one before it and the missing one after it must
    // neither stop the writer nor be counted.
    ASSERT_TRUE(writeCategoryBundle(bundle, "C", {folder.text("Kits/C/broken.tumbrello"), folder.text("Kits/C/text.tumbrello"),
                                                  folder.text("Kits/C/missing.tumbrello")}));
    const Bytes file = fileBytes(u8path(bundle));
    EXPECT_EQ(u32At(file, 13), 1u);
    // Taking everything from offset 21 to the end also proves that nothing follows the single
    // record.
    EXPECT_EQ(Bytes(file.begin() + 21, file.end()), kitFileBytes(kit));
}

TEST_F(CategoryBundleTest, WriterRefusesWhatTheReaderWouldAndMakesNothing) {
    const std::vector<std::string> paths = writeKits("C", 2);
    const std::string bundle = folder.text("Shared/C.tumbrello");
    // With its only path unreadable the bundle would hold no kit, which is refused just like the
    // empty list below.
    EXPECT_FALSE(writeCategoryBundle(bundle, "C", {folder.text("Kits/C/missing.tumbrello")}));
    EXPECT_FALSE(writeCategoryBundle(bundle, "C", {}));
    // One byte over the longest name; the 200-byte name further down is the accepted side of the
    // same limit.
    EXPECT_FALSE(writeCategoryBundle(bundle, std::string(201, 'n'), paths));
    std::vector<std::string> tooMany(kMaxBundleKits + 1, paths[0]);
    EXPECT_FALSE(writeCategoryBundle(bundle, "C", tooMany));
    // Has to come before the successful write below, which creates this folder.
    EXPECT_FALSE(std::filesystem::exists(folder.at("Shared"))) << "no file and no folder";

    ASSERT_TRUE(writeCategoryBundle(bundle, std::string(200, 'n'), paths));
    ASSERT_TRUE(read(bundle));
    EXPECT_EQ(kits.size(), 2u);
}

// 2,000 records are read; the smallest kit binary (no pads) keeps the test light.
TEST_F(CategoryBundleTest, ReaderTakesTwoThousandKits) {
    Bytes tiny = kitFileBytes(buildBuiltinKit(0));
    tiny.resize(116);
    // The pad count is a four-byte number at offset 8 holding 64, so clearing its lowest byte
    // makes it zero.
    tiny[8] = 0;
    ASSERT_TRUE(parse(bundleOf("C", std::vector<Bytes>(kMaxBundleKits, tiny), kMaxBundleKits)));
    EXPECT_EQ(kits.size(), kMaxBundleKits);
    EXPECT_STREQ(kits.back().name, "House");
}

TEST_F(CategoryBundleTest, ReaderLimitsAndDamagedRecords) {
    const Bytes a = kitFileBytes(buildBuiltinKit(0));
    const Bytes b = kitFileBytes(buildBuiltinKit(1));
    Bytes cut = bundleOf("C", {a, b}, 2);
    // The last record now ends one byte before its declared length. The first is whole, yet the
    // loop below expects no kits, so a reader may not hand over kits before the bundle has proved
    // sound to its end.
    cut.pop_back();
    Bytes badMagic = bundleOf("C", {a}, 1);
    badMagic[7] = '\r';
    Bytes hugeLength = bundleOf("C", {a}, 1);
    // Offsets 17 to 20 are the record's length, which becomes 0x7fffffff, far beyond the end of
    // the data.
    hugeLength[17] = 0xff;
    hugeLength[18] = 0xff;
    hugeLength[19] = 0xff;
    hugeLength[20] = 0x7f;
    const Bytes refused[] = {
        bundleOf(std::string(201, 'n'), {a}, 1), bundleOf("C", {a}, 2001), cut, bundleOf("C", {}, 0),
        bundleOf("C", {Bytes{1, 2, 3}}, 1), badMagic, hugeLength, Bytes(kBundleMagic, kBundleMagic + 8),
    };
    for (const Bytes& bundle : refused) {
        EXPECT_FALSE(parse(bundle));
        EXPECT_EQ(name, "untouched");
        EXPECT_TRUE(kits.empty());
    }

    // The slash, the colon and the malformed byte each turn into one underscore. The 500 bytes in
    // the middle have a correct length but are no kit, so they are stepped over and the third
    // record is still found. The three-byte record above was refused because no kit remained
    // beside it.
    ASSERT_TRUE(parse(bundleOf("a/b:\xFF", {a, Bytes(500, 7), b}, 3)));
    EXPECT_EQ(name, "a_b__");
    ASSERT_EQ(kits.size(), 2u);
    EXPECT_STREQ(kits[0].name, "House");
    EXPECT_STREQ(kits[1].name, "Techno");

    Bytes trailing = bundleOf(std::string(200, 'n'), {a}, 1);
    trailing.insert(trailing.end(), 1000, 0xab);
    ASSERT_TRUE(parse(trailing)) << "bytes after the last record are ignored";
    // Two kits are left from the parse above and this one adds a third, so the order of the two
    // parses matters.
    EXPECT_EQ(kits.size(), 3u) << "kits are appended";
    EXPECT_FALSE(read(folder.text("missing.tumbrello")));
}

}  // namespace
