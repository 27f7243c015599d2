// FFT tables, bin kernel and the in-place inverse FFT of the Cymbal model.
#include "synth/FftTables.h"

#include <algorithm>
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

// The passes below run on four neighbouring elements at a time, held in locals: every load comes
// before every store, so the compiler can use vector operations without proving that the arrays
// do not overlap. Each element still goes through the butterflies of the radix-2 stages one
// after the other, so the results are those of the stage-by-stage transform.
struct Lanes {
    float re[4], im[4];
    void load(const float* fromRe, const float* fromIm) {
        for (int q = 0; q < 4; ++q) re[q] = fromRe[q], im[q] = fromIm[q];
    }
    void store(float* toRe, float* toIm) const {
        for (int q = 0; q < 4; ++q) toRe[q] = re[q], toIm[q] = im[q];
    }
};

void butterflies(Lanes& low, Lanes& high, const float* c, const float* s) {
    for (int q = 0; q < 4; ++q) butterfly(low.re[q], low.im[q], high.re[q], high.im[q], c[q], s[q]);
}

// The stages of two and four points: their butterflies stay inside one group of four elements.
// Element i is read from (fromRe, fromIm)[order(i)] and written to (re, im)[i]: in place with
// the identity, or straight out of bit-reversed order into a second buffer.
template <class Order>
void firstTwoStages(const FftTables& t, const float* fromRe, const float* fromIm, Order order, float* re, float* im,
                    int n) {
    const float* cw = t.stageCos.data();
    const float* sw = t.stageSin.data();
    for (int g = 0; g < n; g += 4) {
        float r[4], i[4];
        for (int q = 0; q < 4; ++q) r[q] = fromRe[order(g + q)], i[q] = fromIm[order(g + q)];
        butterfly(r[0], i[0], r[1], i[1], cw[0], sw[0]);
        butterfly(r[2], i[2], r[3], i[3], cw[0], sw[0]);
        butterfly(r[0], i[0], r[2], i[2], cw[1], sw[1]);
        butterfly(r[1], i[1], r[3], i[3], cw[2], sw[2]);
        for (int q = 0; q < 4; ++q) re[g + q] = r[q], im[g + q] = i[q];
    }
}

// The stage of s points (s >= 8) on its own.
void oneStage(const FftTables& t, float* re, float* im, int n, int s) {
    const int half = s / 2;
    const float* cw = t.stageCos.data() + half - 1;
    const float* sw = t.stageSin.data() + half - 1;
    for (int start = 0; start < n; start += s) {
        for (int j = 0; j < half; j += 4) {
            Lanes low, high;
            low.load(re + start + j, im + start + j);
            high.load(re + start + half + j, im + start + half + j);
            butterflies(low, high, cw + j, sw + j);
            low.store(re + start + j, im + start + j);
            high.store(re + start + half + j, im + start + half + j);
        }
    }
}

// The stages of s and 2s points (s >= 8) in one pass: in each block of 2s, the elements j,
// j + s/2, j + s and j + 3s/2 meet only each other in these two stages.
void twoStages(const FftTables& t, float* re, float* im, int n, int s) {
    const int h = s / 2;
    const float* c1 = t.stageCos.data() + h - 1;
    const float* s1 = t.stageSin.data() + h - 1;
    const float* c2 = t.stageCos.data() + s - 1;
    const float* s2 = t.stageSin.data() + s - 1;
    for (int start = 0; start < n; start += 2 * s) {
        float* r = re + start;
        float* i = im + start;
        for (int j = 0; j < h; j += 4) {
            Lanes a, b, c, d;
            a.load(r + j, i + j);
            b.load(r + j + h, i + j + h);
            c.load(r + j + s, i + j + s);
            d.load(r + j + s + h, i + j + s + h);
            butterflies(a, b, c1 + j, s1 + j);
            butterflies(c, d, c1 + j, s1 + j);
            butterflies(a, c, c2 + j, s2 + j);
            butterflies(b, d, c2 + j + h, s2 + j + h);
            a.store(r + j, i + j);
            b.store(r + j + h, i + j + h);
            c.store(r + j + s, i + j + s);
            d.store(r + j + s + h, i + j + s + h);
        }
    }
}

