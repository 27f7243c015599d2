// 24-bit stereo PCM WAV files.
#pragma once

#include <string>
#include <vector>

// samples are interleaved stereo frames (a lone last sample is dropped). False when the file
// cannot be written; the file it replaces then stays as it was.
bool writeWavFile(const std::string& pathUtf8, const std::vector<float>& samples, int sampleRate);

// The whole file image that writeWavFile stores; empty when the sizes or the rate do not fit
// the header's 32-bit fields.
std::vector<unsigned char> wavFileImage(const std::vector<float>& samples, int sampleRate);
