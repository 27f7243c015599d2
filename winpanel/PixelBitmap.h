// A premultiplied-ARGB GDI+ bitmap over pixels of its own: GDI+ draws into it and plain code
// reads and copies its pixels without locking it.
#pragma once

#include "winpanel/Gdiplus.h"
#include "winpanel/PixelView.h"

#include <memory>
#include <vector>

class PixelBitmap {
public:
    // Null when GDI+ cannot make the bitmap or the size is empty.
    static std::unique_ptr<PixelBitmap> create(int width, int height);

    Gdiplus::Bitmap* gdiplusBitmap() { return bitmap.get(); }
    PixelView view() { return {words.data(), width, height}; }

private:
    PixelBitmap(int w, int h);

    std::vector<uint32_t> words;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    int width;
    int height;
};
