// The sound measures of one drum hit, taken alike from a rendered pad and from a recorded sample,
// so that both sides of a comparison are measured by the same code.
#pragma once

#include <vector>

struct HitMeasures {
    float centroidHz = 0.0f;      // spectral centroid of the first 100 ms
    float lowShare = 0.0f;        // share of the first 100 ms's energy below 200 Hz
    float bodyShare = 0.0f;       // share of the first 100 ms's energy in 150..400 Hz (a drum's body)
    float dominantHz = 0.0f;      // strongest frequency of the first 200 ms
    float decaySeconds = 0.0f;    // from the envelope's peak until it stays 40 dB below it
    float attackSeconds = 0.0f;   // from the onset to the envelope's peak
    float flatness = 0.0f;        // spectral flatness of the first 50 ms, 50 Hz..16 kHz (noise ~0.56)
};

// `mono` at `rate` Hz; the windows start at the onset, the first sample 40 dB below the peak, so
// the silence a recording may begin with is not measured.
HitMeasures measureHit(const std::vector<float>& mono, float rate);
