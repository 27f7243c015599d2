// The static background, drawn once per skin and scale into the panel's cached bitmap: the
// gradient, the pad-area art and the header with its badge, title, separators and drum.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

namespace {

// Paints back to front in fixed logical coordinates: gradient, pad area, header band, then badge,
// title, separators and drum on top of the band. The skin comes in by two routes: paintBackground
// is handed its colours, while paintPadArea reads the skin member and picks its own. The colours
// below are the same in every skin; of the drum drawing, only the sticks change with it.
constexpr uint32_t kBadgeShadow = 0x50000000;
constexpr uint32_t kBadgeWhite = 0xFFFAFAF6;
constexpr uint32_t kBadgeYellow = 0xFFFFD000;
constexpr uint32_t kTitleInk = 0xFF121413;
constexpr uint32_t kSeparator = 0x22000000;
constexpr uint32_t kStickShadow = 0x5A000000;
constexpr uint32_t kDrumShell = 0xFF121413;
constexpr uint32_t kDrumHead = 0xFF3A3E40;

// The badge's parallelogram, flattened towards its centre line y = 33.
std::vector<OutlinePoint> badgeOutline(float size, float flatten) {
    std::vector<OutlinePoint> points;
    buildIconOutline(points, 3, 152, 33, size, -0.035f, 1);
    // Only the distance from y = 33 shrinks; x stays. With flatten 0.27 a point at y = -7, 40
    // above the line, lands at 33 - 10.8 = 22.2.
    for (OutlinePoint& p : points) p.Y = (p.Y - 33) * flatten + 33;
    return points;
}

void paintTitleBadge(PaintCanvas& g) {
    std::vector<OutlinePoint> outer = badgeOutline(128, 0.27f);
    std::vector<OutlinePoint> shadow = outer;
    for (OutlinePoint& p : shadow) {
        p.X += 2;
        p.Y += 3;
    }
    fillPolygon(g, shadow, kBadgeShadow);
    fillPolygon(g, outer, kBadgeWhite);
    // Smaller and flatter than the white shape, so a white rim stays visible all round: the
    // heights go as 128 * 0.27 = 34.6 against 122 * 0.24 = 29.3.
    fillPolygon(g, badgeOutline(122, 0.24f), kBadgeYellow);
}

void paintDrumAndSticks(PaintCanvas& g, uint32_t stickColor) {
    constexpr float kStickWidth = 3.2f;
    // The two passes mirror each other about x = 294. For i = -1 the stick runs from x 281 at the
    // top to 303, then bends out to 313; for i = 1 it goes from 307 to 285 and 275, so the two
    // cross.
    for (int i = -1; i <= 1; i += 2) {
        const float m = 294.0f + 13.0f * static_cast<float>(i);
        const float o = 294.0f - 9.0f * static_cast<float>(i);
        // Drawn inside the loop, so the second stick's shadow also falls on the first where they
        // cross.
        drawLine(g, m + 1, 13, o + 1, 44, kStickShadow, kStickWidth);
        drawLine(g, m, 11, o, 42, stickColor, kStickWidth);
        drawLine(g, o, 42, 294.0f - 19.0f * static_cast<float>(i), 45, stickColor, kStickWidth);
    }
    // The head lies over the shell and ends 3 units higher (46 against 49), which leaves the shell
    // showing as the drum's lower edge.
    fillEllipse(g, {286, 41, 16, 8}, kDrumShell);
    fillEllipse(g, {286, 39, 16, 7}, kDrumHead);
}

}  // namespace

void DrumPanelImpl::paintBackground(PaintCanvas& g, const SkinColors& c) {
    Gdiplus::LinearGradientBrush gradient(Gdiplus::PointF(0, 0), Gdiplus::PointF(0, kPanelLogicalHeight),
                                          argbColor(c.backgroundTop), argbColor(c.backgroundBottom));
    gradient.SetWrapMode(Gdiplus::WrapModeTile);
    g.graphics.FillRectangle(&gradient, Gdiplus::RectF(0, 0, kPanelLogicalWidth, kPanelLogicalHeight));
    paintPadArea(g);

    // The band ends at y 60 and the accent line at 63, clear of the pad area, which starts at 70.
    fillRect(g, {0, 0, kPanelLogicalWidth, 60}, c.headerFill);
    fillRect(g, {0, 60, kPanelLogicalWidth, 3}, c.accent);
    paintTitleBadge(g);
    drawText(g, L"TUMBRELLO", {30, 14, 244, 36}, 30, kTitleInk, TextAlign::Centre, TextStyle::Bold);
    for (float x = 430; x < kPanelLogicalWidth; x += 152) drawLine(g, x, 0, x, 60, kSeparator, 1);
    paintDrumAndSticks(g, c.headerSticks);
}

void DrumPanelImpl::paintPadArea(PaintCanvas& g) {
    const bool light = skin == Skin::Light;
    const LogicalRect area{13, 70, 470, 468};
    // The light fill is opaque; the other two have low alpha, so the gradient shows through them.
    const uint32_t fill = light ? 0xFFEEF6FA : skin == Skin::Dark ? 0x1EBEDCF0 : 0x2CBEDCF0;
    Gdiplus::GraphicsPath path;
    makeRoundRectPath(path, area, 30);
    Gdiplus::SolidBrush brush(argbColor(fill));
    g.graphics.FillPath(&brush, &path);
    Gdiplus::Pen rim(argbColor(light ? 0xFFFAFAF6 : 0x78FAFAF6), 2.5f);
    g.graphics.DrawPath(&rim, &path);

    const uint32_t strokeColor = light ? 0x6EFFFFFF : 0x10FFFFFF;
    for (const BackgroundStroke& s : backgroundStrokes()) {
        // The one control point is passed twice, which makes a cubic curve out of a stroke stored
        // as three points.
        drawBezier(g, s.from, s.control, s.control, s.to, strokeColor, 1);
    }

    const uint32_t alpha = light ? 0x96 : 0x60;
    const uint32_t red = withAlpha(0xD62C30, alpha);
    const uint32_t blue = withAlpha(0x2E76D6, alpha);
    // The markings are centred on the area: 248 = 13 + 470 / 2 and 304 = 70 + 468 / 2. Moving the
    // area means moving these numbers too.
    drawLine(g, 248, 70, 248, 538, red, 5);
    strokeCircle(g, 248, 304, 54, blue, 2.5f);
    fillDisc(g, 248, 304, 5, blue);
    for (int i = -1; i <= 1; i += 2) {
        const float fi = static_cast<float>(i);
        drawLine(g, 248 + 116 * fi, 70, 248 + 116 * fi, 538, blue, 5);
        for (int j = -1; j <= 1; j += 2) {
            // The four circles sit at x 74 and 422, y 188 and 420, outside the blue lines at 132
            // and 364.
            const float cx = 248 + 174 * fi, cy = 304 + 116 * static_cast<float>(j);
            strokeCircle(g, cx, cy, 30, red, 2);
            fillDisc(g, cx, cy, 5, red);
        }
    }
}
