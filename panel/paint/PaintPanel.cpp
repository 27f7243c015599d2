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
    Header = 0, KitBox, Meter, Transport, GrooveStrip, GrooveColumn, GroovePlayHead, ControlsBox, TabButtons, PadNameBox,
    TabFurniture, FlairGrid, Veil, HoverText, WaveformBox, Waveform, FirstPadFace = 100, FirstPadIcon = 120, FirstPadLabels = 140, FirstBank = 160, FirstControl = 200,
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
    // Drawn once, copied under every dirty rectangle ever after: kept packed, the plain bitmap
    // goes.
    background = std::make_unique<PackedPixels>(bitmap->view(), DeviceRect{0, 0, width, height});
    // A background missing a part serves this paint only: the next one builds it again.
    backgroundSkin = builtWhole ? skin : -1;
    backgroundWidth = width;
    backgroundHeight = height;
    return true;
}

// The background under the dirty area is laid first; it and the images copied over it are put
// into the pixels only where an element draws or reads them, so what a copied image covers is
// never unpacked beneath it.
void DrumPanelImpl::startBackground(const PixelView& target) {
    pendingPixels.start(target);
    if (fullRepaint) {
        pendingPixels.lay(background.get(), {0, 0, target.width, target.height});
        return;
    }
    for (const LogicalRect& r : dirtyRects) pendingPixels.lay(background.get(), toDeviceRect(r));
}

void DrumPanelImpl::restoreBackground(PaintCanvas& g, const DeviceRect& d) {
    if (g.print != nullptr) {
        constexpr uint8_t kRestoreBackground = 0x80;   // apart from the primitives' call numbers
        g.print->add(kRestoreBackground);
        g.print->add(d);
        g.print->addArea(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.x + d.width),
                         static_cast<float>(d.y + d.height));
        return;
    }
    if (!background || g.pixels.pixels == nullptr) {
        paintIncomplete = true;
        return;
    }
    if (fullRepaint) {
        background->unpack(g.pixels, d);
        return;
    }
    for (const LogicalRect& r : dirtyRects) {
        const DeviceRect dirty = toDeviceRect(r);
        const int left = std::max(dirty.x, d.x), top = std::max(dirty.y, d.y);
        const int right = std::min(dirty.x + dirty.width, d.x + d.width);
        const int bottom = std::min(dirty.y + dirty.height, d.y + d.height);
        if (right > left && bottom > top) background->unpack(g.pixels, {left, top, right - left, bottom - top});
    }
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

void DrumPanelImpl::countDrawn(const DeviceRect& block) {
    ++elementsDrawn;
    pixelsDrawn += static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height);
}

template <class Paint>
void DrumPanelImpl::paintElement(PaintCanvas& g, const PixelView& target, int element, Paint&& paint) {
    const std::size_t maxBytes = keptImagePanels * static_cast<std::size_t>(deviceWidth()) *
                                 static_cast<std::size_t>(deviceHeight()) * sizeof(uint32_t);
    if (maxBytes == 0 || target.pixels == nullptr) {
        pendingPixels.unpackUnder({0, 0, target.width, target.height});
        paint();
        return;
    }
    ElementPrint print;
    takePrint(g, paint, print);
    if (print.drawsNothing()) return;
    const int width = std::min(target.width, deviceWidth()), height = std::min(target.height, deviceHeight());
    const DeviceRect block = print.block(width, height);
    if (!print.canBeKept() || !isFreshlyPainted(block)) {
        const DeviceRect inked = print.describes() ? block : DeviceRect{0, 0, width, height};
        pendingPixels.unpackUnder(inked);
        paint();
        countDrawn(block);
        paintedLayers.addUnknown(inked);
        return;
    }
    // What lies beneath is named by the layers this paint put there; only when one of them is
    // unknown are the pixels read (GDI+ draws into a bitmap at once, so without a Flush per
    // element, which costs most of a millisecond under Wine; paintPanel flushes once first).
    uint64_t beneath = 0;
    if (!paintedLayers.beneath(block, beneath)) {
        pendingPixels.unpackUnder(block);
        beneath = hashPixelRect(target, block);
    }
    if (const PackedPixels* image = elementImages.kept(element, print.hash(), block, beneath)) {
        pendingPixels.lay(image, block);
        paintedLayers.addKnown(element, print.hash(), block, beneath);
        return;
    }
    pendingPixels.unpackUnder(block);
    const bool wasIncomplete = paintIncomplete;
    paintIncomplete = false;
    {
        // All the block is in the dirty area and nothing is inked outside it, so the clip cannot
        // change a pixel; without a region to clip to GDI+ draws several times faster (Wine).
        const Gdiplus::GraphicsState outer = g.graphics.Save();
        g.graphics.ResetClip();
        paint();
        g.graphics.Restore(outer);
    }
    countDrawn(block);
    const bool failed = paintIncomplete || g.graphics.GetLastStatus() != Gdiplus::Ok;
    // Other threads change the kit and the play position meanwhile: the pixels are kept, and
    // named by the print, only when the element would still be drawn as the print says.
    if (!failed && printOf(g, paint) == print.hash()) {
        pendingPixels.unpackRest();   // keeping may let go of images laid but not yet put in
        elementImages.keep(target, element, print.hash(), block, beneath, maxBytes);
        paintedLayers.addKnown(element, print.hash(), block, beneath);
    } else {
        paintedLayers.addUnknown(block);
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
    for (int b = 0; b < kBankCount; ++b) element(Element::FirstBank + b, [&] { paintBank(g, b); });
    element(Element::Transport, [&] { paintTransport(g); });
    element(Element::GrooveStrip, [&] { paintGrooveStrip(g); });
    element(Element::GrooveColumn, [&] { paintGrooveColumn(g); });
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
        startBackground(surface.pixels);
    } else {
        pendingPixels.start(surface.pixels);
        paintIncomplete = true;
    }
    setLogicalDrawing(g, uiScale);
    if (!fullRepaint) clipToDirtyArea(g);
    PaintCanvas canvas{g, uiScale, nullptr, surface.pixels};
    paintedLayers.clear();
    paintElements(canvas, surface.pixels);
    pendingPixels.unpackRest();
    g.ResetClip();
    if (g.GetLastStatus() != Gdiplus::Ok) paintIncomplete = true;

    DeviceRect painted{0, 0, width, height};
    if (!fullRepaint) painted = toDeviceRect(boundingBox(dirtyRects));
    consumeDirtyList();
    return painted;
}
