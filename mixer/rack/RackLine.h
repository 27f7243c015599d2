// The rack's delay line: a power-of-two ring of floats (or one such ring per channel) that
// remembers whether it was written since it was last cleared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

struct RackLine {
    std::unique_ptr<float[]> buffer;
    int writeIndex = 0;
    int mask = 0;           // capacity - 1, counted in frames
    bool dirty = false;     // set by every write, so clearing skips untouched lines
    int channels = 1;       // rings in the buffer, channel c at buffer + c * capacity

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

    float* ring(int channel) const { return buffer.get() + static_cast<size_t>(channel) * (mask + 1); }
    // n <= capacity values of one channel from ring position `from` on (wrapping), as two
    // contiguous copies so that block passes run over plain memory.
    void writeSpan(int channel, int from, const float* in, int n) {
        float* data = ring(channel);
        const int start = from & mask, first = std::min(n, mask + 1 - start);
        std::copy(in, in + first, data + start);
        std::copy(in + first, in + n, data);
    }
    void readSpan(int channel, int from, float* out, int n) const {
        const float* data = ring(channel);
        const int start = from & mask, first = std::min(n, mask + 1 - start);
        std::copy(data + start, data + start + first, out);
        std::copy(data, data + (n - first), out + first);
    }
    // The same n values in place when they lie contiguous in the ring, else copied to scratch.
    const float* span(int channel, int from, int n, float* scratch) const {
        const int start = from & mask;
        if (start + n <= mask + 1) return ring(channel) + start;
        readSpan(channel, from, scratch, n);
        return scratch;
    }
    // Where n values of a one-channel line from position `from` on lie contiguous, else nullptr.
    float* runAt(int from, int n) const {
        const int start = from & mask;
        return start + n <= mask + 1 ? buffer.get() + start : nullptr;
    }
    void advance(int frames) {
        writeIndex = (writeIndex + frames) & mask;
        dirty = true;
    }
};
