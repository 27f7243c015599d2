// Base64. Both directions work on whole groups of three bytes and four characters where they can:
// kit texts run to tens of thousands of characters.
#include "library/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet of every character; characters outside the alphabet have kNotBase64 set.
constexpr unsigned char kNotBase64 = 0x80;
constexpr std::array<unsigned char, 256> kSextets = [] {
    std::array<unsigned char, 256> sextets{};
    sextets.fill(kNotBase64);
    for (unsigned char i = 0; i < 64; ++i) sextets[static_cast<unsigned char>(kAlphabet[i])] = i;
    return sextets;
}();

uint32_t sextetOf(char c) { return kSextets[static_cast<unsigned char>(c)]; }

// The 24 bits of four characters; `invalid` collects kNotBase64 from any outside the alphabet.
uint32_t groupOf(const char* p, uint32_t& invalid) {
    const uint32_t a = sextetOf(p[0]), b = sextetOf(p[1]), c = sextetOf(p[2]), d = sextetOf(p[3]);
    invalid |= a | b | c | d;
    return a << 18 | b << 12 | c << 6 | d;
}

void putGroup(uint32_t group, unsigned char* out) {
    out[0] = static_cast<unsigned char>(group >> 16);
    out[1] = static_cast<unsigned char>(group >> 8);
    out[2] = static_cast<unsigned char>(group);
}

}  // namespace

std::string encodeBase64(const unsigned char* data, std::size_t size) {
    std::string text((size + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; size - i >= 3; i += 3, out += 4) {
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 | static_cast<uint32_t>(data[i + 1]) << 8 | data[i + 2];
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = kAlphabet[(group >> 6) & 63];
        out[3] = kAlphabet[group & 63];
    }
    if (i < size) {   // one or two bytes left: the rest of the group stays '='
        const bool two = size - i == 2;
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 | (two ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        if (two) out[2] = kAlphabet[(group >> 6) & 63];
    }
    return text;
}

std::vector<unsigned char> decodeBase64Lenient(std::string_view text) {
    const std::string_view encoded = text.substr(0, text.find('='));
    std::vector<unsigned char> bytes(encoded.size() / 4 * 3 + 3);
    std::size_t written = 0;
    uint32_t pending = 0;
    int pendingBits = 0;
    std::size_t i = 0;
    while (i < encoded.size()) {
        // Groups of four alphabet characters on a byte boundary are three bytes, taken four
        // groups at a time while they last.
        while (pendingBits == 0 && encoded.size() - i >= 16) {
            uint32_t invalid = 0;
            const char* p = encoded.data() + i;
            const uint32_t g0 = groupOf(p, invalid), g1 = groupOf(p + 4, invalid);
            const uint32_t g2 = groupOf(p + 8, invalid), g3 = groupOf(p + 12, invalid);
            if (invalid & kNotBase64) break;
            putGroup(g0, &bytes[written]);
            putGroup(g1, &bytes[written + 3]);
            putGroup(g2, &bytes[written + 6]);
            putGroup(g3, &bytes[written + 9]);
            written += 12;
            i += 16;
        }
        while (pendingBits == 0 && encoded.size() - i >= 4) {
            uint32_t invalid = 0;
            const uint32_t group = groupOf(encoded.data() + i, invalid);
            if (invalid & kNotBase64) break;
            putGroup(group, &bytes[written]);
            written += 3;
            i += 4;
        }
        if (i == encoded.size()) break;
        const uint32_t sextet = sextetOf(encoded[i++]);
        if (sextet & kNotBase64) continue;
        pending = ((pending << 6) | sextet) & 0xffffu;
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            bytes[written++] = static_cast<unsigned char>(pending >> pendingBits);
        }
    }
    bytes.resize(written);
    return bytes;
}
