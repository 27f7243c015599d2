// Device naming and the sample formats of the audio output: the device hash, the mix-format check,
// interleaving the main pair and conversion to integer samples. No Windows headers, so the rules
// can be tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 32-bit FNV-1a over UTF-16 code units, bit 31 cleared and bit 0 set: never 0, which stands for
// "the Windows default output" in the settings.
uint32_t deviceIdHash(std::u16string_view text);
uint32_t deviceIdHash(std::wstring_view text);

// The fields of a WAVEFORMATEX(TENSIBLE) the render loop depends on.
struct MixFormat {
    uint16_t formatTag = 0;        // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint32_t subFormatTag = 0;     // first 32-bit field of the extensible sub-format GUID
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;    // container bits
    uint16_t blockAlign = 0;       // bytes per frame
};

enum class SampleKind { Unknown, Float32, Int16, Int24, Int32 };

// Float32 for 32-bit IEEE float; Int16/24/32 for PCM of that container size; Unknown for anything
// else, also when the frame size disagrees with channels x container bytes or the rate or channel
// count is one the engine cannot run at: writing such a device buffer could overrun it.
SampleKind sampleKindOf(const MixFormat& format);
int bytesPerSample(SampleKind kind);

// Writes frames of the main pair interleaved into `channels` channels: mono gets the average,
// further channels silence.
void interleaveMainPair(const float* left, const float* right, int frames, int channels, float* out);

// Clamps to [-1, 1], scales to the integer range of the kind, rounds half away from zero and
// stores little-endian (24 bits packed in 3 bytes).
void convertToInteger(const float* in, int samples, SampleKind kind, uint8_t* out);

// "48 kHz, buffer 10.0 ms"
std::wstring streamStatusText(uint32_t sampleRate, uint32_t bufferFrames);
