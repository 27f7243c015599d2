// Hit measures: power spectra of the hit's first milliseconds under a falling half Hann window
// (full weight on the attack, none at the window's end), and envelopes of short RMS windows.
#include "tools/kitaudit/HitMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tests/support/AudioAnalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinSpectrumSize = 16384;   // 2.9 Hz bins at 48 kHz, fine enough below 200 Hz
constexpr float kOnsetDb = 40.0f;

struct PowerSpectrum {
    std::vector<double> power;   // bin k is k * binHz
    double binHz = 0.0;

    // Sum of the power in lowHz <= f < highHz, bin 0 (DC) left out.
    double sum(double lowHz, double highHz) const {
        double total = 0.0;
        for (std::size_t k = 1; k < power.size(); ++k) {
            const double f = static_cast<double>(k) * binHz;
            if (f >= lowHz && f < highHz) total += power[k];
        }
        return total;
    }
};

// Power spectrum of the first `seconds` of `hit` under a falling half Hann window.
PowerSpectrum onsetSpectrum(const std::vector<float>& hit, float rate, float seconds) {
    const std::size_t length = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(seconds * rate)));
    std::size_t size = kMinSpectrumSize;
    while (size < length) size *= 2;
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < length && i < hit.size(); ++i) {
        const double window = 0.5 + 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(length));
        a[i] = hit[i] * window;
    }
    analysis::fft(a);
    PowerSpectrum spectrum;
    spectrum.binHz = static_cast<double>(rate) / static_cast<double>(size);
    spectrum.power.resize(size / 2);
    for (std::size_t k = 0; k < size / 2; ++k) spectrum.power[k] = std::norm(a[k]);
    return spectrum;
}

float centroidOf(const PowerSpectrum& s) {
    double weighted = 0.0, total = 0.0;
    for (std::size_t k = 1; k < s.power.size(); ++k) {
        weighted += s.power[k] * static_cast<double>(k) * s.binHz;
        total += s.power[k];
    }
    return total > 0.0 ? static_cast<float>(weighted / total) : 0.0f;
}

float shareOf(const PowerSpectrum& s, double lowHz, double highHz) {
    const double total = s.sum(0.0, 1e9);
    return total > 0.0 ? static_cast<float>(s.sum(lowHz, highHz) / total) : 0.0f;
}

float dominantOf(const PowerSpectrum& s) {
    std::size_t best = 1;
    for (std::size_t k = 1; k < s.power.size(); ++k) {
        if (s.power[k] > s.power[best]) best = k;
    }
    return static_cast<float>(static_cast<double>(best) * s.binHz);
}

// Geometric over arithmetic mean of the power in 50 Hz..16 kHz (or the Nyquist frequency).
float flatnessOf(const PowerSpectrum& s) {
    const double top = std::min(16000.0, s.binHz * static_cast<double>(s.power.size()));
    double maxPower = 0.0;
    for (double p : s.power) maxPower = std::max(maxPower, p);
    if (maxPower <= 0.0) return 0.0f;
    const double floor = maxPower * 1e-12;
    double logSum = 0.0, sum = 0.0;
    int count = 0;
    for (std::size_t k = 1; k < s.power.size(); ++k) {
        const double f = static_cast<double>(k) * s.binHz;
        if (f < 50.0 || f >= top) continue;
        const double p = std::max(s.power[k], floor);
        logSum += std::log(p);
        sum += p;
        ++count;
    }
    return count > 0 ? static_cast<float>(std::exp(logSum / count) / (sum / count)) : 0.0f;
}

// Seconds from the start of `hit` to the peak of its 2 ms RMS envelope (0.5 ms steps).
float attackOf(const std::vector<float>& hit, float rate) {
    const int window = std::max(1, static_cast<int>(rate * 0.002f));
    const int step = std::max(1, window / 4);
    float best = 0.0f;
    int bestAt = 0;
    for (int begin = 0; begin + window <= static_cast<int>(hit.size()); begin += step) {
        const float level = analysis::rms(hit, begin, begin + window);
        if (level > best) {
            best = level;
            bestAt = begin;
        }
    }
    return static_cast<float>(bestAt) / rate;
}

}  // namespace

HitMeasures measureHit(const std::vector<float>& mono, float rate) {
    HitMeasures m;
    const float top = analysis::peak(mono);
    if (top <= 0.0f || mono.empty()) return m;
    const int onset = analysis::firstAbove(mono, top * std::pow(10.0f, -kOnsetDb / 20.0f));
    const std::vector<float> hit(mono.begin() + std::max(0, onset), mono.end());
    const PowerSpectrum first100 = onsetSpectrum(hit, rate, 0.1f);
    m.centroidHz = centroidOf(first100);
    m.lowShare = shareOf(first100, 0.0, 200.0);
    m.bodyShare = shareOf(first100, 150.0, 400.0);
    m.dominantHz = dominantOf(onsetSpectrum(hit, rate, 0.2f));
    m.flatness = flatnessOf(onsetSpectrum(hit, rate, 0.05f));
    m.decaySeconds = analysis::decayTime(hit, rate, 40.0f);
    m.attackSeconds = attackOf(hit, rate);
    return m;
}
