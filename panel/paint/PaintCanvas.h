// What the paint functions draw on: the panel's graphics, in logical units at the panel's scale.
// While an element's print is taken nothing is drawn: each call only describes itself to it.
#pragma once

#include "panel/ElementImages.h"
#include "winpanel/Gdiplus.h"
#include "winpanel/PixelView.h"

struct PaintCanvas {
    Gdiplus::Graphics& graphics;
    float scale = 1.0f;
    ElementPrint* print = nullptr;
    // The graphics' own pixels while it paints the panel's back buffer; none otherwise.
    PixelView pixels{};
};

// Draws only within d, whole device pixels, until the scope ends: the clip in force is narrowed
// to it, and a print taken meanwhile holds d and inks nothing outside it.
class PaintWithin {
public:
    PaintWithin(PaintCanvas& g, const DeviceRect& d);
    ~PaintWithin();
    PaintWithin(const PaintWithin&) = delete;
    PaintWithin& operator=(const PaintWithin&) = delete;

private:
    PaintCanvas& canvas;
    Gdiplus::GraphicsState outer = 0;
};
