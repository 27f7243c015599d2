// 24-bit stereo PCM WAV files.
#pragma once

#include <string>
#include <vector>

// samples are interleaved stereo frames. False when the file cannot be opened or written.
bool writeWavFile(const std::string& pathUtf8, const std::vector<float>& samples, int sampleRate);

// The whole file image that writeWavFile stores.
std::vector<unsigned char> wavFileImage(const std::vector<float>& samples, int sampleRate);
