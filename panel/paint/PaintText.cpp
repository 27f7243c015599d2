// Text: one font family per panel, fonts cached by size and style, one format per alignment.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"
#include "panel/paint/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Turns strings into pixels on the panel, rendering a text once and copying the kept pixels
// afterwards. drawText collects the text, its looks and the transform into a key; textImageFor
// looks the key up or renders the text on textCanvas, from which cutInk lifts the inked pixels.
// The canvas is shared and has to be blank before the next text, so it is either cleared where ink
// was taken or thrown away. While a print is being taken the text is described instead of drawn,
// and otherwise a text without an image goes straight to DrawString.
constexpr const wchar_t* kFontFamilies[] = {
    L"Bahnschrift SemiBold Condensed", L"Bahnschrift", L"Segoe UI", L"Arial", L"Liberation Sans",
};

// The caller owns the result. Names are tried in order and the first one installed wins; the
// generic family is a shared object of GDI+, so a clone is handed out that can be deleted like the
// rest.
Gdiplus::FontFamily* createFontFamily() {
    for (const wchar_t* name : kFontFamilies) {
        auto* family = new Gdiplus::FontFamily(name, nullptr);
        if (family->GetLastStatus() == Gdiplus::Ok && family->IsAvailable()) return family;
        delete family;
    }
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    return generic ? generic->Clone() : nullptr;
}

// Sizes that agree to an eighth of a pixel share a font.
int fontKey(float size, int style) { return static_cast<int>(std::lround(size * 8.0f)) * 8 + style; }

}  // namespace

Gdiplus::Font* DrumPanelImpl::cachedFont(float size, int style) {
    if (!fontFamily) {
        fontFamily.reset(createFontFamily());
        if (!fontFamily) {
            paintIncomplete = true;
            return nullptr;
        }
    }
    // Size 11.5 with style 0 gives 92 * 8 + 0 = 736. Sizes 13.0 and 13.05 both round to 104
    // eighths, so the second gets the font made for the first.
    const int key = fontKey(size, style);
    auto found = fontCache.find(key);
    if (found == fontCache.end()) {
        // A style the family lacks falls back to regular but is stored under the requested style's
        // key, so the question is settled once per key.
        const int fontStyle = fontFamily->IsStyleAvailable(style) ? style : Gdiplus::FontStyleRegular;
        GdiplusPtr<Gdiplus::Font> font(
            new Gdiplus::Font(fontFamily.get(), size, fontStyle, Gdiplus::UnitPixel));
        if (font->GetLastStatus() != Gdiplus::Ok) {
            // Not kept: the next paint, a full one, tries again.
            paintIncomplete = true;
            return nullptr;
        }
        found = fontCache.emplace(key, std::move(font)).first;
    }
    return found->second.get();
}

Gdiplus::StringFormat* DrumPanelImpl::stringFormat(int alignment) {
    GdiplusPtr<Gdiplus::StringFormat>& format = stringFormats[alignment];
    if (!format) {
        const Gdiplus::StringFormat* generic = Gdiplus::StringFormat::GenericTypographic();
        if (!generic) return nullptr;
        // The generic format is shared, so only a clone may be changed.
        format.reset(generic->Clone());
        if (!format) return nullptr;
        // The index doubles as the GDI+ value: 0 near, 1 centre, 2 far. drawText brings it into
        // that range first.
        format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
        format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    }
    return format.get();
}

