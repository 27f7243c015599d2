// The hit measures on signals whose answers are known, and the audit's WAV reader on files the
// library writes and on a small integer PCM file: both sides of a comparison with recordings rest
// on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "library/WavFile.h"
#include "tools/kitaudit/HitMeasure.h"
#include "tools/kitaudit/WavRead.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr double kPi = 3.14159265358979323846;

// A decaying sine (60 dB over `decaySeconds`) after `silenceSeconds` of silence.
std::vector<float> decayingSine(float hz, float decaySeconds, float silenceSeconds, float seconds = 2.0f) {
    // Whole samples of silence: 0.08 s at 48000 Hz gives 3840. The vector keeps its full length,
    // so silence in front shortens the tail instead of lengthening the signal.
    const int silence = static_cast<int>(silenceSeconds * kRate);
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate), 0.0f);
    // Time counts from the first sounding sample, so envelope and phase start alike whatever the
    // silence before them. Two signals differing only in silence therefore hold the same stroke,
    // merely shifted.
    for (std::size_t i = silence; i < x.size(); ++i) {
        const double t = static_cast<double>(i - silence) / kRate;
        // exp(-6.9) is about 0.001, which is -60 dB, so the envelope has fallen by 60 dB when t
        // reaches `decaySeconds`. Level falls linearly in dB, so any smaller drop takes its
        // proportional share of that time.
        x[i] = static_cast<float>(0.5 * std::exp(-6.9 * t / decaySeconds) * std::sin(2 * kPi * hz * t));
    }
    return x;
}

std::vector<float> whiteNoise(float seconds) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    // The fixed seed gives the same samples on every run, so the thresholds never meet an unlucky
    // draw. It must not be zero, because the shifts and xors below would then yield zero for ever.
    std::uint32_t state = 12345;
    for (float& v : x) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Reading the 32 bits as signed centres the noise on zero, and the factor 2^-32 brings it
        // to -0.5..0.5.
        v = static_cast<float>(static_cast<std::int32_t>(state)) * 0x1p-32f;
    }
    return x;
}

