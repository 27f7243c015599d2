// The paint cycle: the cached background copied under what is due, then every dynamic element
// that meets the dirty area, in a fixed order, in logical units clipped to that area.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

#include <cmath>

namespace {

void setLogicalDrawing(Gdiplus::Graphics& g, float scale) {
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    g.ResetTransform();
    g.ScaleTransform(scale, scale);
}

}  // namespace

DeviceRect DrumPanelImpl::onPaint(Gdiplus::Graphics& g, bool full) {
    if (isClosing()) return {};
    return paintPanel(g, full);
}

// A new bitmap of the static background when there is none or it was drawn at another skin or
// size; false when the panel has no usable background after the call.
bool DrumPanelImpl::backgroundIsCurrent(int width, int height) const {
    return background && backgroundSkin == skin && backgroundWidth == width && backgroundHeight == height;
}

bool DrumPanelImpl::ensureBackground(int width, int height) {
    if (backgroundIsCurrent(width, height)) return true;
    // A stale background is never copied: without a new one the panel keeps none.
    bool builtWhole = false;
    GdiplusPtr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat32bppPARGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        background.reset();
        return false;
    }
    {
        Gdiplus::Graphics g(bitmap.get());
        if (g.GetLastStatus() != Gdiplus::Ok) {
            background.reset();
            return false;
        }
        setLogicalDrawing(g, uiScale);
        const bool wasFull = fullRepaint, wasIncomplete = paintIncomplete;
        fullRepaint = true;
        paintIncomplete = false;
        paintBackground(g, skinColors());
        fullRepaint = wasFull;
        builtWhole = !paintIncomplete && g.GetLastStatus() == Gdiplus::Ok;
        paintIncomplete = wasIncomplete || !builtWhole;
    }
    background = std::move(bitmap);
    // A background missing a part serves this paint only: the next one builds it again.
    backgroundSkin = builtWhole ? skin : -1;
    backgroundWidth = width;
    backgroundHeight = height;
    return true;
}

void DrumPanelImpl::copyBackground(Gdiplus::Graphics& g, int width, int height) {
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    g.ResetTransform();
    g.ResetClip();
    if (fullRepaint) {
        g.DrawImage(background.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, width, height,
                    Gdiplus::UnitPixel);
        return;
    }
    for (const LogicalRect& r : dirtyRects) {
        const DeviceRect d = toDeviceRect(r);
        if (d.width < 1 || d.height < 1) continue;
        g.DrawImage(background.get(), Gdiplus::Rect(d.x, d.y, d.width, d.height), d.x, d.y, d.width,
                    d.height, Gdiplus::UnitPixel);
    }
}

void DrumPanelImpl::clipToDirtyArea(Gdiplus::Graphics& g) {
    Gdiplus::Region region;
    region.MakeEmpty();
    for (const LogicalRect& r : dirtyRects) region.Union(toRectF(snapToDevice(r)));
    g.SetClip(&region, Gdiplus::CombineModeReplace);
}

void DrumPanelImpl::paintElements(Gdiplus::Graphics& g) {
    paintHeader(g);
    paintKitBox(g);
    paintMeter(g);
    for (int cell = 0; cell < kCellsPerBank; ++cell) paintPadCell(g, cell);
    paintBanks(g);
    paintTransport(g);
    paintGrooveStrip(g);
    paintControlsBox(g);
    paintTabPage(g);
    if (tab == Tab::Flair) paintFlairGrid(g);
    for (std::size_t i = 0; i < controls.size(); ++i) paintControl(g, static_cast<int>(i));
    paintVeil(g);
    paintHoverText(g);
    paintWaveform(g);
}

DeviceRect DrumPanelImpl::paintPanel(Gdiplus::Graphics& g, bool full) {
    if (full) {
        fullRepaint = true;
        dirtyRects.clear();
    }
    if (!fullRepaint && dirtyRects.empty()) return {};
    const int width = deviceWidth();
    const int height = deviceHeight();
    // Whatever a failed paint left unfinished is anywhere on the panel, and a new background
    // (another skin or scale) must not meet pieces of the old one: either way all is painted.
    if (paintIncomplete || !backgroundIsCurrent(width, height)) {
        fullRepaint = true;
        dirtyRects.clear();
        paintIncomplete = false;
    }
    coalesceDirtyRects();
    g.GetLastStatus();   // forget errors of earlier users of this graphics object

    if (ensureBackground(width, height)) {
        copyBackground(g, width, height);
    } else {
        paintIncomplete = true;
    }
    setLogicalDrawing(g, uiScale);
    if (!fullRepaint) clipToDirtyArea(g);
    paintElements(g);
    g.ResetClip();
    if (g.GetLastStatus() != Gdiplus::Ok) paintIncomplete = true;

    DeviceRect painted{0, 0, width, height};
    if (!fullRepaint) painted = toDeviceRect(boundingBox(dirtyRects));
    consumeDirtyList();
    return painted;
}
