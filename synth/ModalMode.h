// One two-pole resonator of the modal and tube models: y = c1 * y1 - c2 * y2 + input.
#pragma once

struct ModalMode {
    float c1 = 0.0f;
    float c2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float gain = 0.0f;
    float ratio = 1.0f;    // frequency ratio to Tune
    float decay = 0.0f;    // pole radius per sample
    float theta = 0.0f;    // radians per sample
    float weight = 1.0f;   // noise input weight

    float tick(float input) {
        const float y = c1 * y1 - c2 * y2 + input;
        y2 = y1;
        y1 = y;
        return y;
    }
};
