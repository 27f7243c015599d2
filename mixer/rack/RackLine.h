// The rack's delay line: a power-of-two ring of floats (or of interleaved frames) that remembers
// whether it was written since it was last cleared.
#pragma once

#include <memory>

struct RackLine {
    std::unique_ptr<float[]> buffer;
    int writeIndex = 0;
    int mask = 0;           // capacity - 1, counted in frames
    bool dirty = false;     // set by every write, so clearing skips untouched lines
    int channels = 1;       // floats per frame

    // Capacity becomes the smallest power of two >= neededFrames; throws std::bad_alloc, also
    // for a length beyond what a line may hold.
    void size(double neededFrames, int channelsPerFrame = 1);
    void clear();

    float at(int index) const { return buffer[index & mask]; }
    void write(float x) {
        buffer[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
        dirty = true;
    }
};
