// Measurements on rendered audio for the tests: levels, decay, pitch and spectrum.
#pragma once

#include <complex>
#include <vector>

namespace analysis {

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a);

bool allFinite(const std::vector<float>& x);
float peak(const std::vector<float>& x);
float rms(const std::vector<float>& x, int begin = 0, int end = -1);
float dcOffset(const std::vector<float>& x);
// Index of the first sample whose magnitude reaches `threshold`; -1 when none does.
int firstAbove(const std::vector<float>& x, float threshold);
// Seconds from the peak of the 5 ms RMS envelope until it stays `dropDb` below that peak;
// the whole length when it never drops that far.
float decayTime(const std::vector<float>& x, float rate, float dropDb);
// Fundamental by normalised autocorrelation within minHz..maxHz; 0 when nothing periodic is found.
float pitchEstimate(const std::vector<float>& x, float rate, float minHz, float maxHz);
// Magnitude spectrum of the first `size` samples (power of two, Hann window); bin k is k * rate / size.
std::vector<float> magnitudeSpectrum(const std::vector<float>& x, int size);
float spectralCentroid(const std::vector<float>& x, float rate, int size = 8192);
float dominantFrequency(const std::vector<float>& x, float rate, int size = 8192);
// Energy of the whole signal between loHz and hiHz (the band's share of the sum of squares,
// divided by the rate): comparable between renders at different rates.
double bandEnergy(const std::vector<float>& x, float rate, float loHz, float hiHz);
// Share of the spectrum's energy below `hz`.
float energyBelow(const std::vector<float>& x, float rate, float hz, int size = 8192);

}  // namespace analysis
