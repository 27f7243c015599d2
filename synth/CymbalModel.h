// Spectral cymbal: 384 partials on a warped frequency axis, rendered per block as Hann-shaped
// bin kernels, inverse FFT and half-overlapping add.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/FftTables.h"

// One partial as a record: what the bank below holds at one index.
struct CymbalPartial {
    float amp = 0.0f;
    float ampDecay = 0.0f;     // per block
    float dip = 0.0f;          // initial shortfall that fades out: the bloom
    float dipDecay = 0.0f;     // per block
    float re = 0.0f;           // unit phasor of the partial's phase
    float im = 0.0f;
    float rotCos = 0.0f;       // phase advance per block
    float rotSin = 0.0f;
    float jitter = 0.0f;       // radians
    float jitterDecay = 0.0f;  // per block
    int32_t bin = 0;
    int32_t binFraction = 0;   // 32nds of a bin, 0..32
};

// The partials as a structure of arrays, so that each per-block update is one pass the compiler
// vectorises. Indexing and iterating give the record of one partial.
struct CymbalPartials {
    std::vector<float> amp, ampDecay, dip, dipDecay, re, im, rotCos, rotSin, jitter, jitterDecay;
    std::vector<int32_t> bin, binFraction;

    void resize(int count);   // allocates: prepare only
    int size() const { return static_cast<int>(amp.size()); }
    CymbalPartial operator[](int i) const {
        return {amp[i], ampDecay[i], dip[i],         dipDecay[i],    re[i], im[i], rotCos[i],
                rotSin[i], jitter[i], jitterDecay[i], bin[i], binFraction[i]};
    }

    struct Iterator {
        const CymbalPartials* bank;
        int index;
        CymbalPartial operator*() const { return (*bank)[index]; }
        Iterator& operator++() { ++index; return *this; }
        bool operator!=(const Iterator& other) const { return index != other.index; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
};

// What a note-on derives from the strike alone (the rate, Tune, Char and the strike key), per
// partial. A hit with the same strike as the voice's last one reuses it, and the partials' fields
// that stay fixed through a note (advance, bins, bloom and jitter decays) as they are.
struct CymbalStrike {
    bool valid = false;
    float tune = 0.0f;
    float wash = 0.0f;
    int strikeKey = 0;
    std::vector<float> hz;
    std::vector<float> densityBase;    // (1 + f / 3000) times the slice of the warped axis
    std::vector<float> tuneRolloff;    // (f / Tune)^4 below Tune, else 1
    std::vector<float> spreadDraw;     // rS
    std::vector<float> levelByWash;    // (clamp(f, 300, 7000) / 7000)^wash
    std::vector<float> bumpShape;      // e^(-log2(f / fBump)^2)
    std::vector<float> decayShape;     // dv, the low roll-off and the high shortening of T
    std::vector<float> decayWash;      // e^(-log2(f / 1000)^2)
    std::vector<float> decayRolloff;   // 1 + (f / 16000)^4
    std::vector<float> jitterShape;    // min(f / 3000, 1)

    void resize(int count);   // allocates: prepare only
};

struct CymbalParams {
    float tune = 400.0f;
    float decay = 1.0f;
    float tone = 0.5f;
    float wash = 0.5f;         // Char
    float edge = 0.5f;         // Spread
    float brightness = 0.5f;
    float velocity = 1.0f;
    float vary = 0.0f;
    int strikeKey = 0;
};

class CymbalModel {
public:
    static constexpr int kPartialCount = 384;
    static constexpr int kLfoCount = 8;

    // Engine prepare only (allocates): the FFT size follows the rate.
    void prepare(float rate);
    // Audio thread: lays out the partials and pre-rolls two blocks. Draws from voiceRng.
    void noteOn(const CymbalParams& params, uint32_t& voiceRng);
    void block();

    // The next output sample; 0 before prepare.
    float nextSample() {
        if (output.empty()) return 0.0f;
        if (readIndex >= hop) {
            block();
            readIndex = 0;
        }
        return output[readIndex++];
    }

    // Back to the jitter generator's first value: an engine's reset or state load, after which the
    // same notes must render the same samples.
    void restartJitter() { lcg = kFirstJitterState; }

    static constexpr uint32_t kFirstJitterState = 12345;
    uint32_t lcg = kFirstJitterState;   // phase-jitter generator; runs on from note to note
    float sampleRate = 44100.0f;
    float shimmerDepth = 0.0f;
    float lfoPhase[kLfoCount] = {};
    float lfoStep[kLfoCount] = {};
    int32_t fftSize = 1024;
    int32_t hop = 512;
    int32_t readIndex = 0;
    const FftTables* tables = nullptr;
    std::vector<float> spectrumRe;
    std::vector<float> spectrumIm;
    std::vector<float> output;
    CymbalPartials partials;
    CymbalStrike strike;

private:
    void layOutStrike(const CymbalParams& p);
    void strikePartials(const CymbalParams& p, uint32_t& voiceRng);
    void shiftOverlap();
    void stepShimmer(float* lfo);
    void weighPartials(const float* lfo, float* level);
    int writeKernels(const float* level);
    void jitterAndAdvancePhases();
    void addInverseTransform();
};
