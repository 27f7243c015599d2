// What the window layer delivers to the panel: paint, timer, mouse, wheel, file drop, text boxes.
#pragma once

#include "winpanel/DeviceRect.h"
#include "winpanel/PixelView.h"

#include <string>

namespace Gdiplus {
class Graphics;
}

// What a paint draws into: the back buffer through GDI+ (one unit per device pixel) and as plain
// pixels, the same memory. GDI+ draws into a bitmap at once; a Flush before the first plain read
// covers drawing by earlier users of the graphics.
struct PaintSurface {
    Gdiplus::Graphics& graphics;
    PixelView pixels;
};

// Every call comes from the window's message handling on the UI thread; coordinates are device
// pixels relative to the client area's top-left corner.
class PanelEvents {
public:
    virtual ~PanelEvents() = default;

    // fullRepaint: the buffer is new and holds nothing of earlier frames. Returns what was
    // painted; empty when nothing was.
    virtual DeviceRect onPaint(const PaintSurface& surface, bool fullRepaint) = 0;
    // Every 33 ms; ticks due while the thread was busy arrive as one.
    virtual void onTimer() = 0;
    // Left button; the second press of a double click arrives only as doubleClick.
    virtual void onMouseDown(float x, float y, bool shift, bool ctrl, bool doubleClick) = 0;
    // Over the window, or anywhere while the capture is held.
    virtual void onMouseMove(float x, float y, bool shift) = 0;
    // Left button released, and whenever the window loses the mouse capture.
    virtual void onMouseUp() = 0;
    virtual void onMouseLeave() = 0;
    virtual void onRightClick(float x, float y) = 0;
    // notches: wheel delta / 120, positive away from the user; x, y in client coordinates.
    virtual void onMouseWheel(float x, float y, float notches, bool shift) = 0;
    // UTF-8 path of the first dropped file.
    virtual void onFileDropped(const std::string& path) = 0;
    // Enter (true), Escape or focus loss (false); the box is still open: end it with endTextEdit.
    virtual void onTextEditDone(bool commit) = 0;
    // Search box keys: 1 Up, 2 Down, 3 Enter, 4 Escape, 5 Page Up, 6 Page Down.
    virtual void onSearchKey(int key) = 0;
};
