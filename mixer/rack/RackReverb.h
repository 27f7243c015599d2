// Reverb stage of the effect rack: pre-delay, three 8-channel Hadamard diffusers and an
// eight-line modulated feedback delay network with damping and a low shelf on the wet signal.
#pragma once

#include "mixer/rack/RackLine.h"

struct ReverbSettings {
    float size = 0.0f;      // 0-1
    float decaySeconds = 1.0f;   // RT60
    float damping = 0.0f;   // 0-1
    float lowCut = 0.0f;    // 0-1
    float amount = 0.0f;    // 0-1
};

class RackReverb {
public:
    void prepare(float sampleRate);   // allocates the lines; throws std::bad_alloc
    void reset();
    // The glides of size, taps and line lengths move once per cell of kCellFrames of the stage's
    // own time, with the settings at the cell's start; any split into calls gives the same samples.
    void process(float* left, float* right, int frames, const ReverbSettings& settings);
    static constexpr int kCellFrames = 64;

    // Read-outs of the per-cell state, for tests.
    int preDelaySamples() const { return state.preDelay; }
    int tap(int index) const { return state.taps[index]; }
    float sizeScale() const { return state.sizeScale; }
    float lineLength(int line) const { return state.lastLengths[line]; }

private:
    struct Filters {
        float damp[8] = {};
        float shelf[4] = {};      // left ic1, ic2, right ic1, ic2
        float inFilter[4] = {};   // input low-pass left, right, input high-pass left, right
    };
    struct Glides {
        float lfoPhase[2] = {0.0f, 0.3f};
        float sizeScale = 1.0f;
        float lastLengths[8] = {};
        int taps[24] = {};
        int preDelay = 1;
        bool first = true;
    };
    struct CellCoefficients {
        bool shelfOn;
        float h, g, q;
        float cd, ci, hp;
        float gains[8];
        float length[8];       // at the cell's first frame
        float lengthStep[8];   // per frame of the cell
    };
    // Coefficients that follow only the settings, kept while their inputs stay bit for bit the
    // same: libm per cell is a fair share of a short cell.
    struct ToneCoefficients {
        float lowCut = 0.0f, damping = 0.0f;   // the inputs
        float h = 0.0f, g = 0.0f, q = 0.0f, cd = 0.0f, ci = 0.0f;
        bool valid = false;
    };
    struct LineGains {
        float sizeScale = 0.0f, decaySeconds = 0.0f;   // the inputs
        float gains[8] = {};
        bool valid = false;
    };

    CellCoefficients beginCell(const ReverbSettings& s);
    const ToneCoefficients& toneFor(float lowCut, float damping);
    const LineGains& gainsFor(float sizeScale, float decaySeconds);
    int spanFrames(const CellCoefficients& c, int first, int frames) const;
    void processSpan(float* left, float* right, int n, int cellFrame, const CellCoefficients& c,
                     float amount);

    RackLine fdnLines[8];
    RackLine preLines[2];
    RackLine diffLines[3];
    float baseLengths[8] = {};
    float rate = 44100.0f;
    Filters filters;
    Glides state;
    ToneCoefficients tone;
    LineGains lineGains;
    CellCoefficients cell{};
    int cellPosition = 0;   // frames of the current cell done
};