// Every stage from 8 points up, two at a time while two remain.
void laterStages(const FftTables& t, float* re, float* im, int n) {
    int s = 8;
    for (; 2 * s <= n; s *= 4) twoStages(t, re, im, n, s);
    if (s <= n) oneStage(t, re, im, n, s);
}

// Z[k] and Z[m - k] for the four pairs k .. k + 3 (0 < k, k + 3 < m/2), in place; see
// realPartOfInverseFft.
void packFourPairs(const float* cw, const float* sw, float* re, float* im, int m, int k) {
    float aRe[4], aIm[4], bRe[4], bIm[4], c1[4], s1[4], c2[4], s2[4];
    for (int q = 0; q < 4; ++q) {
        aRe[q] = re[k + q], aIm[q] = im[k + q], bRe[q] = re[m - k - q], bIm[q] = im[m - k - q];
        c1[q] = cw[k + q], s1[q] = sw[k + q], c2[q] = cw[m - k - q], s2[q] = sw[m - k - q];
    }
    float lowRe[4], lowIm[4], highRe[4], highIm[4];
    for (int q = 0; q < 4; ++q) {
        const float eRe = 0.5f * (aRe[q] + bRe[q]), eIm = 0.5f * (aIm[q] - bIm[q]);
        const float dRe = 0.5f * (aRe[q] - bRe[q]), dIm = 0.5f * (aIm[q] + bIm[q]);
        const float oRe = dRe * c1[q] - dIm * s1[q];
        const float oIm = dRe * s1[q] + dIm * c1[q];
        lowRe[q] = eRe - oIm;
        lowIm[q] = eIm + oRe;
        const float o2Re = -dRe * c2[q] - dIm * s2[q];
        const float o2Im = -dRe * s2[q] + dIm * c2[q];
        highRe[q] = eRe - o2Im;
        highIm[q] = -eIm + o2Re;
    }
    for (int q = 0; q < 4; ++q) re[k + q] = lowRe[q], im[k + q] = lowIm[q];
    for (int q = 0; q < 4; ++q) re[m - k - q] = highRe[q], im[m - k - q] = highIm[q];
}

// The same for one pair; at k = 0 and k = m/2 only bin k is written.
void packPair(const float* cw, const float* sw, float* re, float* im, int m, int k) {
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
    if (mirror == k || mirror == m) return;
    // The mirror pair from the same two inputs: E[m - k] = conj E[k], O[m - k] = -conj(D) w_(m-k).
    const float o2Re = -dRe * cw[mirror] - dIm * sw[mirror];
    const float o2Im = -dRe * sw[mirror] + dIm * cw[mirror];
    re[mirror] = eRe - o2Im;
    im[mirror] = -eIm + o2Re;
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
    firstTwoStages(tables, re, im, [](int i) { return i; }, re, im, n);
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
    packPair(cw, sw, re, im, m, 0);
    int k = 1;
    for (; k + 4 <= m / 2; k += 4) packFourPairs(cw, sw, re, im, m, k);
    for (; k <= m / 2; ++k) packPair(cw, sw, re, im, m, k);

    // Z's transform of m points, in the upper halves: the first stages read Z in bit-reversed
    // order from the lower halves, so it never needs reordering in place.
    float* workRe = re + m;
    float* workIm = im + m;
    const int* reverse = tables.bitReverse.data();
    firstTwoStages(tables, re, im, [reverse](int i) { return reverse[i] >> 1; }, workRe, workIm, m);
    laterStages(tables, workRe, workIm, m);
    std::copy(workRe, workRe + m, re);
    std::copy(workIm, workIm + m, im);
}
