// Text: one font family per panel, fonts cached by size and style, one format per alignment.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

#include <cmath>

namespace {

constexpr const wchar_t* kFontFamilies[] = {
    L"Bahnschrift SemiBold Condensed", L"Bahnschrift", L"Segoe UI", L"Arial", L"Liberation Sans",
};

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
    const int key = fontKey(size, style);
    auto found = fontCache.find(key);
    if (found == fontCache.end()) {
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

void DrumPanelImpl::drawText(Gdiplus::Graphics& g, const std::wstring& text, const LogicalRect& r,
                             float size, uint32_t argb, int align, int style) {
    if (text.empty()) return;
    Gdiplus::Font* font = cachedFont(size, style);
    if (!font) return;
    const int alignment = align < 0 || align > 2 ? 0 : align;
    GdiplusPtr<Gdiplus::StringFormat>& format = stringFormats[alignment];
    if (!format) {
        const Gdiplus::StringFormat* generic = Gdiplus::StringFormat::GenericTypographic();
        if (!generic) {
            paintIncomplete = true;
            return;
        }
        format.reset(generic->Clone());
        if (!format) {
            paintIncomplete = true;
            return;
        }
        format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
        format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    }
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), font, toRectF(r),
                 format.get(), &brush);
}