TEST(HitMeasure, ASineIsLowTonalAndDecaysAsItWasMade) {
    struct Case {
        float hz;
        float lowShare, bodyShare;   // expected, within 0.05
    };
    // One sine for each outcome: 100 Hz lies below the 200 Hz limit of the low share, 250 Hz in
    // the body band, and 1000 Hz above both, so neither share may claim it.
    const Case cases[] = {{100.0f, 1.0f, 0.0f}, {250.0f, 0.0f, 1.0f}, {1000.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        const HitMeasures m = measureHit(decayingSine(c.hz, 0.9f, 0.0f), kRate);
        EXPECT_NEAR(m.dominantHz, c.hz, 4.0f);
        EXPECT_NEAR(m.centroidHz, c.hz, 0.1f * c.hz);
        EXPECT_NEAR(m.lowShare, c.lowShare, 0.05f);
        EXPECT_NEAR(m.bodyShare, c.bodyShare, 0.05f);
        EXPECT_NEAR(m.decaySeconds, 0.6f, 0.02f) << "40 of the 60 dB";
        // The envelope is highest at the start, so the sine peaks within its first quarter cycle.
        // That takes 2.5 ms at 100 Hz, the slowest case, just under this limit.
        EXPECT_LT(m.attackSeconds, 0.003f);
        EXPECT_LT(m.flatness, 0.01f);
    }
}

TEST(HitMeasure, LeadingSilenceOfARecordingIsNotMeasured) {
    const HitMeasures prompt = measureHit(decayingSine(250.0f, 0.5f, 0.0f), kRate);
    // Counting the 80 ms of silence would lengthen decay or attack by far more than the tolerances
    // of 6 ms and 1 ms. The tail lost at the end is far below the 40 dB point, which comes after
    // about 0.33 s.
    const HitMeasures late = measureHit(decayingSine(250.0f, 0.5f, 0.08f), kRate);
    EXPECT_NEAR(late.centroidHz, prompt.centroidHz, 1.0f);
    EXPECT_NEAR(late.bodyShare, prompt.bodyShare, 0.01f);
    EXPECT_NEAR(late.decaySeconds, prompt.decaySeconds, 0.006f);
    EXPECT_NEAR(late.attackSeconds, prompt.attackSeconds, 0.001f);
}

TEST(HitMeasure, NoiseIsFlatAndSilenceMeasuresNothing) {
    const HitMeasures noise = measureHit(whiteNoise(0.3f), kRate);
    EXPECT_GT(noise.flatness, 0.4f) << "a periodogram of white noise sits near 0.56";
    // White noise has equal energy at all frequencies up to 24 kHz, which puts its centroid near
    // 12 kHz; the bound leaves room for the scatter of a short signal.
    EXPECT_GT(noise.centroidHz, 9000.0f);
    // With no energy at all, a ratio of sums would be 0/0. The exact comparisons below demand a
    // plain zero, and a NaN would fail them.
    const HitMeasures silence = measureHit(std::vector<float>(4800, 0.0f), kRate);
    EXPECT_EQ(silence.centroidHz, 0.0f);
    EXPECT_EQ(silence.flatness, 0.0f);
}

TEST(WavRead, ReadsTheLibrarysFilesAndIntegerPcmAndRefusesOthers) {
    std::random_device random;
    // The random suffix keeps test runs at the same time from writing into each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tumbrello-wavread-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    // 24-bit stereo as the library writes it: the mean of the channels comes back.
    const std::vector<float> stereo = {0.5f, -0.25f, 0.125f, 0.125f, -1.0f, 0.0f};
    ASSERT_TRUE(writeWavFile((folder / "stereo.wav").string(), stereo, 44100));
    MonoSound sound;
    ASSERT_TRUE(readWavMono((folder / "stereo.wav").string(), sound));
    EXPECT_EQ(sound.sampleRate, 44100);
    ASSERT_EQ(sound.samples.size(), 3u);
    EXPECT_NEAR(sound.samples[0], 0.125f, 1e-6f);
    EXPECT_NEAR(sound.samples[1], 0.125f, 1e-6f);
    EXPECT_NEAR(sound.samples[2], -0.5f, 1e-6f);

    // 16-bit mono with an odd-sized chunk before "data", which must be skipped with its pad byte.
    std::vector<unsigned char> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0xBB, 0, 0,
                                        0, 0x77, 1, 0, 2, 0, 16, 0,
                                        'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0,
                                        'd', 'a', 't', 'a', 4, 0, 0, 0, 0x00, 0x40, 0x00, 0xC0};
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read.
    std::ofstream((folder / "mono16.wav").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // `sound` still holds the three stereo samples, so the size check below also shows that a read
    // replaces earlier contents. The RIFF size in the header is zero, so the reader must manage
    // without it.
    ASSERT_TRUE(readWavMono((folder / "mono16.wav").string(), sound));
    EXPECT_EQ(sound.sampleRate, 48000);
    ASSERT_EQ(sound.samples.size(), 2u);
    // The data bytes are little-endian: 00 40 is 0x4000 = 16384, and 16384 / 32768 = 0.5; 00 C0 is
    // -16384 and gives -0.5.
    EXPECT_FLOAT_EQ(sound.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(sound.samples[1], -0.5f);

    // Offset 20 is the low byte of the format tag: 12 bytes of RIFF header, then 8 of chunk
    // header. Nothing else changes, so the refusal can only come from the tag.
    bytes[20] = 2;   // ADPCM
    std::ofstream((folder / "adpcm.wav").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(readWavMono((folder / "adpcm.wav").string(), sound));
    EXPECT_FALSE(readWavMono((folder / "missing.wav").string(), sound));
    std::filesystem::remove_all(folder);
}

}  // namespace
