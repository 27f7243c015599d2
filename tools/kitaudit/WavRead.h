// Reads the PCM and float WAV files of recorded drum samples for the audit's reference mode.
#pragma once

#include <string>
#include <vector>

struct MonoSound {
    std::vector<float> samples;   // the mean of the file's channels
    int sampleRate = 0;
};

// 8, 16, 24 or 32-bit integer PCM or 32-bit float, any channel count; false when the file is
// missing, not a WAV file, or in a format not listed.
bool readWavMono(const std::string& path, MonoSound& out);
