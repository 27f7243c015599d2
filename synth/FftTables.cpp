// FFT tables, bin kernel and the in-place inverse FFT of the Cymbal model.
#include "synth/FftTables.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

FftTables buildTables(int size) {
    FftTables t;
    t.size = size;
    int bits = 0;
    while ((1 << bits) < size) ++bits;
    t.bitReverse.resize(size);
    for (int i = 0; i < size; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
        t.bitReverse[i] = r;
    }
    t.cosTable.resize(size / 2);
    t.sinTable.resize(size / 2);
    for (int k = 0; k < size / 2; ++k) {
        t.cosTable[k] = static_cast<float>(std::cos(2.0 * kPi * k / size));
        t.sinTable[k] = static_cast<float>(std::sin(2.0 * kPi * k / size));
    }
    t.stageCos.resize(size - 1);
    t.stageSin.resize(size - 1);
    for (int s = 2; s <= size; s *= 2) {
        for (int j = 0; j < s / 2; ++j) {
            t.stageCos[s / 2 - 1 + j] = t.cosTable[j * (size / s)];
            t.stageSin[s / 2 - 1 + j] = t.sinTable[j * (size / s)];
        }
    }
    return t;
}

double sinc(double x) {
    if (std::fabs(x) < 1e-9) return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}

struct BinKernel {
    float points[kBinKernelPoints];
    BinKernel() {
        for (int i = 0; i < kBinKernelPoints; ++i) {
            const double a = i / 32.0 - 4.0;
            points[i] = static_cast<float>(0.5 * sinc(a) + 0.25 * sinc(a - 1.0) + 0.25 * sinc(a + 1.0));
        }
    }
};

struct BinKernelRows {
    float taps[4 * kBinFractions * kBinKernelRowWidth] = {};
    explicit BinKernelRows(const float* kernel) {
        for (int offset = 0; offset < 4; ++offset) {
            for (int fraction = 0; fraction < kBinFractions; ++fraction) {
                float* row = taps + (offset * kBinFractions + fraction) * kBinKernelRowWidth;
                for (int j = 0; j < kBinKernelTaps; ++j) {
                    const float sign = ((offset + j) & 1) ? -1.0f : 1.0f;
                    row[offset + j] = kernel[32 - fraction + 32 * j] * sign;
                }
            }
        }
    }
};

// One radix-2 butterfly: t = upper * (c + i s); upper = lower - t, lower += t.
inline void butterfly(float& lowRe, float& lowIm, float& highRe, float& highIm, float c, float s) {
    const float tRe = highRe * c - highIm * s;
    const float tIm = highRe * s + highIm * c;
    highRe = lowRe - tRe;
    highIm = lowIm - tIm;
    lowRe += tRe;
    lowIm += tIm;
}

// The stages of two and four points: their butterflies stay inside one group of four elements,
// so both run on the group held in locals.
void firstTwoStages(const FftTables& t, float* re, float* im, int n) {
    const float* cw = t.stageCos.data();
    const float* sw = t.stageSin.data();
    for (int g = 0; g < n; g += 4) {
        float r0 = re[g], r1 = re[g + 1], r2 = re[g + 2], r3 = re[g + 3];
        float i0 = im[g], i1 = im[g + 1], i2 = im[g + 2], i3 = im[g + 3];
        butterfly(r0, i0, r1, i1, cw[0], sw[0]);
        butterfly(r2, i2, r3, i3, cw[0], sw[0]);
        butterfly(r0, i0, r2, i2, cw[1], sw[1]);
        butterfly(r1, i1, r3, i3, cw[2], sw[2]);
        re[g] = r0, re[g + 1] = r1, re[g + 2] = r2, re[g + 3] = r3;
        im[g] = i0, im[g + 1] = i1, im[g + 2] = i2, im[g + 3] = i3;
    }
}

