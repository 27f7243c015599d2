// UTF-8 <-> UTF-16 at the system boundary: well-formed text round trips, malformed text is
// replaced, never rejected, and the conversions stop at the first zero.
#include "winpanel/TextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConvert, ConvertsUtf8ToUtf16) {
    // Some literals are split in two because a hex escape takes every hex digit after it: "\x80b"
    // would be read as one escape. The case with an inner zero passes its length, since the string
    // would otherwise end there before the conversion saw it. A sequence cut short gives one
    // replacement character, not one per byte.
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"ascii", "Kick 1", L"Kick 1"},
        {"two-byte", "\xC3\x84", L"\x00C4"},
        {"three-byte", "\xE2\x82\xAC", L"\x20AC"},
        {"pair", "\xF0\x9F\x8E\xB5", L"\xD83C\xDFB5"},
        {"mixed path", "C:\\Tr\xC3\xBCmmer\\\xE3\x83\x89", L"C:\\Tr\x00FCmmer\\\x30C9"},
        {"lone lead byte", "\xC3", L"\xFFFD"},
        {"stray continuation", "a\x80" "b", L"a\xFFFD" L"b"},
        {"cut sequence before ascii", "\xE2\x82" "A", L"\xFFFD" L"A"},
        {"invalid byte", "x\xFFy", L"x\xFFFDy"},
        {"stops at zero", std::string("ab\0cd", 5), L"ab"},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(utf8ToWide(c.utf8), c.wide) << c.name;
}

TEST(TextConvert, NeverPassesOnEncodedSurrogatesOrOverlongForms) {
    // The first is the surrogate U+D800 written as three bytes, the second a zero stretched to two
    // bytes, and the third U+110000, just past the last code point.
    for (const std::string bad : {"\xED\xA0\x80", "\xC0\x80", "\xF4\x90\x80\x80"}) {
        const std::wstring wide = utf8ToWide(bad);
        ASSERT_FALSE(wide.empty());
        // Only the kind of each unit is checked, not how many there are, so the test does not
        // depend on how many replacements a bad sequence yields.
        for (wchar_t unit : wide) EXPECT_EQ(unit, L'\xFFFD');
    }
}

struct WideCase {
    const char* name;
    std::wstring wide;
    std::string utf8;
};

TEST(TextConvert, ConvertsUtf16ToUtf8) {
    // Each surrogate without its partner becomes its own U+FFFD, three bytes in UTF-8, so a
    // reversed pair gives two of them.
    const WideCase cases[] = {
        {"empty", L"", ""},
        {"one unit", L"\x00C4", "\xC3\x84"},
        {"bmp", L"\x20AC\x30C9", "\xE2\x82\xAC\xE3\x83\x89"},
        {"pair", L"\xD83C\xDFB5", "\xF0\x9F\x8E\xB5"},
        {"pairs only", L"\xD83C\xDFB5\xD83C\xDFB5", "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5"},
        {"lone high", L"\xD800", "\xEF\xBF\xBD"},
        {"lone low between", L"a\xDC00" L"b", "a\xEF\xBF\xBD" "b"},
        {"reversed pair", L"\xDFB5\xD83C", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"stops at zero", std::wstring(L"ab\0cd", 5), "ab"},
    };
    for (const WideCase& c : cases) EXPECT_EQ(wideToUtf8(c.wide), c.utf8) << c.name;
}

TEST(TextConvert, RoundTripsEveryPlaneAtTheOutputBufferLimit) {
    // Three-byte units fill the output buffer of 3 x length exactly.
    std::wstring wide(300, L'\x30C9');
    // The pair takes 4 bytes for its 2 units, less than the 6 the limit allows: 302 units may use
    // 906 bytes and need 904.
    wide += L"\xD83C\xDFB5";
    EXPECT_EQ(utf8ToWide(wideToUtf8(wide)), wide);
}

}  // namespace
