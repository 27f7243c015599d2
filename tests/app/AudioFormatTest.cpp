// Device hashes, the mix-format check, interleaving and integer conversion.
#include "app/AudioFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(DeviceIdHash, IsFnv1aOverUtf16UnitsAndNeverZero) {
    // With no units only the start value remains: 2166136261 with bit 31 cleared is 18652613,
    // which is already odd. The forced bit 0 is what keeps any hash from being zero.
    EXPECT_EQ(deviceIdHash(std::u16string_view()), 18652613u);
    // FNV-1a of the units 'a' then 0x00C4, bit 31 cleared, bit 0 set.
    uint32_t h = 2166136261u;
    for (uint32_t unit : {0x61u, 0xC4u}) h = (h ^ unit) * 16777619u;
    EXPECT_EQ(deviceIdHash(std::u16string_view(u"a\u00C4")), (h & 0x7FFFFFFEu) | 1u);
    // Both string types must hash alike, since wchar_t is a 16-bit unit on Windows.
    EXPECT_EQ(deviceIdHash(std::wstring_view(L"a\u00C4")), deviceIdHash(std::u16string_view(u"a\u00C4")));
    // Whole 16-bit units, not bytes: 0x0141 is not 0x41.
    EXPECT_NE(deviceIdHash(std::u16string_view(u"\u0141")), deviceIdHash(std::u16string_view(u"A")));
}

// Derives a consistent frame size, so a case fails only for the field it sets wrongly: 2 channels
// of 24 bits give 6 bytes.
MixFormat format(uint16_t tag, uint32_t sub, uint16_t channels, uint32_t rate, uint16_t bits) {
    return {tag, sub, channels, rate, bits, static_cast<uint16_t>(channels * bits / 8)};
}

TEST(SampleKind, KnowsFloatAndPcmOnlyWithConsistentFrames) {
    struct Case {
        MixFormat f;
        SampleKind kind;
    };
    MixFormat wrongFrame = format(3, 0, 2, 48000, 32);
    // Two 32-bit samples need 8 bytes a frame; everything else in this format is valid.
    wrongFrame.blockAlign = 4;
    // Tag 0xFFFE leaves the choice to the sub-format tag, while 1 and 3 decide by themselves. Zero
    // channels, a zero rate and 48,000,000 Hz are refused even though the sample type is known.
    const Case cases[] = {
        {format(0xFFFE, 3, 2, 48000, 32), SampleKind::Float32},
        {format(3, 0, 1, 44100, 32), SampleKind::Float32},
        {format(1, 0, 2, 48000, 16), SampleKind::Int16},
        {format(0xFFFE, 1, 2, 96000, 24), SampleKind::Int24},
        {format(0xFFFE, 1, 8, 48000, 32), SampleKind::Int32},
        {format(3, 0, 2, 48000, 64), SampleKind::Unknown},        // double floats
        {format(1, 0, 2, 48000, 8), SampleKind::Unknown},
        {format(2, 0, 2, 48000, 16), SampleKind::Unknown},        // ADPCM
        {format(0xFFFE, 0x92, 2, 48000, 16), SampleKind::Unknown},  // a compressed pass-through
        {format(0xFFFE, 3, 0, 48000, 32), SampleKind::Unknown},
        {format(0xFFFE, 3, 2, 0, 32), SampleKind::Unknown},
        {format(0xFFFE, 3, 2, 48000000, 32), SampleKind::Unknown},
        {wrongFrame, SampleKind::Unknown},
    };
    for (const Case& c : cases) {
        // The message shows tags and width only, so rows that differ just in channels, rate or
        // frame size print alike.
        EXPECT_EQ(sampleKindOf(c.f), c.kind) << c.f.formatTag << "/" << c.f.subFormatTag << " " << c.f.bitsPerSample;
    }
}

// Mono takes the mean of the pair: (1.0 + 0.0) / 2 = 0.5 and (0.5 - 0.5) / 2 = 0.
TEST(Interleave, MonoAveragesAndExtraChannelsAreSilent) {
    const float left[2] = {1.0f, 0.5f};
    const float right[2] = {0.0f, -0.5f};
    float mono[2];
    interleaveMainPair(left, right, 2, 1, mono);
    EXPECT_EQ(std::vector<float>(mono, mono + 2), (std::vector<float>{0.5f, 0.0f}));
    float six[12];
    // The filler shows that the extra channels are really written with zeros and not merely
    // skipped.
    for (float& s : six) s = 9.0f;
    interleaveMainPair(left, right, 2, 6, six);
    EXPECT_EQ(std::vector<float>(six, six + 12),
              (std::vector<float>{1.0f, 0.0f, 0, 0, 0, 0, 0.5f, -0.5f, 0, 0, 0, 0}));
}

TEST(ConvertToInteger, ClampsScalesAndRoundsHalfAwayFromZero) {
    // 1.5 is clamped to 1 and gives 32767; 0.5 * 32767 = 16383.5 rounds away from zero to 16384.
    // Both signs share one factor, so -1 gives -32767, and NaN comes out at that lower end.
    const float in[] = {1.5f, -1.0f, 0.5f, -0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    uint8_t out16[12];
    convertToInteger(in, 6, SampleKind::Int16, out16);
    const int16_t* s16 = reinterpret_cast<const int16_t*>(out16);
    EXPECT_EQ(std::vector<int16_t>(s16, s16 + 6), (std::vector<int16_t>{32767, -32767, 16384, -16384, 0, -32767}));

    const float in24[] = {0.5f, -1.0f};
    uint8_t out24[6];
    convertToInteger(in24, 2, SampleKind::Int24, out24);
    // 4194303.5 rounds to 4194304 = 0x400000; -8388607 = 0x800001, three bytes little-endian.
    EXPECT_EQ(std::vector<uint8_t>(out24, out24 + 6), (std::vector<uint8_t>{0x00, 0x00, 0x40, 0x01, 0x00, 0x80}));

    const float in32[] = {1.0f, -0.25f};
    int32_t out32[2];
    convertToInteger(in32, 2, SampleKind::Int32, reinterpret_cast<uint8_t*>(out32));
    // A float cannot hold 2147483647 and would round it up to 2147483648, beyond int32_t, so full
    // scale comes out right only with wider arithmetic.
    EXPECT_EQ(out32[0], 2147483647);
    EXPECT_EQ(out32[1], static_cast<int32_t>(std::round(-0.25 * 2147483647.0)));
}

TEST(StreamStatus, ShowsKilohertzAndMilliseconds) {
    // Buffer time is frames over rate: 480 / 48000 is 10.0 ms and 1440 / 44100 is 32.65, shown as
    // 32.7. Whole kilohertz appear without a decimal.
    EXPECT_EQ(streamStatusText(48000, 480), L"48 kHz, buffer 10.0 ms");
    EXPECT_EQ(streamStatusText(44100, 1440), L"44.1 kHz, buffer 32.7 ms");
    EXPECT_EQ(streamStatusText(48000, 1440), L"48 kHz, buffer 30.0 ms");
}

}  // namespace
