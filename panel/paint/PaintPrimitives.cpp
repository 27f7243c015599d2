// Rounded rectangles, pens, lines, arcs, ellipses and polygons through the GDI+ wrappers.
#include "panel/paint/PaintPrimitives.h"

namespace {

// The Bézier handle of a quarter circle of radius 1, as the rounded corners use it.
constexpr float kCornerHandle = 0.448f;

Gdiplus::PointF toPointF(OutlinePoint p) { return {p.X, p.Y}; }

std::vector<Gdiplus::PointF> toPointsF(const std::vector<OutlinePoint>& points) {
    std::vector<Gdiplus::PointF> out;
    out.reserve(points.size());
    for (const OutlinePoint& p : points) out.push_back(toPointF(p));
    return out;
}

}  // namespace

void makeRoundRectPath(Gdiplus::GraphicsPath& path, const LogicalRect& rect, float r) {
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height, k = kCornerHandle * r;
    path.StartFigure();
    path.AddLine(x + r, y, x + w - r, y);
    path.AddBezier(x + w - r, y, x + w - k, y, x + w, y + k, x + w, y + r);
    path.AddLine(x + w, y + r, x + w, y + h - r);
    path.AddBezier(x + w, y + h - r, x + w, y + h - k, x + w - k, y + h, x + w - r, y + h);
    path.AddLine(x + w - r, y + h, x + r, y + h);
    path.AddBezier(x + r, y + h, x + k, y + h, x, y + h - k, x, y + h - r);
    path.AddLine(x, y + h - r, x, y + r);
    path.AddBezier(x, y + r, x, y + k, x + k, y, x + r, y);
    path.CloseFigure();
}

void fillRoundRect(Gdiplus::Graphics& g, const LogicalRect& r, uint32_t fill, uint32_t outline,
                   float radius) {
    Gdiplus::GraphicsPath path;
    makeRoundRectPath(path, r, radius);
    Gdiplus::SolidBrush brush(argbColor(fill));
    g.FillPath(&brush, &path);
    if ((outline >> 24) != 0) {
        Gdiplus::Pen pen(argbColor(outline), 1.0f);
        g.DrawPath(&pen, &path);
    }
}

void strokeRoundRect(Gdiplus::Graphics& g, const LogicalRect& r, uint32_t argb, float width,
                     float radius) {
    Gdiplus::GraphicsPath path;
    makeRoundRectPath(path, r, radius);
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawPath(&pen, &path);
}

void fillRect(Gdiplus::Graphics& g, const LogicalRect& r, uint32_t argb) {
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.FillRectangle(&brush, toRectF(r));
}

void fillRects(Gdiplus::Graphics& g, const std::vector<LogicalRect>& rects, uint32_t argb) {
    if (rects.empty()) return;
    std::vector<Gdiplus::RectF> out;
    out.reserve(rects.size());
    for (const LogicalRect& r : rects) out.push_back(toRectF(r));
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.FillRectangles(&brush, out.data(), static_cast<INT>(out.size()));
}

void fillEllipse(Gdiplus::Graphics& g, const LogicalRect& r, uint32_t argb) {
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.FillEllipse(&brush, toRectF(r));
}

void strokeEllipse(Gdiplus::Graphics& g, const LogicalRect& r, uint32_t argb, float width) {
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawEllipse(&pen, toRectF(r));
}

void fillDisc(Gdiplus::Graphics& g, float cx, float cy, float radius, uint32_t argb) {
    fillEllipse(g, {cx - radius, cy - radius, 2 * radius, 2 * radius}, argb);
}

void strokeCircle(Gdiplus::Graphics& g, float cx, float cy, float radius, uint32_t argb, float width) {
    strokeEllipse(g, {cx - radius, cy - radius, 2 * radius, 2 * radius}, argb, width);
}

void drawLine(Gdiplus::Graphics& g, float x0, float y0, float x1, float y1, uint32_t argb,
              float width) {
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawLine(&pen, x0, y0, x1, y1);
}

void drawArc(Gdiplus::Graphics& g, const LogicalRect& r, float startDegrees, float sweepDegrees,
             uint32_t argb, float width) {
    if (sweepDegrees == 0.0f) return;
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawArc(&pen, toRectF(r), startDegrees, sweepDegrees);
}

void drawBezier(Gdiplus::Graphics& g, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                OutlinePoint p3, uint32_t argb, float width) {
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawBezier(&pen, toPointF(p0), toPointF(p1), toPointF(p2), toPointF(p3));
}

void fillPolygon(Gdiplus::Graphics& g, const std::vector<OutlinePoint>& points, uint32_t argb) {
    if (points.size() < 3) return;
    const std::vector<Gdiplus::PointF> pts = toPointsF(points);
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.FillPolygon(&brush, pts.data(), static_cast<INT>(pts.size()));
}

void drawPolyline(Gdiplus::Graphics& g, const std::vector<OutlinePoint>& points, uint32_t argb,
                  float width) {
    if (points.size() < 2) return;
    const std::vector<Gdiplus::PointF> pts = toPointsF(points);
    Gdiplus::Pen pen(argbColor(argb), width);
    g.DrawLines(&pen, pts.data(), static_cast<INT>(pts.size()));
}

void fillTriangle(Gdiplus::Graphics& g, OutlinePoint a, OutlinePoint b, OutlinePoint c, uint32_t argb) {
    const Gdiplus::PointF pts[3] = {toPointF(a), toPointF(b), toPointF(c)};
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.FillPolygon(&brush, pts, 3);
}
