// Master-section buses.
#include "mixer/MasterBuses.h"

#include <algorithm>

// Derives a 1.5 ms look-ahead, 66 samples at 44100, within 8..511.
void Limiter::prepare(float rate) {
    sampleRate = rate;
    lookahead = std::clamp(static_cast<int32_t>(rate * 0.0015f), 8, 511);
    minGain = 1.0f;
}
