// What the paint functions draw on: the panel's graphics, in logical units at the panel's scale.
// While an element's print is taken nothing is drawn: each call only describes itself to it.
#pragma once

#include "panel/ElementImages.h"
#include "winpanel/Gdiplus.h"

struct PaintCanvas {
    Gdiplus::Graphics& graphics;
    float scale = 1.0f;
    ElementPrint* print = nullptr;
};