namespace {

// The device rectangle where the text can ink: its layout rectangle under an axis-aligned
// transform, widened by a margin for glyphs reaching out of it, within the canvas.
bool inkArea(const TextImageKey& key, int canvasWidth, int canvasHeight, Gdiplus::Rect& area) {
    const std::array<float, 10>& k = key.geometry;
    const float m11 = k[4], m12 = k[5], m21 = k[6], m22 = k[7], dx = k[8], dy = k[9];
    // Rotated, sheared or mirrored text gets no area and so no image.
    if (m12 != 0.0f || m21 != 0.0f || m11 <= 0.0f || m22 <= 0.0f) return false;
    // One font size at the larger scale, plus two pixels. Size 13 at scale 1.5 gives 21.5, so a
    // box from x = 20 to 120 with no offset covers 30 - 21.5 to 180 + 21.5, rounded outwards to 8
    // and 202.
    const float margin = key.size * std::max(m11, m22) + 2.0f;
    const int left = std::max(0, static_cast<int>(std::floor(k[0] * m11 + dx - margin)));
    const int top = std::max(0, static_cast<int>(std::floor(k[1] * m22 + dy - margin)));
    const int right = std::min(canvasWidth, static_cast<int>(std::ceil((k[0] + k[2]) * m11 + dx + margin)));
    const int bottom = std::min(canvasHeight, static_cast<int>(std::ceil((k[1] + k[3]) * m22 + dy + margin)));
    if (right <= left || bottom <= top) return false;
    area = Gdiplus::Rect(left, top, right - left, bottom - top);
    return true;
}

// Offsets within the locked area, not canvas coordinates.
struct InkBounds {
    int left, top, right, bottom;   // right and bottom exclusive; empty when right <= left
};

InkBounds findInk(const Gdiplus::BitmapData& data) {
    // Starts inside out, so an area without ink keeps right at 0 and reads as empty.
    InkBounds ink{static_cast<int>(data.Width), static_cast<int>(data.Height), 0, 0};
    for (int y = 0; y < static_cast<int>(data.Height); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < static_cast<int>(data.Width); ++x) {
            // Cleared pixels are zero in all four channels; anything else counts as ink, however
            // faint.
            if (row[x] == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y);
            ink.bottom = y + 1;
        }
    }
    return ink;
}

// Copies the inked pixels of the locked canvas area into a bitmap of their own; null on failure.
Gdiplus::Bitmap* copyInk(const Gdiplus::BitmapData& data, const InkBounds& ink) {
    const int width = ink.right - ink.left, height = ink.bottom - ink.top;
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData target;
    if (bitmap->GetLastStatus() != Gdiplus::Ok ||
        bitmap->LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &target) != Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        const BYTE* from = static_cast<const BYTE*>(data.Scan0) + (ink.top + y) * data.Stride + ink.left * 4;
        std::memcpy(static_cast<BYTE*>(target.Scan0) + y * target.Stride, from, static_cast<std::size_t>(width) * 4);
    }
    bitmap->UnlockBits(&target);
    return bitmap;
}

void clearLocked(const Gdiplus::BitmapData& data) {
    for (int y = 0; y < static_cast<int>(data.Height); ++y) {
        // Only the area's own pixels: the stride may span the whole canvas row, beyond the area's
        // width.
        std::memset(static_cast<BYTE*>(data.Scan0) + y * data.Stride, 0, static_cast<std::size_t>(data.Width) * 4);
    }
}

// The image is already in device pixels with the transform drawn in, so it is copied under the
// identity transform, without pixel offset and with nearest neighbour, to land pixel for pixel.
// The three settings are put back for whatever g draws next.
void drawTextImage(Gdiplus::Graphics& g, const TextImage& image) {
    if (!image.pixels) return;
    Gdiplus::Matrix transform;
    g.GetTransform(&transform);
    const Gdiplus::PixelOffsetMode offset = g.GetPixelOffsetMode();
    const Gdiplus::InterpolationMode interpolation = g.GetInterpolationMode();
    g.ResetTransform();
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    const int width = static_cast<int>(image.pixels->GetWidth());
    const int height = static_cast<int>(image.pixels->GetHeight());
    g.DrawImage(image.pixels.get(), Gdiplus::Rect(image.left, image.top, width, height), 0, 0, width, height,
                Gdiplus::UnitPixel);
    g.SetInterpolationMode(interpolation);
    g.SetPixelOffsetMode(offset);
    g.SetTransform(&transform);
}

}  // namespace

