// WAV writer: RIFF header, then signed 24-bit little-endian samples.
#include "library/WavFile.h"

#include <cmath>
#include <cstdint>

#include "library/SafeFile.h"

namespace {

// Builds a whole WAV image in memory and hands it to replaceFile in one piece. wavFileImage checks
// the sizes, appends the header fields in file order and then the samples. An empty image is its
// refusal, which writeWavFile turns into false; no samples at all still give a 44-byte file.
constexpr uint32_t kBytesPerFrame = 6;
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field holds 36 + data bytes.
constexpr std::size_t kMaxFrames = (UINT32_MAX - (kHeaderBytes - 8)) / kBytesPerFrame;

// Shifts put the lowest byte first whatever the byte order of the host.
void appendU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void appendU16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void appendTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; tag[i] != '\0'; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// NaN would slip through both comparisons of the clamp, so it becomes silence first. 1.0 gives
// 8388607 and -1.0 gives -8388607; -8388608 never occurs.
int32_t toPcm24(float sample) {
    if (std::isnan(sample)) sample = 0.0f;
    sample = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    return static_cast<int32_t>(std::round(sample * 8388607.0f));
}

}  // namespace

std::vector<unsigned char> wavFileImage(const std::vector<float>& samples, int sampleRate) {
    std::vector<unsigned char> image;
    const std::size_t frameCount = samples.size() / 2;
    // Tested before the narrowing casts: the bounds keep the RIFF size and rate * 6 within 32
    // bits.
    if (frameCount > kMaxFrames || sampleRate <= 0 || static_cast<uint32_t>(sampleRate) > UINT32_MAX / kBytesPerFrame) {
        return image;
    }
    const auto frames = static_cast<uint32_t>(frameCount);
    const uint32_t dataBytes = kBytesPerFrame * frames;
    const auto rate = static_cast<uint32_t>(sampleRate);
    image.reserve(kHeaderBytes + static_cast<std::size_t>(dataBytes));
    appendTag(image, "RIFF");
    appendU32(image, kHeaderBytes - 8 + dataBytes);
    appendTag(image, "WAVEfmt ");
    appendU32(image, 16);
    appendU16(image, 1);
    appendU16(image, 2);
    appendU32(image, rate);
    appendU32(image, rate * kBytesPerFrame);
    appendU16(image, kBytesPerFrame);
    appendU16(image, 24);
    appendTag(image, "data");
    appendU32(image, dataBytes);
    // Counting from frameCount drops a lone last sample. The unsigned form keeps two's complement:
    // -1 is stored as FF FF FF.
    for (std::size_t i = 0; i < 2 * frameCount; ++i) {
        const auto pcm = static_cast<uint32_t>(toPcm24(samples[i]));
        image.push_back(static_cast<unsigned char>(pcm));
        image.push_back(static_cast<unsigned char>(pcm >> 8));
        image.push_back(static_cast<unsigned char>(pcm >> 16));
    }
    return image;
}

bool writeWavFile(const std::string& pathUtf8, const std::vector<float>& samples, int sampleRate) {
    try {
        const std::vector<unsigned char> image = wavFileImage(samples, sampleRate);
        return !image.empty() && replaceFile(pathUtf8, image);
    } catch (...) {
        return false;   // out of memory for the image
    }
}
