// Kept pixels of painted elements. An element drawn again with the same drawing calls over the
// same pixels beneath gives the same pixels, so they are copied instead of drawn: under a slow
// GDI+ (as under Wine) drawing a pad cell costs a millisecond, copying it a few microseconds.
#pragma once

#include "panel/PackedPixels.h"
#include "winpanel/DeviceRect.h"
#include "winpanel/PixelView.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A hash of the pixels of the rectangle within the view.
uint64_t hashPixelRect(const PixelView& view, const DeviceRect& r);

// What an element's drawing calls are: a hash of each call and its arguments, and the device
// area the calls can ink. An element with a call that cannot be described is not kept.
class ElementPrint {
public:
    template <class T>
    void add(const T& value) {
        addBytes(&value, sizeof value);
    }
    void addBytes(const void* data, std::size_t bytes);
    // The device area [left, right) x [top, bottom) may be inked.
    void addArea(float left, float top, float right, float bottom);
    // Areas added until clearAreaLimit are cut to this device rectangle, as the drawing is
    // clipped to it; the rectangle is part of the print.
    void limitArea(const DeviceRect& r);
    void clearAreaLimit() { limited = false; }
    void refuse() { describable = false; }

    bool drawsNothing() const { return calls == 0; }
    bool describes() const { return describable; }
    bool canBeKept() const { return describable && hasArea; }
    uint64_t hash() const { return value; }
    // Whole pixels covering the inked area, within width x height; empty when there is none.
    DeviceRect block(int width, int height) const;

private:
    uint64_t value = 14695981039346656037ull;
    int calls = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    DeviceRect limit;
    bool limited = false;
    bool hasArea = false;
    bool describable = true;
};

// What a paint has put down so far, element by element, so that what lies beneath the next one is
// known without reading its pixels: the background, then elements drawn or copied whole over it,
// each one's pixels following from its print and from what lay beneath it.
class PaintedLayers {
public:
    void clear() { layers.clear(); }
    // An element put down whole, as its print says, over what `beneath` names.
    void addKnown(int element, uint64_t print, const DeviceRect& block, uint64_t beneath);
    // Pixels in block that no print accounts for: drawn cut by the dirty area, a failed drawing,
    // a drawing that could not be described (give the whole panel then).
    void addUnknown(const DeviceRect& block);
    // A name for what block holds now when every element that reached into it is known; false
    // when one is not, and then only the pixels themselves tell.
    bool beneath(const DeviceRect& block, uint64_t& identity) const;

private:
    struct Layer {
        DeviceRect block;
        uint64_t identity = 0;
        bool known = false;
    };
    std::vector<Layer> layers;
};

class ElementImages {
public:
    // The image kept for this element, print, block and pixels beneath, to be unpacked in place
    // before the next keep or clear (which may let it go); null when none is kept.
    const PackedPixels* kept(int element, uint64_t print, const DeviceRect& block, uint64_t beneath);
    // Keeps the block of the target, packed, as the element's image; the least recently used
    // images go when all of them take more than maxBytes (0 keeps nothing).
    void keep(const PixelView& target, int element, uint64_t print, const DeviceRect& block,
              uint64_t beneath, std::size_t maxBytes);
    void clear();
    std::size_t bytes() const { return keptBytes; }
    std::size_t count() const { return images.size(); }

private:
    struct Image {
        int element = 0;
        uint64_t print = 0;
        uint64_t beneath = 0;
        uint64_t lastUse = 0;
        PackedPixels pixels;
    };
    static uint64_t keyOf(int element, uint64_t print, const DeviceRect& block, uint64_t beneath);
    void shrinkTo(std::size_t maxBytes);

    std::unordered_map<uint64_t, Image> images;
    std::size_t keptBytes = 0;
    uint64_t uses = 0;
};
