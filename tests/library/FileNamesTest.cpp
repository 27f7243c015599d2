// File-name rules: reserved characters, trailing dots, device names, malformed UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/FileNames.h"
#include "library/Utf8Path.h"
#include "tests/library/TempFolder.h"

namespace {

struct NameCase {
    const char* input;
    const char* expected;
};

TEST(SanitizeFileName, MakesEveryNameOneSafeComponent) {
    // Reserved names are matched without regard to case and also before an extension or a space,
    // and get a leading underscore; longer words such as CONSOLE or COM10 stay. Trailing dots and
    // spaces go, so "PRN." ends as "_PRN". Malformed UTF-8 costs one underscore per byte, hence
    // three for an encoded surrogate. Some literals are split because a hex escape would otherwise
    // swallow the letters after it.
    const NameCase cases[] = {
        {"a/b:c", "a_b_c"},
        {"Name. . .", "Name"},
        {"  two", "  two"},
        {"...", "Kit"},
        {"", "Kit"},
        {".", "Kit"},
        {"..", "Kit"},
        {"a\tb", "a_b"},
        {"\\*?<>|\"", "_______"},
        {"C:\\Windows\\x", "C__Windows_x"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"NUL .tumbrello", "_NUL .tumbrello"},
        {"Aux", "_Aux"},
        {"PRN.", "_PRN"},
        {"COM1", "_COM1"},
        {"lpt9.wav", "_lpt9.wav"},
        {"COM0", "_COM0"},
        {"COM\xC2\xB9", "_COM\xC2\xB9"},
        {"CONOUT$", "_CONOUT$"},
        {"CONSOLE", "CONSOLE"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        {"My NUL kit", "My NUL kit"},
        {"\xC3\x84rger \xE2\x82\xAC", "\xC3\x84rger \xE2\x82\xAC"},
        {"\xFF\xFE" "ab", "__ab"},
        {"ab\xC3", "ab_"},
        {"\xC0\xAF" "x", "__x"},
        {"\xED\xA0\x80", "___"},
        {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
    };
    for (const NameCase& c : cases) {
        const std::string name = sanitizeFileName(c.input);
        EXPECT_EQ(name, c.expected) << "input: " << c.input;
        EXPECT_TRUE(isValidUtf8(name)) << c.input;
        std::filesystem::path path;
        ASSERT_TRUE(pathFromUtf8(name, path)) << c.input;
        // filename() returns the whole name only if the path code sees no separator in it.
        EXPECT_EQ(pathText(path.filename()), name) << "one path component only: " << c.input;
    }
    // Kept out of the table because the loop streams each input into its messages and a string
    // cannot be built from null.
    EXPECT_EQ(sanitizeFileName(nullptr), "Kit");
}

TEST(SanitizeFileName, SanitisedNamesCreateFilesInTheirFolder) {
    TempFolder folder;
    for (const char* input : {"a/b:c", "..", "CON", "\xFF name", "\xC3\x84rger"}) {
        const std::string name = sanitizeFileName(input);
        const std::filesystem::path file = folder.at(name + ".tumbrello");
        writeText(file, "x");
        // Had ".." or a slash survived, the file's parent would no longer be the test folder.
        EXPECT_EQ(file.parent_path(), folder.root) << input;
        EXPECT_EQ(fileBytes(file).size(), 1u) << "stored, not swallowed by a device: " << input;
    }
}

TEST(TrimSpaces, RemovesOnlySpacesAtBothEnds) {
    // The tab case shows that other white space counts as text and stays.
    const NameCase cases[] = {
        {"  word  ", "word"},
        {"    ", ""},
        {"", ""},
        {"\tword ", "\tword"},
        {" two words ", "two words"},
    };
    for (const NameCase& c : cases) {
        std::string text = c.input;
        // Works in place, so each case needs its own copy of the input.
        trimSpaces(text);
        EXPECT_EQ(text, c.expected) << "input: '" << c.input << "'";
    }
}

}  // namespace
