// Back buffer of the panel window and the process-wide GDI+ start.
#include "winpanel/BackBuffer.h"

#include <mutex>

namespace {

// Builds and tears down a pixel buffer that GDI and GDI+ share. create makes the DIB section,
// selects it into a memory DC and wraps the same pixels in a GDI+ bitmap; release undoes this with
// the bitmap first. GDI+ must be running before create, which ensureGdiplusStarted sees to once
// per process.
CreateDibSectionFn createDibSection = nullptr;

}  // namespace

void ensureGdiplusStarted() {
    static std::once_flag started;
    std::call_once(started, [] {
        Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, codecs on
        ULONG_PTR token = 0;                 // never shut down, so never needed again
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        HMODULE pinned = nullptr;
        // Pinning keeps the DLL loaded until the process ends, since GDI+ is never shut down and
        // may still have a thread running in it.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"gdiplus.dll", &pinned);
    });
}

void setCreateDibSectionForTests(CreateDibSectionFn fn) { createDibSection = fn; }

bool BackBuffer::create(HDC reference, int w, int h) {
    // Comes before the size check, so a repeated create leaks nothing and a refused size leaves
    // the buffer empty.
    release();
    if (w <= 0 || h <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const CreateDibSectionFn make =
        createDibSection != nullptr ? createDibSection : CreateDIBSection;
    void* bits = nullptr;
    dib = make(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr) {
        if (dib != nullptr) DeleteObject(dib);
        dib = nullptr;
        return false;
    }
    memoryDC = CreateCompatibleDC(reference);
    if (memoryDC == nullptr) {
        release();
        return false;
    }
    previousBitmap = SelectObject(memoryDC, dib);
    pixels = bits;
    // Four bytes per pixel make the stride: 100 pixels take 400 bytes. The bitmap only borrows
    // this memory, so the DIB must outlive it.
    bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, w * 4, PixelFormat32bppPARGB,
                                               static_cast<BYTE*>(bits));
    // GDI+ constructors report failure through the status, not by throwing.
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        release();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void BackBuffer::release() {
    bitmap.reset();
    if (memoryDC != nullptr) {
        // A bitmap still selected into a DC cannot be deleted, so the original goes back in before
        // the DIB is destroyed.
        if (previousBitmap != nullptr) SelectObject(memoryDC, previousBitmap);
        DeleteDC(memoryDC);
    }
    if (dib != nullptr) DeleteObject(dib);
    memoryDC = nullptr;
    dib = nullptr;
    previousBitmap = nullptr;
    pixels = nullptr;
    width = 0;
    height = 0;
}

const uint32_t* BackBuffer::row(int y) const {
    if (pixels == nullptr || y < 0 || y >= height) return nullptr;
    // Counted in 32-bit words, not bytes: row 2 of a 100-pixel-wide buffer starts at word 200.
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width);
    return static_cast<const uint32_t*>(pixels) + offset;
}
