// Eight-band EQ stage of the effect rack: 24 dB/oct low and high cuts, low and high shelves and
// two bells, all state-variable sections.
#pragma once

#include "mixer/rack/FxRackParams.h"

class RackEq {
public:
    void prepare(float sampleRate) { rate = sampleRate; }
    void reset() { state = {}; }
    // params already limited to their ranges by the rack.
    void process(float* left, float* right, int frames, const FxRackParams& params, float amount);

    // Whether the settings change the sound at all (the rack's target for the stage amount).
    static bool engaged(const FxRackParams& params);

private:
    struct Slot {
        float ic1[2] = {};
        float ic2[2] = {};
    };
    struct Section {
        int slot;
        float a1, a2, a3, m0, m1, m2;
    };
    struct State {
        Slot slots[8];
    };

    int activeSections(const FxRackParams& p, Section* out) const;

    State state;
    float rate = 44100.0f;
};
