// Test-side audio measurements (not on any audio path: allocation is fine here).
#include "tests/support/AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace analysis {

namespace {

// Measures rendered audio held in float vectors: levels and decay in the time domain, pitch by
// autocorrelation, and spectral figures built on one in-place FFT. magnitudeSpectrum windows the
// opening samples and calls fft, and the centroid, dominant frequency and energy share read its
// bins; bandEnergy instead transforms the whole signal unwindowed. Nothing is kept between calls,
// so they can be made in any order.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal order: j counts up with its carry running from the top bit down. Swapping only
    // when i < j exchanges each pair once; for n = 8 these are 1 with 4 and 3 with 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins pairs of half-length transforms. The result is unscaled, so bin magnitudes
    // grow with n and callers comparing energies must divide by it.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

bool allFinite(const std::vector<float>& x) {
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

float peak(const std::vector<float>& x) {
    float p = 0.0f;
    // A NaN fails the comparison inside std::max and leaves p unchanged, so only allFinite reveals
    // one.
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

float rms(const std::vector<float>& x, int begin, int end) {
    // A negative or too large end means the end of the signal; begin is not clamped and must not
    // be negative.
    if (end < 0 || end > static_cast<int>(x.size())) end = static_cast<int>(x.size());
    if (begin >= end) return 0.0f;
    double sum = 0.0;
    for (int i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / (end - begin)));
}

float dcOffset(const std::vector<float>& x) {
    if (x.empty()) return 0.0f;
    double sum = 0.0;
    for (float v : x) sum += v;
    return static_cast<float>(sum / static_cast<double>(x.size()));
}

int firstAbove(const std::vector<float>& x, float threshold) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) >= threshold) return static_cast<int>(i);
    }
    return -1;
}

float decayTime(const std::vector<float>& x, float rate, float dropDb) {
    const int window = std::max(1, static_cast<int>(rate * 0.005f));
    std::vector<float> envelope;
    // Only whole windows count, so a signal shorter than one gives 0.
    for (std::size_t i = 0; i + window <= x.size(); i += window) {
        envelope.push_back(rms(x, static_cast<int>(i), static_cast<int>(i) + window));
    }
    if (envelope.empty()) return 0.0f;
    const auto top = std::max_element(envelope.begin(), envelope.end());
    const float limit = *top * std::pow(10.0f, -dropDb / 20.0f);
    std::size_t last = static_cast<std::size_t>(top - envelope.begin());
    // Scans to the end instead of stopping at the first dip, so a later swell above the limit
    // extends the decay. Peak in window 2 and last loud window 5 give 4 windows, 20 ms; silence
    // gives one window.
    for (std::size_t i = last; i < envelope.size(); ++i) {
        if (envelope[i] > limit) last = i;
    }
    const std::size_t peakIndex = static_cast<std::size_t>(top - envelope.begin());
    return static_cast<float>((last + 1 - peakIndex) * window) / rate;
}

float pitchEstimate(const std::vector<float>& x, float rate, float minHz, float maxHz) {
    const int minLag = std::max(2, static_cast<int>(rate / maxHz));
    const int maxLag = static_cast<int>(rate / minHz);
    // Every lag sums the same n products, and the largest index, n - 1 + maxLag + 1, is the last
    // sample.
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    if (n <= minLag) return 0.0f;
    // One lag beyond maxLag is scored so that the peak test there has a right-hand neighbour.
    std::vector<double> score(maxLag + 2, 0.0);
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double cross = 0.0, energyA = 0.0, energyB = 0.0;
        for (int i = 0; i < n; ++i) {
            cross += static_cast<double>(x[i]) * x[i + lag];
            energyA += static_cast<double>(x[i]) * x[i];
            energyB += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        score[lag] = energyA > 0 && energyB > 0 ? cross / std::sqrt(energyA * energyB) : 0.0;
    }
    // The first strong peak, so that a multiple of the period is not chosen.
    const double best = *std::max_element(score.begin() + minLag, score.begin() + maxLag + 1);
    if (best < 0.3) return 0.0f;
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        if (score[lag] >= 0.9 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
            const double a = score[lag - 1], b = score[lag], c = score[lag + 1];
            const double denom = a - 2 * b + c;
            // Vertex of the parabola through the three scores gives a fractional lag: 0.8, 1.0,
            // 0.9 yield 0.5 * -0.1 / -0.3, about +0.17 samples.
            const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
            return static_cast<float>(rate / (lag + offset));
        }
    }
    return 0.0f;
}

std::vector<float> magnitudeSpectrum(const std::vector<float>& x, int size) {
    std::vector<std::complex<double>> a(size);
    // A shorter input is padded with zeros, while the window still spans size.
    for (int i = 0; i < size && i < static_cast<int>(x.size()); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (size - 1));
        a[i] = x[i] * hann;
    }
    fft(a);
    std::vector<float> magnitude(size / 2);
    for (int k = 0; k < size / 2; ++k) magnitude[k] = static_cast<float>(std::abs(a[k]));
    return magnitude;
}

double bandEnergy(const std::vector<float>& x, float rate, float loHz, float hiHz) {
    // Zero padding up to a power of two adds no energy.
    std::size_t size = 1;
    while (size < x.size()) size <<= 1;
    std::vector<std::complex<double>> a(size);
    std::copy(x.begin(), x.end(), a.begin());
    fft(a);
    // Parseval: the positive half counts twice, bin k lies at k * rate / size.
    double sum = 0.0;
    for (std::size_t k = 1; k < size / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(size);
        // The half-open range keeps adjoining bands from counting a bin twice.
        if (hz >= loHz && hz < hiHz) sum += std::norm(a[k]);
    }
    // Dividing by size undoes the FFT's gain, and by rate turns a sum into a time integral: one
    // second of a full-scale sine gives 0.5 at 48 or 96 kHz.
    return 2.0 * sum / (static_cast<double>(size) * rate);
}

float spectralCentroid(const std::vector<float>& x, float rate, int size) {
    const std::vector<float> m = magnitudeSpectrum(x, size);
    double weighted = 0.0, total = 0.0;
    // Bin 0 is skipped so that a DC offset does not pull the centroid down.
    for (std::size_t k = 1; k < m.size(); ++k) {
        const double power = static_cast<double>(m[k]) * m[k];
        weighted += power * k * rate / size;
        total += power;
    }
    return total > 0 ? static_cast<float>(weighted / total) : 0.0f;
}

float dominantFrequency(const std::vector<float>& x, float rate, int size) {
    const std::vector<float> m = magnitudeSpectrum(x, size);
    // The answer is a whole bin, in steps of 5.86 Hz at 48 kHz and 8192; silence reports bin 1,
    // not 0.
    const auto top = std::max_element(m.begin() + 1, m.end());
    return static_cast<float>(top - m.begin()) * rate / size;
}

float energyBelow(const std::vector<float>& x, float rate, float hz, int size) {
    const std::vector<float> m = magnitudeSpectrum(x, size);
    double below = 0.0, total = 0.0;
    for (std::size_t k = 1; k < m.size(); ++k) {
        const double power = static_cast<double>(m[k]) * m[k];
        total += power;
        if (k * rate / size < hz) below += power;
    }
    return total > 0 ? static_cast<float>(below / total) : 0.0f;
}

}  // namespace analysis
