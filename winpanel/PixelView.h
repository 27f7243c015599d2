// Pixels that plain code reads and writes: premultiplied BGRA words, top-down rows of width words.
#pragma once

#include <cstdint>

struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};
