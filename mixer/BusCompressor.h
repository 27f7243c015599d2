// Stereo-linked bus compressor with automatic make-up gain ("Compressor" and "Glue").
#pragma once

class BusCompressor {
public:
    void reset() { envelope = 0.0f; }
    // In place; attack and release in seconds, mix 0..1 blends the gain change.
    void process(float* left, float* right, int frames, float amount, float ratio, float attack, float release,
                 float mix, float sampleRate);

    float envelope = 0.0f;   // gain reduction in dB
};
