// Saving replaces a file only when the new one was written whole; capped whole-file reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/SafeFile.h"
#include "tests/library/TempFolder.h"

namespace {

// Saves and reads small files in a scratch folder and checks both the result and what is left on
// disk after a failure. kOld and kNew differ in length as well as content, so a mixed or partly
// overwritten file can't pass for either. A failed replaceFile() must leave the old bytes and no
// extra folder entry, and a failed readFileCapped() must leave the caller's buffer as it was.
const std::vector<unsigned char> kOld = {'o', 'l', 'd'};
const std::vector<unsigned char> kNew(5000, 'n');

// A disk that fills up halfway through the write.
bool writeHalfThenFail(const std::filesystem::path& path, const unsigned char* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size / 2));
    return false;
}

// Counts direct entries only; a subfolder counts as one whatever it holds.
std::size_t entryCount(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

TEST(ReplaceFile, SaveOverExistingReplacesItAndLeavesNothingBeside) {
    TempFolder folder;
    const auto target = folder.at("\xC3\x84rger.tumbrello");
    writeBytes(target, kOld);
    ASSERT_TRUE(replaceFile(pathText(target), kNew));
    EXPECT_EQ(fileBytes(target), kNew);
    EXPECT_EQ(entryCount(folder.root), 1u);
    // Going from 5000 bytes back to 3 would show any remainder of the longer file.
    ASSERT_TRUE(replaceFile(pathText(target), kOld));
    EXPECT_EQ(fileBytes(target), kOld);
}

TEST(ReplaceFile, FailedSavesKeepTheOldFile) {
    TempFolder folder;
    const auto target = folder.at("kit.tumbrello");
    writeBytes(target, kOld);

    EXPECT_FALSE(replaceFile(target, kNew.data(), kNew.size(), writeHalfThenFail));
    EXPECT_EQ(fileBytes(target), kOld);
    EXPECT_EQ(entryCount(folder.root), 1u) << "the partial temporary file is removed";

    const auto folderTarget = folder.at("folder.tumbrello");
    // writeText() creates the parent folder, which turns the target itself into a folder that
    // isn't empty.
    writeText(folderTarget / "inside.tumbrello", "x");
    EXPECT_FALSE(replaceFile(pathText(folderTarget), kNew));
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

    // Saving doesn't create missing folders; that is the job of createParentFolders().
    EXPECT_FALSE(replaceFile(folder.text("missing/kit.tumbrello"), kNew));
    EXPECT_FALSE(std::filesystem::exists(folder.at("missing")));
    // The byte 0xFF can't occur in UTF-8. The path is joined as plain text because folder.at()
    // would have to convert it first.
    EXPECT_FALSE(replaceFile(pathText(folder.root) + "/bad\xFF.tumbrello", kNew));
}

TEST(ReplaceFile, ReadOnlyFolderKeepsTheOldFile) {
    TempFolder folder;
    const auto sub = folder.at("locked");
    const auto target = sub / "kit.tumbrello";
    writeBytes(target, kOld);
    // Without write permission no new file can be made in the folder, while the old one can still
    // be read.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                          std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Some users, such as root, aren't bound by folder permissions, so a real write attempt
    // decides whether the test means anything.
    const bool probeWritten = std::ofstream(sub / "probe").good();
    if (probeWritten) {
        std::filesystem::permissions(sub, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    EXPECT_FALSE(replaceFile(pathText(target), kNew));
    EXPECT_EQ(fileBytes(target), kOld);
    // TempFolder restores the permissions of its root only, so this subfolder must be writable
    // again before the cleanup. The checks above are EXPECT, so this line is reached even when
    // they fail.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

TEST(ReadFileCapped, RefusesFilesOverTheCapAndMissingFiles) {
    TempFolder folder;
    const auto file = folder.at("\xE2\x82\xAC.bin");
    writeBytes(file, kNew);
    std::vector<unsigned char> out = kOld;
    // A cap of 4999 refuses the 5000-byte file and a cap of 5000 accepts it: the limit itself is
    // allowed.
    EXPECT_FALSE(readFileCapped(pathText(file), kNew.size() - 1, out));
    EXPECT_EQ(out, kOld);
    ASSERT_TRUE(readFileCapped(pathText(file), kNew.size(), out));
    EXPECT_EQ(out, kNew);
    const std::vector<unsigned char> big(200000, 'b');
    writeBytes(file, big);
    ASSERT_TRUE(readFileCapped(pathText(file), 1 << 20, out));
    EXPECT_EQ(out, big);
    // Reset once, then checked after three refusals in a row, so each of them must leave the
    // buffer alone.
    out = kOld;
    EXPECT_FALSE(readFileCapped(folder.text("missing"), 100, out));
    EXPECT_FALSE(readFileCapped(pathText(folder.root), 100, out)) << "a folder is no file";
    // A lone lead byte, which is incomplete UTF-8.
    EXPECT_FALSE(readFileCapped("\xC3", 100, out));
    EXPECT_EQ(out, kOld);
}

TEST(CreateParentFolders, MakesAllMissingParents) {
    TempFolder folder;
    createParentFolders(folder.text("a/\xC3\xA9t\xC3\xA9/kit.tumbrello"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.at("a/\xC3\xA9t\xC3\xA9")));
    // The last part of the path is taken as a file name and must not become a folder.
    EXPECT_FALSE(std::filesystem::exists(folder.at("a/\xC3\xA9t\xC3\xA9/kit.tumbrello")));
}

}  // namespace
