// Library listing: top level and one level of categories, names, order, what is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/LibraryScan.h"
#include "tests/library/TempFolder.h"

namespace {

// These names differ in their order by encoding and by plain letters, which the sorting checks
// below rely on.
const std::string kAumlaut = "\xC3\x84";                 // U+00C4
const std::string kFullwidthA = "\xEF\xBC\xA1";          // U+FF21, after the emoji in UTF-8 order
const std::string kEmoji = "\xF0\x9F\x98\x80";           // U+1F600, a surrogate pair in UTF-16

// Leaves out the path of an entry, which depends on the temporary folder and is checked
// separately.
struct Listed {
    std::string category;
    std::string name;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> listed(const std::vector<LibraryEntry>& entries) {
    std::vector<Listed> out;
    for (const LibraryEntry& e : entries) out.push_back({e.category, e.name});
    return out;
}

// GoogleTest finds this overload by argument lookup and uses it to show readable entries when a
// comparison of lists fails.
void PrintTo(const Listed& l, std::ostream* os) { *os << "{" << l.category << ", " << l.name << "}"; }

class LibraryScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Beside proper kits there are names to be passed over: an upper-case extension, a longer
        // one, a name that is only the extension, and a kit two folders down.
        for (const std::string& file : std::vector<std::string>{
             "B.tumbrello", "a.tumbrello", "c.TUMBRELLO", "d.tumbrello.bak", ".tumbrello", kAumlaut + "rger.tumbrello",
              "notes.txt", "Cat2/z.tumbrello", "Cat2/deep/deeper.tumbrello", kAumlaut + "cat/k.tumbrello",
              "Bcat/m.tumbrello", "Bcat/n.tumbpad", "Bcat/Y.tumbrello"}) {
            writeText(folder.at(file), "x");
        }
        // A folder that carries the kit extension. The scan lists it as an entry, and the category
        // list shows it under its full name.
        std::filesystem::create_directories(folder.at("x.tumbrello"));
        // Appears among the category folders but adds nothing to a scan.
        std::filesystem::create_directories(folder.at("Empty"));
    }
    TempFolder folder;
};

TEST_F(LibraryScanTest, ListsTopLevelThenEachCategorySortedByName) {
    const std::vector<LibraryEntry> entries = scanLibrary(pathText(folder.root), ".tumbrello");
    // Capitals sort before small letters and the umlaut comes last, as in a plain comparison of
    // code values: B, a, x, then the umlaut name. Entries without a category precede all
    // categories.
    const std::vector<Listed> expected = {
        {"", "B"}, {"", "a"}, {"", "x"}, {"", kAumlaut + "rger"},
        {"Bcat", "Y"}, {"Bcat", "m"}, {"Cat2", "z"}, {kAumlaut + "cat", "k"},
    };
    EXPECT_EQ(listed(entries), expected);
    for (const LibraryEntry& e : entries) {
        const std::filesystem::path path = u8path(e.path);
        EXPECT_TRUE(std::filesystem::exists(path)) << e.path;
        EXPECT_EQ(pathText(path.filename()), e.name + ".tumbrello");
        // An empty category means the library's own folder, so there is no subfolder to append.
        const std::filesystem::path expectedFolder = e.category.empty() ? folder.root : folder.root / u8path(e.category);
        EXPECT_EQ(path.parent_path(), expectedFolder);
    }
}

TEST_F(LibraryScanTest, OtherExtensionAndMissingFolders) {
    EXPECT_EQ(listed(scanLibrary(pathText(folder.root), ".tumbpad")), (std::vector<Listed>{{"Bcat", "n"}}));
    EXPECT_TRUE(scanLibrary(folder.text("missing"), ".tumbrello").empty());
    // A path that is not valid UTF-8 gives an empty list, just like a missing folder, and no
    // exception.
    EXPECT_TRUE(scanLibrary("\xFF\xFE", ".tumbrello").empty());
    EXPECT_TRUE(listCategoryFolders(folder.text("missing")).empty());
    EXPECT_TRUE(listCategoryFolders("bad\xC3").empty());
}

TEST_F(LibraryScanTest, CategoryFoldersSortedByBytes) {
    // The umlaut's first byte, 0xC3, is above every ASCII letter, so its folder follows even the
    // small x.
    const std::vector<std::string> expected = {"Bcat", "Cat2", "Empty", "x.tumbrello", kAumlaut + "cat"};
    EXPECT_EQ(listCategoryFolders(pathText(folder.root)), expected);
}

// The category list of the menu compares UTF-8 bytes, the scan orders categories as UTF-16.
TEST(LibraryScanOrder, CategoriesScanInUtf16OrderButListInByteOrder) {
    TempFolder folder;
    writeText(folder.at(kFullwidthA + "/one.tumbrello"), "x");
    writeText(folder.at(kEmoji + "/two.tumbrello"), "x");
    // In UTF-16 the emoji begins with the unit 0xD83D, below 0xFF21, so it comes first. In UTF-8
    // its first byte is 0xF0 against 0xEF, which reverses the order for the folder list. Using one
    // comparison for both functions would break one of these two checks.
    EXPECT_EQ(listed(scanLibrary(pathText(folder.root), ".tumbrello")),
              (std::vector<Listed>{{kEmoji, "two"}, {kFullwidthA, "one"}}));
    EXPECT_EQ(listCategoryFolders(pathText(folder.root)), (std::vector<std::string>{kFullwidthA, kEmoji}));
}

}  // namespace
