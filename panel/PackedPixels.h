// Pixels of a rectangle kept packed, row by row, as runs of one colour and stretches of single
// pixels: the panel is mostly flat fills, gradients that stay the same along a row and edges, so
// its background and its elements' images take a fraction of their plain size.
#pragma once

#include "winpanel/DeviceRect.h"
#include "winpanel/PixelView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PackedPixels {
public:
    PackedPixels() = default;
    // The part of r within the view; empty when they share nothing.
    PackedPixels(const PixelView& from, const DeviceRect& r);

    // Writes the packed pixels within part to the same places of target (clipped to it).
    void unpack(const PixelView& target, const DeviceRect& part) const;
    void unpack(const PixelView& target) const { unpack(target, area); }

    const DeviceRect& rect() const { return area; }
    std::size_t bytes() const { return (words.size() + marks.size() * 2) * sizeof(uint32_t); }

private:
    // Where a row's decoding may start: the token that holds column x0 and the column it starts at.
    struct Mark {
        uint32_t token;
        uint32_t x;
    };
    void packRow(const uint32_t* row, int width);
    void unpackRow(const Mark* rowMarks, uint32_t* out, int left, int right) const;

    DeviceRect area;
    // Each row: tokens of a header word, bit 31 set for a run (one colour word follows) or clear
    // for a stretch (that many colour words follow), the count in the other bits.
    std::vector<uint32_t> words;
    // Per row, a mark every kMarkSpan columns from column 0, so that a part far right in a wide
    // row is not decoded from the row's start.
    std::vector<Mark> marks;
    int marksPerRow = 0;
};

// Packed pixels laid over a target one over another, put in only where something is about to
// read or draw: what a later layer covers wholly is never unpacked. Each source must stay as it
// is until it is unpacked or dropped.
class PendingUnpack {
public:
    void start(const PixelView& into);
    // The source's pixels within r, over whatever is pending there.
    void lay(const PackedPixels* from, const DeviceRect& r);
    // What lies in r is needed now: unpacked, layer by layer.
    void unpackUnder(const DeviceRect& r) { cut(r, true); }
    // Every pixel of r is about to be replaced.
    void dropUnder(const DeviceRect& r) { cut(r, false); }
    void unpackRest();
    bool empty() const { return parts.empty(); }

private:
    struct Part {
        const PackedPixels* source;
        DeviceRect rect;
    };
    void cut(const DeviceRect& r, bool unpack);

    PixelView target;
    std::vector<Part> parts;   // lowest layer first
    std::vector<Part> kept;    // the parts left after a cut, reused
};
