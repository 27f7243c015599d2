// The drawing vocabulary of every paint function: rounded rectangles, pens, lines, arcs,
// ellipses, polygons, all in logical pixels on a canvas whose graphics carries the UI scale.
// While the canvas takes a print, each call adds itself and the area it can ink, and draws nothing.
// Text goes through the panel's own DrumPanelImpl::drawText (its cached fonts and formats):
//   drawText(g, text, LogicalRect, size, argb, align, style)
// with align TextAlign::Near/Centre/Far and style TextStyle::Regular/Bold, sizes in logical
// pixels, one line vertically centred and never wrapped. Skin words: skinColors() of the panel,
// i.e. getSkinColors(skin). A failed GDI+ call leaves its element incomplete; painting goes on.
#pragma once

#include "panel/PaintGeometry.h"
#include "panel/PanelGeometry.h"
#include "panel/Skins.h"
#include "panel/paint/PaintCanvas.h"
#include "winpanel/Gdiplus.h"

#include <cstdint>
#include <vector>

namespace TextAlign {
enum : int { Near = 0, Centre = 1, Far = 2 };
}
namespace TextStyle {
enum : int { Regular = 0, Bold = 1 };
}

inline Gdiplus::Color argbColor(uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }
inline Gdiplus::RectF toRectF(const LogicalRect& r) { return {r.x, r.y, r.width, r.height}; }

// The closed rounded-rectangle figure; the radius is not limited by the rectangle.
void makeRoundRectPath(Gdiplus::GraphicsPath& path, const LogicalRect& r, float radius);
// Fills it; a 1 px outline too when the outline colour's alpha is not 0.
void fillRoundRect(PaintCanvas& g, const LogicalRect& r, uint32_t fill, uint32_t outline,
                   float radius);
// Only the outline, with a pen of the given width.
void strokeRoundRect(PaintCanvas& g, const LogicalRect& r, uint32_t argb, float width,
                     float radius);

void fillRect(PaintCanvas& g, const LogicalRect& r, uint32_t argb);
// Rectangles that do not overlap, in one fill: the pixels of filling each, at the cost of one.
void fillRects(PaintCanvas& g, const std::vector<LogicalRect>& rects, uint32_t argb);
// Ellipses by their bounding rectangle; discs and circles by centre and radius.
void fillEllipse(PaintCanvas& g, const LogicalRect& r, uint32_t argb);
void strokeEllipse(PaintCanvas& g, const LogicalRect& r, uint32_t argb, float width);
void fillDisc(PaintCanvas& g, float cx, float cy, float radius, uint32_t argb);
void strokeCircle(PaintCanvas& g, float cx, float cy, float radius, uint32_t argb, float width);

void drawLine(PaintCanvas& g, float x0, float y0, float x1, float y1, uint32_t argb,
              float width);
// An arc of the ellipse in r, degrees clockwise from +x (y down); nothing for a sweep of 0.
void drawArc(PaintCanvas& g, const LogicalRect& r, float startDegrees, float sweepDegrees,
             uint32_t argb, float width);
// Cubic Bézier from p0 to p3.
void drawBezier(PaintCanvas& g, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                OutlinePoint p3, uint32_t argb, float width);

// Separate straight lines, the points taken in pairs, in one call; they should not touch.
void drawSegments(PaintCanvas& g, const std::vector<OutlinePoint>& ends, uint32_t argb, float width);

void fillPolygon(PaintCanvas& g, const std::vector<OutlinePoint>& points, uint32_t argb);
// Open polyline through the points (repeat the first point to close it).
void drawPolyline(PaintCanvas& g, const std::vector<OutlinePoint>& points, uint32_t argb,
                  float width);
void fillTriangle(PaintCanvas& g, OutlinePoint a, OutlinePoint b, OutlinePoint c, uint32_t argb);
