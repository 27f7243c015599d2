// UTF-8 and UTF-16 conversions that replace what they cannot represent instead of failing.
#include "panel/Utf8Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Expects a code point that is not a surrogate; decodeUtf8 has replaced those before the call.
// U+1F600 becomes D83D DE00: 0xF600 >> 10 is 0x3D for the high half. The low half can skip
// subtracting 0x10000 because that leaves the low ten bits unchanged.
void appendUtf16(std::wstring& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<wchar_t>(cp));
        return;
    }
    out.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 | (cp & 0x3FF)));
}

// A complete sequence's code point is valid when it is not overlong, not a surrogate and at most
// U+10FFFF.
bool isValidScalar(char32_t cp, int continuations) {
    // Indexed by the number of continuation bytes, 1 to 3 from decodeUtf8. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[continuations]) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    return cp <= 0x10FFFF;
}

// Each continuation byte carries six bits, the lead byte the rest: U+20AC gives E2 82 AC. The
// caller must have replaced surrogates, since the three-byte branch would encode them as they are.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::wstring decodeUtf8(std::string_view text) {
    // Without a NUL, find returns npos and the minimum keeps the whole text.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i++]);
        if (b < 0xC0) {   // ASCII, or a stray continuation byte taken as Latin-1
            out.push_back(static_cast<wchar_t>(b));
            continue;
        }
        const int continuations = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
        int taken = 0;
        // A byte that does not continue the sequence is left unread and decoded by itself next: E2
        // 82 41 gives U+FFFD and then "A".
        while (taken < continuations && i < text.size() &&
               isContinuation(static_cast<unsigned char>(text[i]))) {
            cp = cp * 64 + (static_cast<unsigned char>(text[i++]) & 0x3F);
            ++taken;
        }
        // The test on b is needed because the 0x07 mask drops high bits of F8 to FF: F8 90 80 80
        // would otherwise pass as U+10000.
        const bool valid = b <= 0xF4 && taken == continuations && isValidScalar(cp, continuations);
        appendUtf16(out, valid ? cp : kReplacement);
    }
    return out;
}

std::wstring decodeUtf8(const char* text) {
    return text ? decodeUtf8(std::string_view(text)) : std::wstring();
}

std::string encodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<char32_t>(text[i]) & 0xFFFF;
        char32_t cp = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // The inverse of appendUtf16: D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 =
                // 0x1F600.
                cp = (u - 0xD800) * 1024 + (next - 0xDC00) + 0x10000;
                ++i;
            }
        }
        // Only an unpaired half is still in this range. A high half followed by something else
        // does not consume that next unit.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
        appendUtf8(out, cp);
    }
    return out;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte dropped, and it exists because the text is longer than maxBytes.
    // For 61 C3 A9 cut to 2 bytes, end moves from 2 to 1 and only "a" is kept.
    std::size_t end = maxBytes;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

// The text must not lie inside the field, which is zeroed before the copy. At most capacity - 1
// bytes are kept, so the last byte stays NUL; a capacity of 0 returns early because the
// subtraction would wrap.
void storeName(char* field, std::size_t capacity, std::string_view text) {
    if (capacity == 0) return;
    const std::string_view kept = cutUtf8(text.substr(0, std::min(text.find('\0'), text.size())),
                                          capacity - 1);
    std::memset(field, 0, capacity);
    std::memcpy(field, kept.data(), kept.size());
}

// The view points into the field and is valid only as long as the field is.
std::string_view nameOf(const char* field, std::size_t capacity) {
    const void* nul = std::memchr(field, 0, capacity);
    return {field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : capacity};
}
