// Shared radix-2 tables for the Cymbal model's inverse FFT, and the Hann bin kernel; built once
// per process on first use and only read afterwards.
#pragma once

#include <vector>

struct FftTables {
    int size = 0;
    std::vector<int> bitReverse;   // size entries
    std::vector<float> cosTable;   // size / 2 entries: cos(2 pi k / size)
    std::vector<float> sinTable;
    // The same twiddles laid out per stage, so each stage reads them in a row: the stage of s
    // points starts at s / 2 - 1 and holds cos and sin(2 pi j / s) for j < s / 2.
    std::vector<float> stageCos;   // size - 1 entries
    std::vector<float> stageSin;
};

// The tables for 1024, 2048 or 4096 points; nullptr for any other size.
const FftTables* fftTablesFor(int size);

constexpr int kBinKernelPoints = 257;   // 32 points per bin over -4 .. +4 bins
// Spectrum of a Hann window sampled at 1/32 bin: k[i] = 0.5 sinc(a) + 0.25 (sinc(a-1) + sinc(a+1)).
const float* binKernel();

// The 8 taps one partial writes, with the alternating sign (-1)^b that centres each grain, placed
// in a row of 12 that starts at the aligned group of 4 bins holding the partial's first bin:
// row (o * 33 + f) * 12 holds zeros, then k[32 - f + 32 j] * (-1)^(o + j) at o + j for j < 8, then
// zeros; o is the first bin's offset in its group (0..3), f the bin fraction (0..32). Adding the
// zeros changes no bin: a sum that starts at +0 is never -0, and x + 0 is x.
constexpr int kBinKernelTaps = 8;
constexpr int kBinFractions = 33;
constexpr int kBinKernelRowWidth = 12;
const float* binKernelRows();

// In place, unscaled, multiplying by e^(+i theta): the inverse direction, of `points` (the
// tables' size or half of it).
void inverseFft(const FftTables& tables, float* re, float* im, int points);

// The real part of the unscaled inverse FFT of a spectrum X that is zero outside bins
// 1 .. size/2 - 1, through one complex FFT of half the size: re and im hold `size` floats; on
// entry [0 .. size/2] hold X (entries 0 and size/2 zero); on return sample 2m is re[m] and
// sample 2m + 1 is im[m] for m < size/2, and the upper halves hold the same again.
void realPartOfInverseFft(const FftTables& tables, float* re, float* im);
