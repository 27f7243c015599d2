// The paint cycle: the cached background copied under what is due, then every dynamic element
// that meets the dirty area, in a fixed order, in logical units clipped to that area. An element
// drawn whole is kept as pixels and copied the next time it is drawn the same way over the same
// pixels: GDI+ calls are dear (a millisecond a pad cell under Wine), copies cheap.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"
#include "winpanel/PixelBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Numbers of the elements whose images are kept.
namespace Element {
enum : int {
    Header = 0, KitBox, Meter, Banks, Transport, GrooveStrip, GroovePlayHead, ControlsBox, TabButtons, PadNameBox,
    TabFurniture, FlairGrid, Veil, HoverText, WaveformBox, Waveform, FirstPadFace = 100, FirstPadIcon = 120, FirstPadLabels = 140, FirstControl = 200,
};
}

void setLogicalDrawing(Gdiplus::Graphics& g, float scale) {
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    g.ResetTransform();
    g.ScaleTransform(scale, scale);
}

bool containsRect(const DeviceRect& outer, const DeviceRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// What the element's drawing calls are now, at this scale.
template <class Paint>
void takePrint(PaintCanvas& g, Paint& paint, ElementPrint& print) {
    g.print = &print;
    paint();
    g.print = nullptr;
    if (!print.drawsNothing()) print.add(g.scale);
}

template <class Paint>
uint64_t printOf(PaintCanvas& g, Paint& paint) {
    ElementPrint print;
    takePrint(g, paint, print);
    return print.hash();
}

}  // namespace

DeviceRect DrumPanelImpl::handlePaint(const PaintSurface& surface, bool full) {
    if (isClosing()) return {};
    return paintPanel(surface, full);
}

// A new bitmap of the static background when there is none or it was drawn at another skin or
// size; false when the panel has no usable background after the call.
bool DrumPanelImpl::backgroundIsCurrent(int width, int height) const {
    return background && backgroundSkin == skin && backgroundWidth == width && backgroundHeight == height;
}

bool DrumPanelImpl::ensureBackground(int width, int height) {
    if (backgroundIsCurrent(width, height)) return true;
    // Kept element images hold pieces of the old background.
    elementImages.clear();
    // A stale background is never copied: without a new one the panel keeps none.
    bool builtWhole = false;
    std::unique_ptr<PixelBitmap> bitmap = PixelBitmap::create(width, height);
    if (!bitmap) {
        background.reset();
        return false;
    }
    {
        Gdiplus::Graphics g(bitmap->gdiplusBitmap());
        if (g.GetLastStatus() != Gdiplus::Ok) {
            background.reset();
            return false;
        }
        setLogicalDrawing(g, uiScale);
        const bool wasFull = fullRepaint, wasIncomplete = paintIncomplete;
        fullRepaint = true;
        paintIncomplete = false;
        PaintCanvas canvas{g, uiScale};
        paintBackground(canvas, skinColors());
        g.Flush(Gdiplus::FlushIntentionSync);
        fullRepaint = wasFull;
        builtWhole = !paintIncomplete && g.GetLastStatus() == Gdiplus::Ok;
        paintIncomplete = wasIncomplete || !builtWhole;
    }
    background.reset(bitmap.release());
    // A background missing a part serves this paint only: the next one builds it again.
    backgroundSkin = builtWhole ? skin : -1;
    backgroundWidth = width;
    backgroundHeight = height;
    return true;
}

void DrumPanelImpl::copyBackground(const PixelView& target) {
    const PixelView from = background->view();
    if (fullRepaint) {
        copyPixelRect(from, target, {0, 0, from.width, from.height});
        return;
    }
    for (const LogicalRect& r : dirtyRects) copyPixelRect(from, target, toDeviceRect(r));
}

void DrumPanelImpl::clipToDirtyArea(Gdiplus::Graphics& g) {
    Gdiplus::Region region;
    region.MakeEmpty();
    for (const LogicalRect& r : dirtyRects) region.Union(toRectF(snapToDevice(r)));
    g.SetClip(&region, Gdiplus::CombineModeReplace);
}

// Whether this paint put the background under all of the block, so what lies there now was
// drawn by this paint alone.
bool DrumPanelImpl::isFreshlyPainted(const DeviceRect& block) const {
    if (block.isEmpty()) return false;
    if (fullRepaint) return true;
    return std::any_of(dirtyRects.begin(), dirtyRects.end(),
                       [&](const LogicalRect& r) { return containsRect(toDeviceRect(r), block); });
}

