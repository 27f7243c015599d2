// Shared radix-2 tables for the Cymbal model's inverse FFT, and the Hann bin kernel; built once
// per process on first use and only read afterwards.
#pragma once

#include <vector>

struct FftTables {
    int size = 0;
    std::vector<int> bitReverse;   // size entries
    std::vector<float> cosTable;   // size / 2 entries: cos(2 pi k / size)
    std::vector<float> sinTable;
};

// The tables for 1024, 2048 or 4096 points; nullptr for any other size.
const FftTables* fftTablesFor(int size);

constexpr int kBinKernelPoints = 257;   // 32 points per bin over -4 .. +4 bins
// Spectrum of a Hann window sampled at 1/32 bin: k[i] = 0.5 sinc(a) + 0.25 (sinc(a-1) + sinc(a+1)).
const float* binKernel();

// In place, unscaled, multiplying by e^(+i theta): the inverse direction.
void inverseFft(const FftTables& tables, float* re, float* im);
