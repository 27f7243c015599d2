// Integer rectangle in device pixels, relative to the panel window's client area.
#pragma once

struct DeviceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // A rectangle whose width is 0 or less paints and invalidates nothing.
    bool isEmpty() const { return width <= 0; }
};
