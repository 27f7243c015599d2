/*
 * Wraps a GDI+ bitmap around the object's own pixel words, so both views share one memory, and
 * hands it out only once GDI+ accepts it.
 */
#include "winpanel/PixelBitmap.h"

PixelBitmap::PixelBitmap(int w, int h)
    : words(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), width(w), height(h) {
    // Rows are w * 4 bytes, without padding.
    bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, w * 4, PixelFormat32bppPARGB,
                                               reinterpret_cast<BYTE*>(words.data()));
}

std::unique_ptr<PixelBitmap> PixelBitmap::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > (1 << 14) || height > (1 << 14)) return nullptr;
    std::unique_ptr<PixelBitmap> made(new PixelBitmap(width, height));
    if (made->bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return made;
}
