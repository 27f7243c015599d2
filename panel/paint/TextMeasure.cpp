// Text widths through GDI+'s own layout, for fitting lines where the drawn text would end.
#include "panel/paint/TextMeasure.h"

#include "winpanel/Gdiplus.h"

#include <climits>

float measureTextWidth(Gdiplus::Graphics& g, const Gdiplus::Font& font, std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return 0.0f;
    // Typographic layout without the default padding, so the width is the ink's advance.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                          Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::RectF box;
    const Gdiplus::Status status = g.MeasureString(text.data(), static_cast<INT>(text.size()), &font,
                                                   Gdiplus::PointF(0.0f, 0.0f), &format, &box);
    return status == Gdiplus::Ok ? box.Width : 0.0f;
}
