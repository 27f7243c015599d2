// Delay-line sizing and clearing.
#include "mixer/rack/RackLine.h"

#include <cstring>
#include <new>

namespace {
// Sizes a ring to a power of two, so that masking can wrap its indices, and zeroes it only after
// writes.
constexpr double kMaxFloats = 1 << 28;   // 1 GB: no sample rate a host offers comes near it
}

void RackLine::size(double neededFrames, int channelsPerFrame) {
    // Written as a negated test so that a NaN length throws too.
    if (!(neededFrames * channelsPerFrame <= kMaxFloats)) throw std::bad_alloc();
    int capacity = 1;
    while (capacity < neededFrames) capacity *= 2;
    const bool keep = buffer && mask + 1 == capacity && channels == channelsPerFrame;
    if (keep) {
        clear();
    } else {
        // Frees the old ring first, so both are never held at once.
        buffer.reset();
        buffer.reset(new float[static_cast<size_t>(capacity) * channelsPerFrame]());
        mask = capacity - 1;
        channels = channelsPerFrame;
    }
    writeIndex = 0;
    dirty = false;
}

void RackLine::clear() {
    if (!dirty || !buffer) return;
    std::memset(buffer.get(), 0, sizeof(float) * static_cast<size_t>(mask + 1) * channels);
    dirty = false;
}
