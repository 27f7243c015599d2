// The reverb bus's effect rack: seven reorderable stages.
#pragma once

#include <memory>

struct FxRackParams {
    float reverbSize = 0.0f;
    float reverbDecay = 0.0f;
    float reverbDamping = 0.0f;
    float reverbAmount = 0.0f;
    float reverbLowCut = 0.0f;
};

class FxRack {
public:
    void prepare(double rate) { sampleRate = rate; reset(); }
    void reset() {}
    void process(float* left, float* right, int frames, FxRackParams& params, double tempo);

    double sampleRate = 44100.0;
};

struct FxRackDeleter {
    void operator()(FxRack* rack) const;
};
using FxRackPtr = std::unique_ptr<FxRack, FxRackDeleter>;

// Builds and prepares a rack; null when memory runs out.
FxRackPtr makeFxRack(double rate) noexcept;