template <class Paint>
void DrumPanelImpl::paintElement(PaintCanvas& g, const PixelView& target, int element, Paint&& paint) {
    const std::size_t maxBytes = keptImagePanels * static_cast<std::size_t>(deviceWidth()) *
                                 static_cast<std::size_t>(deviceHeight()) * sizeof(uint32_t);
    if (maxBytes == 0 || target.pixels == nullptr) {
        paint();
        return;
    }
    ElementPrint print;
    takePrint(g, paint, print);
    if (print.drawsNothing()) return;
    const DeviceRect block =
        print.block(std::min(target.width, deviceWidth()), std::min(target.height, deviceHeight()));
    if (!print.canBeKept() || !isFreshlyPainted(block)) {
        paint();
        return;
    }
    // GDI+ draws into a bitmap at once, so the pixels are read without a Flush per element
    // (which costs most of a millisecond under Wine); paintPanel flushes once before the first.
    const uint64_t beneath = hashPixelRect(target, block);
    if (elementImages.copyKept(target, element, print.hash(), block, beneath)) return;
    const bool wasIncomplete = paintIncomplete;
    paintIncomplete = false;
    paint();
    const bool failed = paintIncomplete || g.graphics.GetLastStatus() != Gdiplus::Ok;
    // Other threads change the kit and the play position meanwhile: the pixels are kept only
    // when the element would still be drawn as the print says.
    if (!failed && printOf(g, paint) == print.hash()) {
        elementImages.keep(target, element, print.hash(), block, beneath, maxBytes);
    }
    paintIncomplete = wasIncomplete || failed;
}

void DrumPanelImpl::paintElements(PaintCanvas& g, const PixelView& target) {
    const auto element = [&](int number, auto&& paint) { paintElement(g, target, number, paint); };
    element(Element::Header, [&] { paintHeader(g); });
    element(Element::KitBox, [&] { paintKitBox(g); });
    element(Element::Meter, [&] { paintMeter(g); });
    for (int cell = 0; cell < kCellsPerBank; ++cell) {
        element(Element::FirstPadFace + cell, [&] { paintPadFace(g, cell); });
        element(Element::FirstPadIcon + cell, [&] { paintPadIcon(g, cell); });
        element(Element::FirstPadLabels + cell, [&] { paintPadLabels(g, cell); });
    }
    element(Element::Banks, [&] { paintBanks(g); });
    element(Element::Transport, [&] { paintTransport(g); });
    element(Element::GrooveStrip, [&] { paintGrooveStrip(g); });
    element(Element::GroovePlayHead, [&] { paintGroovePlayHead(g); });
    element(Element::ControlsBox, [&] { paintControlsBox(g); });
    element(Element::TabButtons, [&] { paintTabButtons(g); });
    element(Element::PadNameBox, [&] { paintPadNameBox(g); });
    element(Element::TabFurniture, [&] { paintTabFurniture(g); });
    if (tab == Tab::Flair) element(Element::FlairGrid, [&] { paintFlairGrid(g); });
    for (std::size_t i = 0; i < controls.size(); ++i) {
        element(Element::FirstControl + static_cast<int>(i), [&] { paintControl(g, static_cast<int>(i)); });
    }
    element(Element::Veil, [&] { paintVeil(g); });
    element(Element::HoverText, [&] { paintHoverText(g); });
    element(Element::WaveformBox, [&] { paintWaveformBox(g); });
    element(Element::Waveform, [&] { paintWaveform(g); });
}

DeviceRect DrumPanelImpl::paintPanel(const PaintSurface& surface, bool full) {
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
    Gdiplus::Graphics& g = surface.graphics;
    g.GetLastStatus();   // forget errors of earlier users of this graphics object
    g.Flush(Gdiplus::FlushIntentionSync);   // their drawing is in the pixels before these are copied

    if (ensureBackground(width, height)) {
        copyBackground(surface.pixels);
    } else {
        paintIncomplete = true;
    }
    setLogicalDrawing(g, uiScale);
    if (!fullRepaint) clipToDirtyArea(g);
    PaintCanvas canvas{g, uiScale};
    paintElements(canvas, surface.pixels);
    g.ResetClip();
    if (g.GetLastStatus() != Gdiplus::Ok) paintIncomplete = true;

    DeviceRect painted{0, 0, width, height};
    if (!fullRepaint) painted = toDeviceRect(boundingBox(dirtyRects));
    consumeDirtyList();
    return painted;
}
