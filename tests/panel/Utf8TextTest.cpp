// The panel's text converters: valid output for any input, and names cut on character boundaries.
#include "panel/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring units(std::initializer_list<unsigned> list) {
    std::wstring out;
    for (unsigned u : list) out.push_back(static_cast<wchar_t>(u));
    return out;
}

// Whether a UTF-16 string holds only whole surrogate pairs.
bool isValidUtf16(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned u = static_cast<unsigned>(text[i]) & 0xFFFF;
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size()) return false;
            const unsigned next = static_cast<unsigned>(text[++i]) & 0xFFFF;
            if (next < 0xDC00 || next > 0xDFFF) return false;
        }
    }
    return true;
}

TEST(Utf8Text, DecodesWellFormedTextAndPairs) {
    EXPECT_EQ(decodeUtf8("Kick"), L"Kick");
    EXPECT_EQ(decodeUtf8("\xC3\x84rger"), units({0xC4, 'r', 'g', 'e', 'r'}));
    EXPECT_EQ(decodeUtf8("\xE2\x82\xAC"), units({0x20AC}));
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x8E\xB5"), units({0xD83C, 0xDFB5}));
    EXPECT_EQ(decodeUtf8(std::string_view("ab\0cd", 5)), L"ab");
}

TEST(Utf8Text, MalformedInputDecodesToValidText) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"\xE2\x82", units({0xFFFD})},                 // cut short by the end
        {"\xE2\x82" "A", units({0xFFFD, 'A'})},        // cut short: 'A' starts the next character
        {"\xA9", units({0xA9})},                       // stray continuation byte, as Latin-1
        {"\xC0\x80", units({0xFFFD})},                 // overlong NUL
        {"\xED\xA0\x80", units({0xFFFD})},             // a surrogate code point
        {"\xF4\x90\x80\x80", units({0xFFFD})},         // beyond U+10FFFF
        {"\xFF", units({0xFFFD})},
    };
    for (const Case& c : cases) {
        const std::wstring decoded = decodeUtf8(c.bytes);
        EXPECT_EQ(decoded, c.expected) << c.bytes.size() << " bytes";
        EXPECT_TRUE(isValidUtf16(decoded));
    }
}

TEST(Utf8Text, EncodesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(encodeUtf8(units({0xD83C, 0xDFB5})), "\xF0\x9F\x8E\xB5");
    EXPECT_EQ(encodeUtf8(units({0xC4, 0x20AC})), "\xC3\x84\xE2\x82\xAC");
    EXPECT_EQ(encodeUtf8(units({0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(encodeUtf8(units({0xDC00, 'x'})), "\xEF\xBF\xBDx");
    // A high surrogate before a non-surrogate keeps the following character.
    EXPECT_EQ(encodeUtf8(units({0xD800, 'x'})), "\xEF\xBF\xBDx");
}

TEST(Utf8Text, EveryByteStringRoundTripsThroughValidText) {
    // Any bytes decode to valid UTF-16, and that text survives encoding and decoding unchanged.
    uint32_t x = 12345;
    for (int trial = 0; trial < 2000; ++trial) {
        std::string bytes;
        for (int i = 0; i < 12; ++i) {
            x = 1664525u * x + 1013904223u;
            const char b = static_cast<char>(x >> 24);
            if (b != 0) bytes.push_back(b);
        }
        const std::wstring text = decodeUtf8(bytes);
        ASSERT_TRUE(isValidUtf16(text));
        ASSERT_EQ(decodeUtf8(encodeUtf8(text)), text);
    }
}

TEST(Utf8Text, NamesAreCutOnCharacterBoundaries) {
    // 22 ASCII bytes, then a two-byte character that would straddle byte 23.
    const std::string name = std::string(22, 'a') + "\xC3\x84" + "b";
    char field[24];
    storeName(field, name);
    EXPECT_EQ(std::string(field), std::string(22, 'a'));
    storeName(field, std::string(21, 'a') + "\xC3\x84" + "b");
    EXPECT_EQ(std::string(field), std::string(21, 'a') + "\xC3\x84");
    EXPECT_EQ(cutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 5), "\xE2\x82\xAC");
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(nameOf(unterminated), "abcd");
}

}  // namespace
