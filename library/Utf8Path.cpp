// UTF-8 paths.
#include "library/Utf8Path.h"

#include <cstdint>

namespace {

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        int extra = 0;
        uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            codePoint = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            codePoint = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[extra] || codePoint > 0x10ffff) return false;
        if (codePoint >= 0xd800 && codePoint <= 0xdfff) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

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
