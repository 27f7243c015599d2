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
        // Groups of four alphabet characters on a byte boundary are three bytes.
        while (pendingBits == 0 && encoded.size() - i >= 4) {
            const uint32_t a = sextetOf(encoded[i]), b = sextetOf(encoded[i + 1]);
            const uint32_t c = sextetOf(encoded[i + 2]), d = sextetOf(encoded[i + 3]);
            if ((a | b | c | d) & kNotBase64) break;
            const uint32_t group = a << 18 | b << 12 | c << 6 | d;
            bytes[written] = static_cast<unsigned char>(group >> 16);
            bytes[written + 1] = static_cast<unsigned char>(group >> 8);
            bytes[written + 2] = static_cast<unsigned char>(group);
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
