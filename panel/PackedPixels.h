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
    std::size_t bytes() const { return (words.size() + rowStarts.size()) * sizeof(uint32_t); }

private:
    void packRow(const uint32_t* row, int width);
    void unpackRow(const uint32_t* tokens, uint32_t* out, int left, int right) const;

    DeviceRect area;
    // Each row: tokens of a header word, bit 31 set for a run (one colour word follows) or clear
    // for a stretch (that many colour words follow), the count in the other bits.
    std::vector<uint32_t> words;
    std::vector<uint32_t> rowStarts;   // index of each row's first token in words
};
