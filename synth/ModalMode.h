// The two-pole resonators of the modal and tube models, one array per field so that one sample
// of all modes runs as a fixed-length loop the compiler vectorises: y = c1 * y1 - c2 * y2 + input.
#pragma once

constexpr int kMaxModes = 12;

struct ModalBank {
    float c1[kMaxModes] = {};
    float c2[kMaxModes] = {};
    float y1[kMaxModes] = {};
    float y2[kMaxModes] = {};
    float gain[kMaxModes] = {};
    float ratio[kMaxModes] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};    // frequency ratio to Tune
    float decay[kMaxModes] = {};                                       // pole radius per sample
    float theta[kMaxModes] = {};                                       // radians per sample
    float weight[kMaxModes] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};   // noise input weight

    // One sample of every mode; the sum of the outputs in mode order. Modes past the voice's
    // count stay all zero, so they add exact zeros and the loop length never changes.
    float tick(const float* input) {
        float in[kMaxModes];   // a local copy: the input may be one of the bank's own arrays
        for (int k = 0; k < kMaxModes; ++k) in[k] = input[k];
        float y[kMaxModes];
        for (int k = 0; k < kMaxModes; ++k) {
            y[k] = c1[k] * y1[k] - c2[k] * y2[k] + in[k];
            y2[k] = y1[k];
            y1[k] = y[k];
        }
        float sum = 0.0f;
        for (int k = 0; k < kMaxModes; ++k) sum += y[k];
        return sum;
    }
};
