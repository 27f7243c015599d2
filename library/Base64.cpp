// Base64.
#include "library/Base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string encodeBase64(const unsigned char* data, std::size_t size) {
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        const uint32_t group = (static_cast<uint32_t>(data[i]) << 16) |
                               (left > 1 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<uint32_t>(data[i + 2]) : 0u);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::vector<unsigned char> decodeBase64Lenient(std::string_view text) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    uint32_t pending = 0;
    int pendingBits = 0;
    for (const char c : text) {
        if (c == '=') break;
        const int sextet = sextetOf(c);
        if (sextet < 0) continue;
        pending = ((pending << 6) | static_cast<uint32_t>(sextet)) & 0xffffu;
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            bytes.push_back(static_cast<unsigned char>(pending >> pendingBits));
        }
    }
    return bytes;
}