// Moves the ink on the canvas, laid over `area` of the panel, into the image and clears it; false
// when the ink may go on beyond the area (at an edge that is not the panel's) or on failure.
bool DrumPanelImpl::cutInk(const Gdiplus::Rect& area, TextImage& image) {
    Gdiplus::BitmapData data;
    Gdiplus::Rect local(0, 0, area.Width, area.Height);
    if (textCanvas->LockBits(&local, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                             PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return false;
    }
    const InkBounds ink = findInk(data);
    const bool contained = ink.right <= ink.left ||
        ((ink.left > 0 || area.X == 0) && (ink.top > 0 || area.Y == 0) &&
         (ink.right < area.Width || area.GetRight() == deviceWidth()) &&
         (ink.bottom < area.Height || area.GetBottom() == deviceHeight()));
    bool made = contained;
    if (contained && ink.right > ink.left) {
        image.pixels.reset(copyInk(data, ink));
        image.left = area.X + ink.left;
        image.top = area.Y + ink.top;
        made = image.pixels != nullptr;
    }
    clearLocked(data);
    textCanvas->UnlockBits(&data);
    return made;
}

// The transparent canvas, at least width x height; null when it cannot be made.
Gdiplus::Bitmap* DrumPanelImpl::textCanvasOf(int width, int height) {
    if (textCanvas && static_cast<int>(textCanvas->GetWidth()) >= width &&
        static_cast<int>(textCanvas->GetHeight()) >= height) {
        return textCanvas.get();
    }
    if (textCanvas) {
        width = std::max(width, static_cast<int>(textCanvas->GetWidth()));
        height = std::max(height, static_cast<int>(textCanvas->GetHeight()));
    }
    textCanvas.reset(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    Gdiplus::Graphics clear(textCanvas.get());
    if (textCanvas->GetLastStatus() != Gdiplus::Ok || clear.Clear(Gdiplus::Color(0, 0, 0, 0)) != Gdiplus::Ok) {
        textCanvas.reset();
    }
    return textCanvas.get();
}

// Draws the text with the panel's settings on the canvas laid over `area` of the panel and takes
// its ink; false when the ink may reach beyond the area, or on failure.
bool DrumPanelImpl::drawTextInk(Gdiplus::Graphics& g, const TextImageKey& key, Gdiplus::Font* font,
                                Gdiplus::StringFormat* format, const Gdiplus::Rect& area, TextImage& image) {
    if (!textCanvasOf(area.Width, area.Height)) return false;
    {
        Gdiplus::Graphics canvas(textCanvas.get());
        canvas.SetCompositingMode(g.GetCompositingMode());
        canvas.SetCompositingQuality(g.GetCompositingQuality());
        canvas.SetSmoothingMode(g.GetSmoothingMode());
        canvas.SetPixelOffsetMode(g.GetPixelOffsetMode());
        canvas.SetTextRenderingHint(g.GetTextRenderingHint());
        canvas.SetTextContrast(g.GetTextContrast());
        const std::array<float, 10>& k = key.geometry;
        // Moved by whole device pixels: the glyphs fall on the canvas's pixels as on the panel's.
        Gdiplus::Matrix transform(k[4], k[5], k[6], k[7], k[8] - static_cast<float>(area.X),
                                  k[9] - static_cast<float>(area.Y));
        canvas.SetTransform(&transform);
        Gdiplus::SolidBrush brush(argbColor(key.argb));
        canvas.DrawString(key.text.c_str(), static_cast<INT>(key.text.size()), font,
                          Gdiplus::RectF(k[0], k[1], k[2], k[3]), format, &brush);
        if (canvas.GetLastStatus() != Gdiplus::Ok) {
            textCanvas.reset();   // whatever it holds now is unknown
            return false;
        }
    }
    if (cutInk(area, image)) return true;
    textCanvas.reset();   // ink beyond the area may be left on it
    return false;
}

// Text is the dearest thing GDI+ draws (far more than copying its pixels), and most texts are
// drawn again unchanged in the next paint: each is drawn once on a transparent canvas with the
// panel's own settings and transform, and its inked pixels are kept. The canvas covers the
// text's own area, not the panel.
const TextImage* DrumPanelImpl::textImageFor(Gdiplus::Graphics& g, const TextImageKey& key,
                                             Gdiplus::Font* font, Gdiplus::StringFormat* format) {
    auto found = textImages.find(key);
    if (found != textImages.end()) return &found->second;
    const int width = deviceWidth(), height = deviceHeight();
    Gdiplus::Rect area;
    if (!inkArea(key, width, height, area)) return nullptr;
    TextImage image;
    if (!drawTextInk(g, key, font, format, area, image)) {
        // Ink beyond the area it was expected in: drawn again over the whole panel, the
        // panel-sized canvas let go at once.
        const bool made = drawTextInk(g, key, font, format, Gdiplus::Rect(0, 0, width, height), image);
        textCanvas.reset();
        if (!made) return nullptr;
    }
    if (textImages.size() >= kMaxTextImages) textImages.clear();
    return &textImages.emplace(key, std::move(image)).first->second;
}

namespace {

// A text is described by its image's key; it inks where its image has pixels.
void describeText(ElementPrint& print, const TextImageKey& key, const TextImage* image) {
    if (image == nullptr) {
        print.refuse();
        return;
    }
    print.addBytes(key.text.data(), key.text.size() * sizeof(wchar_t));
    print.add(key.geometry);
    print.add(key.size);
    print.add(key.argb);
    print.add(key.align);
    print.add(key.style);
    print.add(key.hint);
    if (!image->pixels) return;
    const float left = static_cast<float>(image->left), top = static_cast<float>(image->top);
    print.addArea(left, top, left + static_cast<float>(image->pixels->GetWidth()),
                  top + static_cast<float>(image->pixels->GetHeight()));
}

}  // namespace

void DrumPanelImpl::drawText(PaintCanvas& g, const std::wstring& text, const LogicalRect& r,
                             float size, uint32_t argb, int align, int style) {
    if (text.empty()) return;
    Gdiplus::Font* font = cachedFont(size, style);
    // Anything outside 0 to 2 becomes 0, so -1 and 3 both align near and the index into
    // stringFormats stays valid.
    const int alignment = align < 0 || align > 2 ? 0 : align;
    Gdiplus::StringFormat* format = font ? stringFormat(alignment) : nullptr;
    if (font && !format) paintIncomplete = true;
    if (!format) {
        if (g.print) g.print->refuse();
        return;
    }
    Gdiplus::Matrix transform;
    g.graphics.GetTransform(&transform);
    float m[6] = {};
    transform.GetElements(m);
    // Position and transform are part of the key, so the same words at another place or scale get
    // an image of their own.
    const TextImageKey key{text, {r.x, r.y, r.width, r.height, m[0], m[1], m[2], m[3], m[4], m[5]},
                           size, argb, alignment, style, static_cast<int32_t>(g.graphics.GetTextRenderingHint())};
    const TextImage* image = textImageFor(g.graphics, key, font, format);
    if (g.print) {
        describeText(*g.print, key, image);
        return;
    }
    if (image) {
        drawTextImage(g.graphics, *image);
        return;
    }
    // Having no image does not count as a failed paint: the text is drawn afresh and
    // paintIncomplete stays as it was.
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), font, toRectF(r), format, &brush);
}

// Measuring is dear too, and the same hints and captions come back paint after paint: each
// width is measured once.
SizedTextWidthFn DrumPanelImpl::panelTextWidth(PaintCanvas& g, int style) {
    return [this, &g, style](std::wstring_view text, float size) {
        TextWidthKey key{std::wstring(text), size, style, g.scale};
        const auto found = textWidths.find(key);
        if (found != textWidths.end()) return found->second;
        Gdiplus::Font* font = cachedFont(size, style);
        if (!font) return std::numeric_limits<float>::infinity();
        const float width = measureTextWidth(g.graphics, *font, text);
        if (textWidths.size() >= kMaxTextImages) textWidths.clear();
        textWidths.emplace(std::move(key), width);
        return width;
    };
}
