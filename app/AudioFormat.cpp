/*
 * Turns the engine's float stereo pair into what a device buffer takes, and names devices by a
 * number small enough for a setting. The render loop first has sampleKindOf judge the mix format,
 * then interleaves each block and, for integer devices, converts the result. bytesPerSample ties
 * check and conversion together: the frame size that was accepted is the one that gets written.
 * The functions keep no state.
 */
#include "app/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

template <typename Unit>
uint32_t fnv1aUnits(const Unit* units, std::size_t count) {
    // Each step takes a whole 16-bit unit, not its two bytes, so the results differ from a
    // bytewise FNV-1a. The chosen output is stored as this hash; another calculation would no
    // longer find it.
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= static_cast<uint32_t>(static_cast<uint16_t>(units[i]));
        h *= 16777619u;
    }
    return (h & 0x7FFFFFFEu) | 1u;
}

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 768000;
constexpr uint16_t kMaxChannels = 64;

}  // namespace

uint32_t deviceIdHash(std::u16string_view text) { return fnv1aUnits(text.data(), text.size()); }

// wchar_t is a UTF-16 unit on Windows; elsewhere only the low 16 bits of each unit count.
uint32_t deviceIdHash(std::wstring_view text) { return fnv1aUnits(text.data(), text.size()); }

SampleKind sampleKindOf(const MixFormat& f) {
    if (f.channels == 0 || f.channels > kMaxChannels) return SampleKind::Unknown;
    if (f.sampleRate < kMinRate || f.sampleRate > kMaxRate) return SampleKind::Unknown;
    const bool extensible = f.formatTag == kTagExtensible;
    const bool isFloat = f.formatTag == kTagFloat || (extensible && f.subFormatTag == kTagFloat);
    const bool isPcm = f.formatTag == kTagPcm || (extensible && f.subFormatTag == kTagPcm);
    SampleKind kind = SampleKind::Unknown;
    if (isFloat) {
        if (f.bitsPerSample == 32) kind = SampleKind::Float32;
    } else if (isPcm) {
        if (f.bitsPerSample == 16) kind = SampleKind::Int16;
        if (f.bitsPerSample == 24) kind = SampleKind::Int24;
        if (f.bitsPerSample == 32) kind = SampleKind::Int32;
    }
    if (kind == SampleKind::Unknown) return kind;
    // Stereo 24-bit PCM must have 2 x 3 = 6 bytes per frame; the same format with 8 is refused.
    if (f.blockAlign != f.channels * bytesPerSample(kind)) return SampleKind::Unknown;
    return kind;
}

int bytesPerSample(SampleKind kind) {
    switch (kind) {
        case SampleKind::Float32: return 4;
        case SampleKind::Int16: return 2;
        case SampleKind::Int24: return 3;
        case SampleKind::Int32: return 4;
        case SampleKind::Unknown: break;
    }
    return 0;
}

void interleaveMainPair(const float* left, const float* right, int frames, int channels, float* out) {
    if (channels == 1) {
        for (int i = 0; i < frames; ++i) out[i] = (left[i] + right[i]) * 0.5f;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        float* frame = out + static_cast<std::size_t>(i) * channels;
        frame[0] = left[i];
        frame[1] = right[i];
        for (int c = 2; c < channels; ++c) frame[c] = 0.0f;
    }
}

// For 16 bits, 0.5 gives 16383.5, rounds to 16384 (0x4000) and is stored as 00 40. The range is
// symmetric: -1 becomes -32767, not -32768. The scaling is done in double because a float cannot
// hold 2147483647 exactly.
void convertToInteger(const float* in, int samples, SampleKind kind, uint8_t* out) {
    const double scale = kind == SampleKind::Int16 ? 32767.0 : kind == SampleKind::Int24 ? 8388607.0 : 2147483647.0;
    const int bytes = bytesPerSample(kind);
    for (int i = 0; i < samples; ++i) {
        float x = in[i];
        if (!(x >= -1.0f)) x = -1.0f;   // NaN goes to a bound rather than through the cast
        if (x > 1.0f) x = 1.0f;
        const auto v = static_cast<int64_t>(std::round(static_cast<double>(x) * scale));
        const auto word = static_cast<uint32_t>(static_cast<int32_t>(v));
        for (int b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(word >> (8 * b));
        out += bytes;
    }
}

// 44100 Hz with 1024 frames gives "44.1 kHz, buffer 23.2 ms"; a rate of 0 gives 0.0 ms instead of
// a division by zero.
std::wstring streamStatusText(uint32_t sampleRate, uint32_t bufferFrames) {
    wchar_t text[96];
    std::swprintf(text, 96, L"%g kHz, buffer %.1f ms", sampleRate / 1000.0,
                  sampleRate > 0 ? bufferFrames * 1000.0 / sampleRate : 0.0);
    return text;
}
