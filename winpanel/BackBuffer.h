// The panel's back buffer: a top-down 32-bit DIB section in a memory DC, seen by GDI+ as a
// premultiplied-ARGB bitmap over the same pixels (no copy between drawing and the screen).
#pragma once

#include "winpanel/Gdiplus.h"
#include "winpanel/PixelView.h"

#include <cstdint>
#include <memory>

class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer() { release(); }

    // Builds a width x height buffer compatible with reference (any DC of the screen); false,
    // leaving the buffer empty, when any part of it cannot be made.
    bool create(HDC reference, int width, int height);
    void release();

    bool exists() const { return bitmap != nullptr; }
    bool hasSize(int w, int h) const { return exists() && w == width && h == height; }
    Gdiplus::Bitmap* gdiplusBitmap() const { return bitmap.get(); }
    HDC dc() const { return memoryDC; }
    PixelView view() const { return {static_cast<uint32_t*>(pixels), width, height}; }
    // Premultiplied BGRA words of row y, left to right.
    const uint32_t* row(int y) const;

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    HDC memoryDC = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    void* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Seam for tests: the call that makes the DIB section (CreateDIBSection when null).
using CreateDibSectionFn = HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
void setCreateDibSectionForTests(CreateDibSectionFn fn);