// Four neighbouring butterflies of one stage. Every load comes before every store, so the
// compiler can run them as vector operations without proving that the arrays do not overlap.
inline void fourButterflies(float* lowRe, float* lowIm, float* highRe, float* highIm, const float* cw,
                            const float* sw) {
    float lr[4], li[4], hr[4], hi[4], c[4], s[4];
    for (int k = 0; k < 4; ++k) {
        lr[k] = lowRe[k], li[k] = lowIm[k], hr[k] = highRe[k], hi[k] = highIm[k];
        c[k] = cw[k], s[k] = sw[k];
    }
    for (int k = 0; k < 4; ++k) butterfly(lr[k], li[k], hr[k], hi[k], c[k], s[k]);
    for (int k = 0; k < 4; ++k) {
        lowRe[k] = lr[k], lowIm[k] = li[k], highRe[k] = hr[k], highIm[k] = hi[k];
    }
}

void laterStages(const FftTables& t, float* re, float* im, int n) {
    for (int s = 8; s <= n; s *= 2) {
        const int half = s / 2;
        const float* cw = t.stageCos.data() + half - 1;
        const float* sw = t.stageSin.data() + half - 1;
        for (int start = 0; start < n; start += s) {
            for (int j = 0; j < half; j += 4) {
                fourButterflies(re + start + j, im + start + j, re + start + half + j, im + start + half + j, cw + j,
                                sw + j);
            }
        }
    }
}

}  // namespace

const FftTables* fftTablesFor(int size) {
    // Function-local statics: thread-safe one-time construction, alive until the process ends.
    switch (size) {
        case 1024: { static const FftTables t = buildTables(1024); return &t; }
        case 2048: { static const FftTables t = buildTables(2048); return &t; }
        case 4096: { static const FftTables t = buildTables(4096); return &t; }
        default: return nullptr;
    }
}

const float* binKernel() {
    static const BinKernel kernel;
    return kernel.points;
}

const float* binKernelRows() {
    static const BinKernelRows rows(binKernel());
    return rows.taps;
}

void inverseFft(const FftTables& tables, float* re, float* im, int points) {
    const int n = points;
    // Reversing log2(size) bits of i < size/2 gives twice the reversal of log2(size/2) bits.
    const int shift = points == tables.size ? 0 : 1;
    const int* reverse = tables.bitReverse.data();
    for (int i = 0; i < n; ++i) {
        const int j = reverse[i] >> shift;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    firstTwoStages(tables, re, im, n);
    laterStages(tables, re, im, n);
}

void realPartOfInverseFft(const FftTables& tables, float* re, float* im) {
    // With Y the Hermitian spectrum X/2 + conj-mirror (whose inverse is real and equals Re of
    // X's inverse), even samples have the spectrum E[k] = Y[k] + Y[k + n/2] and odd samples
    // O[k] = (Y[k] - Y[k + n/2]) e^(i 2 pi k / n); Z = E + i O packs both into n/2 points.
    const int n = tables.size;
    const int m = n / 2;
    const float* cw = tables.cosTable.data();
    const float* sw = tables.sinTable.data();
    for (int k = 0; k <= m / 2; ++k) {
        const int mirror = m - k;   // X[k + n/2] = conj(X[n/2 - k]) by symmetry
        const float aRe = re[k], aIm = im[k];
        const float bRe = re[mirror], bIm = im[mirror];
        // E[k] = (A + conj B) / 2, D = (A - conj B) / 2, O[k] = D w_k.
        const float eRe = 0.5f * (aRe + bRe), eIm = 0.5f * (aIm - bIm);
        const float dRe = 0.5f * (aRe - bRe), dIm = 0.5f * (aIm + bIm);
        const float oRe = dRe * cw[k] - dIm * sw[k];
        const float oIm = dRe * sw[k] + dIm * cw[k];
        re[k] = eRe - oIm;
        im[k] = eIm + oRe;
        if (mirror == k || mirror == m) continue;
        // The mirror pair from the same two inputs: E[m - k] = conj E[k], O[m - k] = -conj(D) w_(m-k).
        const float o2Re = -dRe * cw[mirror] - dIm * sw[mirror];
        const float o2Im = -dRe * sw[mirror] + dIm * cw[mirror];
        re[mirror] = eRe - o2Im;
        im[mirror] = -eIm + o2Re;
    }
    inverseFft(tables, re, im, m);
}
