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
    const float* cw = tables.cosTable.data();
    const float* sw = tables.sinTable.data();
    for (int s = 2; s <= n; s *= 2) {
        const int half = s / 2;
        const int stride = tables.size / s;   // cos(2 pi j / s) in the tables' own steps
        for (int start = 0; start < n; start += s) {
            float* lowRe = re + start;
            float* lowIm = im + start;
            float* highRe = lowRe + half;
            float* highIm = lowIm + half;
            for (int j = 0; j < half; ++j) {
                const float c = cw[j * stride];
                const float sn = sw[j * stride];
                const float tRe = highRe[j] * c - highIm[j] * sn;
                const float tIm = highRe[j] * sn + highIm[j] * c;
                highRe[j] = lowRe[j] - tRe;
                highIm[j] = lowIm[j] - tIm;
                lowRe[j] += tRe;
                lowIm[j] += tIm;
            }
        }
    }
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
