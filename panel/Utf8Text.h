// The panel's UTF-8 <-> UTF-16 converters for kit names and typed texts, and name cutting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Never fails and never produces invalid UTF-16: a sequence cut short, an overlong form, a
// surrogate or a code point beyond U+10FFFF becomes U+FFFD; a stray continuation byte is taken as
// the Latin-1 character of that value. Stops at the first NUL.
std::wstring decodeUtf8(std::string_view text);
std::wstring decodeUtf8(const char* text);
// Never fails and never produces invalid UTF-8: a lone surrogate becomes U+FFFD.
std::string encodeUtf8(std::wstring_view text);

// The longest prefix of text of at most maxBytes bytes that ends on a character boundary.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);
// Copies text cut to capacity - 1 bytes into a fixed name field, zero-filling the rest.
void storeName(char* field, std::size_t capacity, std::string_view text);
// A fixed name field read up to its first NUL or its end, whichever comes first.
std::string_view nameOf(const char* field, std::size_t capacity);
template <std::size_t N>
std::string_view nameOf(const char (&field)[N]) {
    return nameOf(field, N);
}
template <std::size_t N>
void storeName(char (&field)[N], std::string_view text) {
    storeName(field, N, text);
}
