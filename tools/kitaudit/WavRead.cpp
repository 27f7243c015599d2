// RIFF WAVE reading: walks the chunks for "fmt " and "data"; the extensible format counts by its
// sub-format's first two bytes.
#include "tools/kitaudit/WavRead.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// Loads a whole WAV file into memory and turns it into one mono float sequence. readWavMono notes
// the format and the data position while walking the chunks, then decodes frame by frame through
// sampleAt, which assembles little-endian words with u16At and u32At. These helpers check no
// bounds, so the caller must keep every offset inside the buffer.
std::uint32_t u32At(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t u16At(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Integers are divided by half their range: in 8 bits, 0 gives -1, 128 gives 0 and 255 gives
// 0.992.
float sampleAt(const std::vector<unsigned char>& b, std::size_t at, int bits, bool isFloat) {
    if (isFloat) {
        const std::uint32_t word = u32At(b, at);
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }
    switch (bits) {
        case 8: return (static_cast<int>(b[at]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(u16At(b, at)) / 32768.0f;
        case 24: {
            std::int32_t v = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
            // Extends the sign from bit 23: FF FF FF is 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(u32At(b, at))) / 2147483648.0f;
    }
}

}  // namespace

bool readWavMono(const std::string& path, MonoSound& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    int channels = 0, bits = 0, rate = 0, format = 0;
    std::size_t dataAt = 0, dataSize = 0;
    // The loop condition keeps body within the buffer, so the subtraction for dataSize cannot wrap
    // below zero.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32At(b, at + 4);
        const std::size_t body = at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && body + size <= b.size()) {
            format = u16At(b, body);
            channels = u16At(b, body + 2);
            rate = static_cast<int>(u32At(b, body + 4));
            bits = u16At(b, body + 14);
            if (format == 0xFFFE && size >= 26) format = u16At(b, body + 24);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            dataAt = body;
            // A size larger than what is left is cut to the bytes present, so a truncated file
            // still yields its samples.
            dataSize = std::min<std::size_t>(size, b.size() - body);
        }
        // Chunks are padded to even length: a size of 5 takes up 6 bytes.
        at = body + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // A chunk body starts at byte 20 at the earliest, so 0 means no data chunk. The checks also
    // keep frameBytes above zero for the division below.
    if (dataAt == 0 || channels < 1 || rate <= 0 || !(isFloat || isPcm)) return false;
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    MonoSound sound;
    sound.sampleRate = rate;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
    sound.samples.resize(dataSize / frameBytes);
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += sampleAt(b, dataAt + i * frameBytes + c * (bits / 8), bits, isFloat);
        sound.samples[i] = sum / static_cast<float>(channels);
    }
    out = std::move(sound);
    return true;
}
