// UTF-8 paths.
#include "library/Utf8Path.h"

#include <cstdint>

// Checks UTF-8 by hand and moves text in and out of filesystem paths as char8_t units, which
// std::filesystem takes as UTF-8 on every platform. utf8SequenceLength judges one sequence,
// isValidUtf8 walks the text with it, and pathFromUtf8 converts only text that passed.
int utf8SequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return 1;
    int extra = 0;
    uint32_t codePoint = 0;
    // C0 and C1 could only start overlong two-byte forms, so the leads begin at C2.
    if (lead >= 0xc2 && lead <= 0xdf) {
        extra = 1;
        codePoint = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        extra = 2;
        codePoint = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        extra = 3;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // The lead counts too: with two extra bytes, three must remain.
    if (text.size() - at <= static_cast<std::size_t>(extra)) return 0;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // Indexed by extra: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    constexpr uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[extra] || codePoint > 0x10ffff) return 0;
    if (codePoint >= 0xd800 && codePoint <= 0xdfff) return 0;
    return extra + 1;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool pathFromUtf8(std::string_view text, std::filesystem::path& out) {
    if (!isValidUtf8(text)) return false;
    try {
        std::u8string units(text.size(), u8'\0');
        for (std::size_t i = 0; i < text.size(); ++i) units[i] = static_cast<char8_t>(text[i]);
        out = std::filesystem::path(units);
        return true;
    } catch (...) {
        return false;
    }
}

bool utf8FromPath(const std::filesystem::path& path, std::string& out) {
    try {
        const std::u8string units = path.u8string();
        out.assign(units.begin(), units.end());
        return true;
    } catch (...) {
        return false;
    }
}
