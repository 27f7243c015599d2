// WAV files: header fields, sample coding and the header agreeing with the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library/WavFile.h"
#include "tests/library/TempFolder.h"

namespace {

// Builds WAV images from interleaved stereo floats and checks the header fields, the 24-bit sample
// bytes and the files written from them. u32At(), u16At() and tagAt() read little-endian numbers
// and text at fixed offsets, and they expect the caller to have checked the size first. The data
// begins at byte 44 and takes 6 bytes per frame.
uint32_t u32At(const std::vector<unsigned char>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, as a value of 0x80 or more would
    // otherwise reach the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t u16At(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::string tagAt(const std::vector<unsigned char>& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(WavFile, HeaderOfOneSecondAt48k) {
    const std::vector<float> samples(2 * 48000, 0.25f);
    const std::vector<unsigned char> image = wavFileImage(samples, 48000);
    ASSERT_EQ(image.size(), 44u + 288000u);
    EXPECT_EQ(tagAt(image, 0, 4), "RIFF");
    // The size in the RIFF header leaves out its own first 8 bytes: 288,044 - 8.
    EXPECT_EQ(u32At(image, 4), 288036u);
    EXPECT_EQ(tagAt(image, 8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(image, 16), 16u);
    // Format 1 is plain PCM. The fields after it depend on each other: 2 channels of 24 bits make
    // 6 bytes per frame, and 48,000 frames make 288,000 bytes per second.
    EXPECT_EQ(u16At(image, 20), 1u);
    EXPECT_EQ(u16At(image, 22), 2u);
    EXPECT_EQ(u32At(image, 24), 48000u);
    EXPECT_EQ(u32At(image, 28), 288000u);
    EXPECT_EQ(u16At(image, 32), 6u);
    EXPECT_EQ(u16At(image, 34), 24u);
    EXPECT_EQ(tagAt(image, 36, 4), "data");
    EXPECT_EQ(u32At(image, 40), 288000u);
}

TEST(WavFile, SamplesAreClampedRoundedHalfAwayAndLittleEndian) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples = {1.0f, -1.0f, 0.5f, 2.0f, nan, -0.5f, 0.0f, -3.0f,
                                        std::numeric_limits<float>::infinity(), 1.0f / 8388607.0f};
    const std::vector<unsigned char> image = wavFileImage(samples, 22050);
    // Full scale is 8388607 on both sides, so -1 becomes 0x800001, not 0x800000. 0.5 gives
    // 4194303.5 and rounds away from zero to 0x400000, and -0.5 mirrors it as 0xc00000. NaN
    // becomes 0, and values beyond full scale, infinity included, are held at it.
    const std::vector<unsigned char> expected = {0xff, 0xff, 0x7f, 0x01, 0x00, 0x80, 0x00, 0x00, 0x40,
                                                 0xff, 0xff, 0x7f, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0,
                                                 0x00, 0x00, 0x00, 0x01, 0x00, 0x80, 0xff, 0xff, 0x7f,
                                                 0x01, 0x00, 0x00};
    ASSERT_EQ(image.size(), 44u + expected.size());
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 44, image.end()), expected);
}

TEST(WavFile, HeaderAgreesWithTheBytesWritten) {
    TempFolder folder;
    const std::string path = folder.text("Pad \xC3\xA9 1.wav");
    // Odd counts end in half a frame, which is dropped: 7 samples give 3 frames and 1 sample gives
    // none. The same path is used again, so each write also replaces the file before it.
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{512}}) {
        ASSERT_TRUE(writeWavFile(path, std::vector<float>(count, 0.1f), 48000)) << count;
        const std::vector<unsigned char> file = fileBytes(u8path(path));
        const std::size_t frames = count / 2;
        ASSERT_EQ(file.size(), 44 + 6 * frames) << count;
        EXPECT_EQ(u32At(file, 4), file.size() - 8);
        EXPECT_EQ(u32At(file, 40), file.size() - 44);
    }
}

TEST(WavFile, RefusesRatesTheHeaderCannotHold) {
    TempFolder folder;
    const std::string path = folder.text("x.wav");
    writeText(u8path(path), "old");
    // At 800,000,000 Hz the bytes per second would be 4.8 billion, more than a 32-bit field can
    // hold.
    for (int rate : {0, -48000, 800000000}) {
        EXPECT_TRUE(wavFileImage({0.0f, 0.0f}, rate).empty()) << rate;
        EXPECT_FALSE(writeWavFile(path, {0.0f, 0.0f}, rate)) << rate;
    }
    // Three bytes is the length of the text written before the loop.
    EXPECT_EQ(fileBytes(u8path(path)).size(), 3u) << "a refused write keeps the old file";
    EXPECT_FALSE(writeWavFile(folder.text("missing/x.wav"), {0.0f, 0.0f}, 48000));
}

}  // namespace
