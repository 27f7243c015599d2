// Rounded rectangles, pens, lines, arcs, ellipses and polygons through the GDI+ wrappers.
#include "panel/paint/PaintPrimitives.h"

#include <algorithm>

namespace {

// Recorded ahead of the arguments so that calls with equal arguments stay distinct in a print:
// fillRect and fillEllipse both add just r and argb. The numbers run from 1 to 13 and must stay
// clear of 0x80, which restoreBackground in PaintPanel.cpp adds for itself.
enum class Call : uint8_t {
    FillRoundRect = 1, StrokeRoundRect, FillRect, FillRects, FillEllipse, StrokeEllipse, Line, Arc, Bezier,
    FillPolygon, Polyline, FillTriangle, Segments,
};

struct Box {
    float left, top, right, bottom;
};

Box boxOf(const LogicalRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// Needs at least one point, since the first seeds the box before the loop. The callers see to it:
// the vector primitives return early on short lists, and the arrays have a fixed size.
Box boxOf(const OutlinePoint* points, std::size_t count) {
    Box box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (std::size_t i = 1; i < count; ++i) {
        box = {std::min(box.left, points[i].X), std::min(box.top, points[i].Y), std::max(box.right, points[i].X),
               std::max(box.bottom, points[i].Y)};
    }
    return box;
}

// A pen's corners reach out to half its width, its joins between straight pieces (mitred, limit
// 10) to five widths.
float strokeReach(float width) { return width / 2; }
// Only drawPolyline needs this much: for its 1.2 wide icon outline it gives 6 units, where
// strokeReach would give 0.6.
float joinReach(float width) { return 5 * width; }

// While the canvas takes a print: adds the call with its arguments and the box it can ink, grown
// by reach, and answers true; the caller then draws nothing.
template <class... Values>
bool described(PaintCanvas& g, Call call, const Box& box, float reach, const Values&... values) {
    // No print means real drawing, so the same paint code serves both passes. The values given
    // must include everything that changes the pixels, because paintElement copies a kept image
    // when the print matches; an argument left out would bring back an outdated picture.
    if (g.print == nullptr) return false;
    g.print->add(call);
    (g.print->add(values), ...);
    // Box and reach are both logical, so the reach is added before scaling: an edge at 20 with
    // reach 0.5 at scale 2 ends at 41 device pixels.
    const float s = g.scale;
    g.print->addArea((box.left - reach) * s, (box.top - reach) * s, (box.right + reach) * s,
                     (box.bottom + reach) * s);
    return true;
}

bool describedPoints(PaintCanvas& g, Call call, const std::vector<OutlinePoint>& points, float reach,
                     uint32_t argb, float width) {
    if (g.print == nullptr) return false;
    // The number of points varies, so they go in as one block of bytes; described then adds the
    // call, colour and width.
    g.print->addBytes(points.data(), points.size() * sizeof(OutlinePoint));
    return described(g, call, boxOf(points.data(), points.size()), reach, argb, width);
}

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

// Limits what is inked to d while the object lives: a print gets an area limit, real drawing a
// clip. The destructor chooses its branch by the print again, so the canvas must not start or stop
// taking a print in between.
PaintWithin::PaintWithin(PaintCanvas& g, const DeviceRect& d) : canvas(g) {
    if (g.print != nullptr) {
        g.print->limitArea(d);
        return;
    }
    // Save and Restore give back the clip exactly as it was, to the pixel.
    outer = g.graphics.Save();
    // d is in device pixels but the graphics carries the UI scale, so it is divided out: at scale
    // 1.5 an x of 30 is passed as 20 and lands on 30 again.
    const float s = g.scale;
    g.graphics.IntersectClip(Gdiplus::RectF(static_cast<float>(d.x) / s, static_cast<float>(d.y) / s,
                                            static_cast<float>(d.width) / s, static_cast<float>(d.height) / s));
}

PaintWithin::~PaintWithin() {
    if (canvas.print != nullptr) {
        canvas.print->clearAreaLimit();
        return;
    }
    canvas.graphics.Restore(outer);
}

// Runs clockwise from the top edge, each piece starting where the last ended. k is the handle's
// distance from the corner, not from the end of the curve: radius 10 puts it 4.48 from the corner.
// The radius should be at most half the shorter side, or the straight pieces run backwards.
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

void fillRoundRect(PaintCanvas& g, const LogicalRect& r, uint32_t fill, uint32_t outline,
                   float radius) {
    const bool outlined = (outline >> 24) != 0;
    if (described(g, Call::FillRoundRect, boxOf(r), outlined ? strokeReach(1) : 0, r, fill, outline, radius)) return;
    Gdiplus::GraphicsPath path;
    makeRoundRectPath(path, r, radius);
    Gdiplus::SolidBrush brush(argbColor(fill));
    g.graphics.FillPath(&brush, &path);
    // Drawn after the fill, so the inner half of the centred pen lies over it.
    if (outlined) {
        Gdiplus::Pen pen(argbColor(outline), 1.0f);
        g.graphics.DrawPath(&pen, &path);
    }
}

void strokeRoundRect(PaintCanvas& g, const LogicalRect& r, uint32_t argb, float width,
                     float radius) {
    // Half the width is enough even with radius 0: a mitred right angle sticks out by just that
    // much in x and in y.
    if (described(g, Call::StrokeRoundRect, boxOf(r), strokeReach(width), r, argb, width, radius)) return;
    Gdiplus::GraphicsPath path;
    makeRoundRectPath(path, r, radius);
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawPath(&pen, &path);
}

void fillRect(PaintCanvas& g, const LogicalRect& r, uint32_t argb) {
    if (described(g, Call::FillRect, boxOf(r), 0, r, argb)) return;
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.FillRectangle(&brush, toRectF(r));
}

void fillRects(PaintCanvas& g, const std::vector<LogicalRect>& rects, uint32_t argb) {
    if (rects.empty()) return;
    if (g.print != nullptr) {
        // The answer is ignored because a print is known to be under way; each rectangle adds its
        // own entry and area.
        for (const LogicalRect& r : rects) described(g, Call::FillRects, boxOf(r), 0, r, argb);
        return;
    }
    std::vector<Gdiplus::RectF> out;
    out.reserve(rects.size());
    for (const LogicalRect& r : rects) out.push_back(toRectF(r));
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.FillRectangles(&brush, out.data(), static_cast<INT>(out.size()));
}

void fillEllipse(PaintCanvas& g, const LogicalRect& r, uint32_t argb) {
    if (described(g, Call::FillEllipse, boxOf(r), 0, r, argb)) return;
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.FillEllipse(&brush, toRectF(r));
}

void strokeEllipse(PaintCanvas& g, const LogicalRect& r, uint32_t argb, float width) {
    if (described(g, Call::StrokeEllipse, boxOf(r), strokeReach(width), r, argb, width)) return;
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawEllipse(&pen, toRectF(r));
}

// Recorded as the ellipse it becomes, so it needs no call number of its own.
void fillDisc(PaintCanvas& g, float cx, float cy, float radius, uint32_t argb) {
    fillEllipse(g, {cx - radius, cy - radius, 2 * radius, 2 * radius}, argb);
}

void strokeCircle(PaintCanvas& g, float cx, float cy, float radius, uint32_t argb, float width) {
    strokeEllipse(g, {cx - radius, cy - radius, 2 * radius, 2 * radius}, argb, width);
}

void drawLine(PaintCanvas& g, float x0, float y0, float x1, float y1, uint32_t argb,
              float width) {
    // The ends may come in any order, while a Box needs left and top to be the smaller values.
    const Box box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (described(g, Call::Line, box, strokeReach(width), x0, y0, x1, y1, argb, width)) return;
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawLine(&pen, x0, y0, x1, y1);
}

void drawArc(PaintCanvas& g, const LogicalRect& r, float startDegrees, float sweepDegrees,
             uint32_t argb, float width) {
    if (sweepDegrees == 0.0f) return;
    // The area is that of the whole ellipse, however short the arc: larger than needed, but never
    // too small.
    if (described(g, Call::Arc, boxOf(r), strokeReach(width), r, startDegrees, sweepDegrees, argb, width)) return;
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawArc(&pen, toRectF(r), startDegrees, sweepDegrees);
}

void drawBezier(PaintCanvas& g, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                OutlinePoint p3, uint32_t argb, float width) {
    // A Bézier curve stays inside the hull of its four points, so their box holds it without
    // solving for its extremes.
    const OutlinePoint hull[4] = {p0, p1, p2, p3};
    if (described(g, Call::Bezier, boxOf(hull, 4), strokeReach(width), hull, argb, width)) return;
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawBezier(&pen, toPointF(p0), toPointF(p1), toPointF(p2), toPointF(p3));
}

void drawSegments(PaintCanvas& g, const std::vector<OutlinePoint>& ends, uint32_t argb, float width) {
    if (ends.size() < 2) return;
    if (describedPoints(g, Call::Segments, ends, strokeReach(width), argb, width)) return;
    Gdiplus::GraphicsPath path;
    // A last point without a partner is dropped: 5 points give two lines. StartFigure keeps one
    // line's end from being joined to the next one's start, so there are no mitres and strokeReach
    // is enough.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        path.StartFigure();
        path.AddLine(toPointF(ends[i]), toPointF(ends[i + 1]));
    }
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawPath(&pen, &path);
}

void fillPolygon(PaintCanvas& g, const std::vector<OutlinePoint>& points, uint32_t argb) {
    if (points.size() < 3) return;
    // The width of 0 only fills the parameter; a fill has no pen.
    if (describedPoints(g, Call::FillPolygon, points, 0, argb, 0)) return;
    const std::vector<Gdiplus::PointF> pts = toPointsF(points);
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.FillPolygon(&brush, pts.data(), static_cast<INT>(pts.size()));
}

void drawPolyline(PaintCanvas& g, const std::vector<OutlinePoint>& points, uint32_t argb,
                  float width) {
    if (points.size() < 2) return;
    // Sharp turns can throw mitre tips far beyond the points, hence the wider reach. Where the
    // first point is repeated, the two ends meet with caps, not a join.
    if (describedPoints(g, Call::Polyline, points, joinReach(width), argb, width)) return;
    const std::vector<Gdiplus::PointF> pts = toPointsF(points);
    Gdiplus::Pen pen(argbColor(argb), width);
    g.graphics.DrawLines(&pen, pts.data(), static_cast<INT>(pts.size()));
}

void fillTriangle(PaintCanvas& g, OutlinePoint a, OutlinePoint b, OutlinePoint c, uint32_t argb) {
    const OutlinePoint corners[3] = {a, b, c};
    // The corners count in the order given, so the same triangle named from another corner makes a
    // different print.
    if (described(g, Call::FillTriangle, boxOf(corners, 3), 0, corners, argb)) return;
    const Gdiplus::PointF pts[3] = {toPointF(a), toPointF(b), toPointF(c)};
    Gdiplus::SolidBrush brush(argbColor(argb));
    g.graphics.FillPolygon(&brush, pts, 3);
}
