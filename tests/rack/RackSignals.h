// Test signals and a block-wise renderer for the effect rack and its stages.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "mixer/FxRack.h"

namespace racktest {

// Makes deterministic signals, runs them through a processor block by block and measures a tone in
// the result. Signals are passed by value and processed in place, while the rack or stage belongs
// to the caller and keeps its state between renders. A test can therefore continue a sound by
// rendering again with the same object.
constexpr double kPi = 3.14159265358979323846;

// The frame count is read from the left side, so both sides must have the same length.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(int frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    int frames() const { return static_cast<int>(left.size()); }
};

inline std::vector<float> sine(int frames, double hz, double rate, double amplitude = 1.0) {
    std::vector<float> x(frames);
    for (int i = 0; i < frames; ++i) x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
    return x;
}

inline std::vector<float> noise(int frames, uint32_t seed = 1, float amplitude = 1.0f) {
    std::vector<float> x(frames);
    for (float& v : x) {
        seed = 1664525u * seed + 1013904223u;
        // The top 24 bits fit a float exactly and map to the range from -1 up to, but not
        // including, 1.
        v = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

inline Stereo both(const std::vector<float>& x) {
    Stereo s;
    s.left = s.right = x;
    return s;
}

// Runs `stage(left, right, frames)` over the signal in blocks of `block` frames.
template <typename Stage>
Stereo renderBlocks(Stereo s, int block, Stage&& stage) {
    for (int i = 0; i < s.frames(); i += block) {
        // The last block may be shorter: 100 frames in blocks of 64 give 64 and 36.
        const int n = std::min(block, s.frames() - i);
        stage(s.left.data() + i, s.right.data() + i, n);
    }
    return s;
}

inline Stereo renderRack(FxRack& rack, FxRackParams& params, Stereo s, double tempo = 120.0,
                         int block = 64) {
    return renderBlocks(std::move(s), block, [&](float* l, float* r, int n) {
        rack.process(l, r, n, params, tempo);
    });
}

// Amplitude of the component at `hz` (single-bin DFT over the given range).
inline double toneAmplitude(const std::vector<float>& x, double hz, double rate, int begin, int end) {
    double re = 0.0, im = 0.0;
    for (int i = begin; i < end; ++i) {
        const double w = 2.0 * kPi * hz * i / rate;
        re += x[i] * std::cos(w);
        im -= x[i] * std::sin(w);
    }
    // The factor 2 / N turns the sum into a peak amplitude, so a sine of 0.25 reads 0.25 when the
    // range holds whole cycles.
    return 2.0 * std::sqrt(re * re + im * im) / (end - begin);
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace racktest
