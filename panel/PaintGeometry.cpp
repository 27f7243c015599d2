// Icon outlines, pad icons and names, knob arcs, AGGRO colours, background strokes, coalescing.
#include "panel/PaintGeometry.h"

#include "panel/Skins.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// A point in the icon's own units: about -1..1 on each axis with v pointing down, turned into
// pixels by addUnitPoint. The tables below list corners in order round the shape, and the last one
// joins the first.
struct UnitPoint {
    float u, v;
};
constexpr UnitPoint kParallelogram[] = {{-0.82f, -0.78f}, {1.0f, -0.78f}, {0.82f, 0.78f}, {-1.0f, 0.78f}};
constexpr UnitPoint kBarrel[] = {{-1.0f, -0.5f}, {-0.62f, -0.84f}, {0.62f, -0.84f}, {1.0f, -0.5f},
                                 {1.0f, 0.5f},   {0.62f, 0.84f},   {-0.62f, 0.84f}, {-1.0f, 0.5f}};
constexpr UnitPoint kShield[] = {{-0.94f, -0.84f}, {0.94f, -0.84f}, {0.94f, 0.1f}, {0.6f, 0.66f},
                                 {0.0f, 0.98f},    {-0.6f, 0.66f},  {-0.94f, 0.1f}};

// Pairs {body, detail}.
constexpr uint32_t kMainPalette[7][2] = {
    {0xFF007A40, 0xFFFFFFFF}, {0xFFFFD000, 0xFF121413}, {0xFFFAFAF6, 0xFF006838},
    {0xFF121413, 0xFFFFD000}, {0xFF006838, 0xFFFFD000}, {0xFFFFD000, 0xFF006034},
    {0xFFFAFAF6, 0xFF121413},
};
constexpr uint32_t kShape5Palette[2][2] = {{0xFF1A1C1E, 0xFFFFD000}, {0xFF1A1C1E, 0xFFFAFAF6}};

// The widest name that fits each shape at size 1, in em.
constexpr float kWidestName[7] = {72, 70, 70, 61, 72, 62, 66};
// Widths for A to Z only. fitPadName converts to upper case before measuring, because a small
// letter would miss this table and count as the flat 0.72 em of unitWidth.
constexpr float kLetterWidths[26] = {.72f, .72f, .72f, .75f, .67f, .61f, .78f, .76f, .33f,
                                     .56f, .72f, .61f, .95f, .78f, .79f, .67f, .79f, .72f,
                                     .67f, .62f, .73f, .69f, .99f, .69f, .67f, .62f};

// The power is taken of the magnitude and the sign put back afterwards: std::pow of a negative
// base with a fractional exponent gives NaN.
float signedPower(float x, float p) { return std::copysign(std::pow(std::fabs(x), p), x); }

// Scales, then rotates about the origin, then moves to the centre. This order keeps the tilt
// turning the icon about its own middle; as y points down, a positive angle turns it clockwise.
void addUnitPoint(std::vector<OutlinePoint>& out, float u, float v, float cx, float cy, float radius,
                  float cosA, float sinA) {
    const float ur = u * radius, vr = v * radius;
    out.push_back({cosA * ur - sinA * vr + cx, sinA * ur + cosA * vr + cy});
}

float unitWidth(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return kLetterWidths[c - L'A'];
    if (c == L' ') return 0.28f;
    if (c >= L'0' && c <= L'9') return 0.6f;
    return 0.72f;
}

float widthOf(const std::wstring& text, std::size_t from, std::size_t to) {
    float sum = 0.0f;
    for (std::size_t i = from; i < to; ++i) sum += unitWidth(text[i]);
    return sum;
}

// Upper case by unit: ASCII and Latin-1 letters, the same on every platform.
wchar_t upperUnit(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
    // 0xF7 is the division sign, sitting among the letters. 0xDF and 0xFF stay as they are, since
    // their capitals are not 32 below them.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
    return c;
}

// The background strokes' generator: one step, then a draw in 0..1.
struct StrokeRandom {
    uint32_t x = 523124044u;
    float next() {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same everywhere. The draw
        // uses bits 8 to 23, and dividing by 65535 makes both 0 and 1 reachable.
        x = 1664525u * x + 1013904223u;
        return static_cast<float>((x >> 8) & 0xFFFFu) / 65535.0f;
    }
};

constexpr float kIconSize = 44.0f;
constexpr float kStatusTextSize = 11.0f;

bool inside(const LogicalRect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Whether the closed outline comes into the rectangle: a stretch of its edge inside it, or the
// rectangle's middle inside the outline.
bool outlineMeets(const std::vector<OutlinePoint>& outline, const LogicalRect& r) {
    const std::size_t n = outline.size();
    bool middleInside = false;
    const float mx = r.x + r.width / 2, my = r.y + r.height / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& a = outline[i];
        const OutlinePoint& b = outline[(i + 1) % n];
        // Each edge is sampled at 16 points from its start; its end is the start of the next edge.
        // On the shield's top edge at radius 44 (about 83 px) the samples are some 5 px apart,
        // closer than the 10 px height of the status text tested here.
        for (int k = 0; k < 16; ++k) {
            const float t = static_cast<float>(k) / 16.0f;
            if (inside(r, a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y))) return true;
        }
        // Even-odd test: each edge crossing the middle's height to its right flips the answer.
        // Comparing with > on both ends counts a shared corner once and skips horizontal edges, so
        // the division never sees a zero height.
        if ((a.Y > my) != (b.Y > my) && mx < a.X + (my - a.Y) * (b.X - a.X) / (b.Y - a.Y)) {
            middleInside = !middleInside;
        }
    }
    return middleInside;
}

}  // namespace

// Replaces the contents of points, so a caller can reuse one vector. The polygon is left open: the
// last point is not a copy of the first, which outlineMeets relies on when it wraps round.
void buildIconOutline(std::vector<OutlinePoint>& points, int shape, float cx, float cy, float r0,
                      float a, float k) {
    points.clear();
    const float radius = r0 * k;
    const float cosA = std::cos(a), sinA = std::sin(a);
    auto add = [&](float u, float v) { addUnitPoint(points, u, v, cx, cy, radius, cosA, sinA); };
    auto addTable = [&](const UnitPoint* table, int count) {
        for (int i = 0; i < count; ++i) add(table[i].u, table[i].v);
    };
    switch (shape) {
        case 0:
            for (int i = 0; i < 32; ++i) {
                const float t = static_cast<float>(i) * kTwoPi / 32.0f;
                // An exponent below 1 pushes the points of an ellipse out towards its corners: at
                // 45 degrees cos is 0.71, its power 0.88, so the point lands at (0.88, 0.76).
                add(signedPower(std::cos(t), 0.36f), 0.86f * signedPower(std::sin(t), 0.36f));
            }
            break;
        case 1:
            for (int i = 0; i < 32; ++i) {
                const float t = static_cast<float>(i) * kTwoPi / 32.0f;
                add(0.98f * std::cos(t), 0.98f * std::sin(t));
            }
            break;
        case 2:
            for (int i = 0; i < 8; ++i) {
                // The half step puts corners on either side of each axis, giving an octagon with
                // flat top and sides; 1.06 · cos 22.5° places those sides at about 0.98.
                const float t = (static_cast<float>(i) + 0.5f) * kTwoPi / 8.0f;
                add(1.06f * std::cos(t), 1.06f * std::sin(t));
            }
            break;
        case 3: addTable(kParallelogram, 4); break;
        case 4: addTable(kBarrel, 8); break;
        case 5:
            for (int i = 0; i < 40; ++i) {
                const float t = static_cast<float>(i) * kTwoPi / 40.0f;
                add(std::cos(t), 0.96f * std::sin(t));
            }
            break;
        default: addTable(kShield, 7); break;
    }
}

uint32_t fnv1a32(const char* bytes, std::size_t count) {
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and change the hash, and with it the pad's icon.
        h = (h ^ static_cast<uint8_t>(bytes[i])) * 16777619u;
    }
    return h;
}

// Depends on the name alone, so equal names get equal icons. An empty name works too: its hash is
// the start value 0x811C9DC5, which gives shape 2, palette pair 2 and a tilt of about -0.07.
PadIcon padIconFor(const char* name, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && name[length] != '\0') ++length;
    PadIcon icon;
    icon.hash = fnv1a32(name, length);
    icon.shape = static_cast<int>((icon.hash >> 8) % 7u);
    const uint32_t* pair = icon.shape == 5 ? kShape5Palette[icon.hash & 1u] : kMainPalette[icon.hash % 7u];
    icon.body = pair[0];
    icon.detail = pair[1];
    // Maps one byte of the hash to -0.09 up to just under +0.09 radians, about 5 degrees either
    // way.
    icon.tilt = (static_cast<float>((icon.hash >> 16) & 255u) - 128.0f) / 128.0f * 0.09f;
    return icon;
}

float estimateTextWidth(const std::wstring& text) { return widthOf(text, 0, text.size()); }

PadNameLayout fitPadName(const std::wstring& name, int shape) {
    PadNameLayout layout;
    layout.text.reserve(name.size());
    for (wchar_t c : name) layout.text.push_back(upperUnit(c));
    const std::wstring& t = layout.text;
    const int s = std::clamp(shape, 0, 6);
    const float widest = kWidestName[s];
    // The floor of 1 em avoids dividing by zero for an empty name. "KICK" is 2.49 em, so shape 0
    // would allow 28.9 and the cap holds it at 21.
    const float oneLine = std::min(21.0f, widest / std::max(1.0f, estimateTextWidth(t)));

    std::size_t split = std::wstring::npos;
    float bestCost = 0.0f;
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (t[k] != L' ') continue;
        // Both lines share one size, so the wider part decides. On a tie the earlier blank wins,
        // and the blank itself belongs to neither part.
        const float cost = std::max(widthOf(t, 0, k), widthOf(t, k + 1, t.size()));
        if (split == std::wstring::npos || cost < bestCost) {
            split = k;
            bestCost = cost;
        }
    }
    float size = oneLine;
    if (split != std::wstring::npos) {
        // Two lines sit above and below the middle, where the rounded shapes (the squircle too)
        // close in on them: they keep 3 px more from the detail line on each side.
        const float room = (s == 0 || s == 1 || s == 5) ? widest - 6.0f : widest;
        const float twoLine = std::min(20.0f, room / std::max(1.0f, bestCost));
        // Splitting must gain more than 15 %. "CLOSED HAT" on shape 0 is 6.59 em, size 10.9 on one
        // line; its wider half is 4.21 em, size 15.7 in a room of 66, so it splits.
        if (twoLine > 1.15f * oneLine) {
            layout.twoLines = true;
            layout.first = t.substr(0, split);
            layout.second = t.substr(split + 1);
            size = twoLine;
        }
    }
    // The floor wins over the fit: a very long name stays at 8 and may be wider than its shape.
    layout.size = std::max(8.0f, size);
    return layout;
}

LogicalRect padStatusPlate(const PadIcon& icon, const LogicalRect& cell, const std::wstring& status) {
    const float width = kStatusTextSize * estimateTextWidth(status);
    // The text's right edge is fixed at 102 and it grows leftwards: "  MUTE" is 3.53 em, about 39
    // px, so it starts near 63.
    const LogicalRect ink{cell.x + 102 - width, cell.y + 91, width, 10};
    std::vector<OutlinePoint> outline;
    buildIconOutline(outline, icon.shape, cell.x + 54, cell.y + 57, kIconSize, icon.tilt, 1);
    if (!outlineMeets(outline, ink)) return {};
    return {ink.x - 4, cell.y + 89, ink.width + 7, 14};
}

std::wstring padStatusText(int output, bool mixerTracks, bool mute, bool solo) {
    std::wstring text;
    if (output != 0) text += (mixerTracks ? L"  +" : L"  out ") + std::to_wstring(output);
    if (mute) {
        text += L"  MUTE";
    } else if (solo) {
        text += L"  SOLO";
    }
    return text;
}

int truncatedValue(float v) {
    // NaN would pass through std::clamp, and converting it or an out-of-range float to int is
    // undefined; hence this test first and the clamp before the cast.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

KnobArc knobValueArc(float n, bool bipolar) {
    if (!bipolar) return {135.0f, n * 270.0f};
    const float sweep = (n - 0.5f) * 270.0f;
    // Below the middle the arc starts at the value and runs clockwise up to the top, keeping the
    // sweep positive: n = 0.25 gives start 202.5 and sweep 67.5. That start equals
    // knobPointerDegrees(0.25), so arc and pointer meet.
    if (sweep < 0.0f) return {270.0f + sweep, -sweep};
    return {270.0f, sweep};
}

float knobPointerDegrees(float n) { return n * 270.0f + 135.0f; }

AggroColors aggroColors(float n, bool hovered, uint32_t accent, uint32_t buttonHover,
                        uint32_t buttonFill, uint32_t outline, uint32_t text, uint32_t textDim) {
    AggroColors c;
    const float d = std::fabs(n - 0.5f);
    const float e = std::min(1.0f, 2.0f * d);
    const bool hot = n >= 0.5f;
    const uint32_t tint = hot ? 0xFFE21C24u : 0xFF78CDFFu;
    c.distance = e;
    c.arc = mixColors(accent, tint, e);
    // Squaring e makes the body take on the tint later than the arc: at n = 0.75 the arc gets 0.5
    // and the body 0.25.
    c.body = mixColors(hovered ? buttonHover : buttonFill, tint, e * e);
    c.rim = e > 0.02f ? c.arc : outline;
    // e passes 0.6 when n is below 0.2 or above 0.8; there the tinted body needs a pointer colour
    // of its own, and the value text follows it.
    c.pointer = e > 0.6f ? (hot ? 0xFFFFFFFFu : 0xFF102840u) : text;
    c.valueText = e > 0.6f ? c.pointer : textDim;
    c.glowAlpha = n > 0.9f ? alphaByte((n - 0.9f) * 10.0f * 34.0f) : 0u;
    return c;
}

std::vector<BackgroundStroke> backgroundStrokes() {
    std::vector<BackgroundStroke> strokes;
    StrokeRandom random;
    for (int i = 0; i < 16; ++i) {
        // Five draws per stroke, each in its own statement so that their order is fixed. Adding,
        // removing or swapping one changes every later stroke.
        const float x0 = 13.0f + 470.0f * random.next();
        const float y0 = 70.0f + 468.0f * random.next();
        const float length = 90.0f + 190.0f * random.next();
        const float angle = kTwoPi * random.next();
        const float bend = (random.next() - 0.5f) * 70.0f;
        const float x1 = std::clamp(x0 + length * std::cos(angle), 13.0f, 483.0f);
        const float y1 = std::clamp(y0 + length * std::sin(angle), 70.0f, 538.0f);
        // The midpoint pushed sideways by up to 35 px, at right angles to the drawn angle. Only
        // the end points are held in the pad area; this point may lie outside it.
        const OutlinePoint control{(x0 + x1) / 2 - bend * std::sin(angle),
                                   (y0 + y1) / 2 + bend * std::cos(angle)};
        strokes.push_back({{x0, y0}, control, {x1, y1}});
    }
    return strokes;
}

LogicalRect boundingBox(const std::vector<LogicalRect>& rects) {
    if (rects.empty()) return {};
    // Starts from the first rectangle, not from zeros, which would stretch every box to the
    // panel's origin.
    float left = rects[0].x, top = rects[0].y;
    float right = left + rects[0].width, bottom = top + rects[0].height;
    for (const LogicalRect& r : rects) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return {left, top, right - left, bottom - top};
}

namespace {

float areaOf(const LogicalRect& r) { return r.width * r.height; }

LogicalRect boxOf(const LogicalRect& a, const LogicalRect& b) {
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

float overlapArea(const LogicalRect& a, const LogicalRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// Two rectangles whose box adds nothing to what they cover (one holds the other, or together they
// make a rectangle) are painted as that box. Any other box would reach into elements neither
// rectangle touches, which would then be drawn cut instead of copied whole.
bool worthMerging(const LogicalRect& a, const LogicalRect& b) {
    constexpr float kSlack = 0.5f;   // logical pixels², for rounding
    // The right side is the area of the union, overlap counted once. Two 10 x 10 squares side by
    // side have a box of 200 against 200 and merge; with a gap of 10 between them it is 300, and
    // they stay apart.
    return areaOf(boxOf(a, b)) <= areaOf(a) + areaOf(b) - overlapArea(a, b) + kSlack;
}

}  // namespace

bool coalesceRects(std::vector<LogicalRect>& rects) {
    // Repeats until a whole pass merges nothing, because a rectangle grown at i may now fit one
    // before i. Every merge removes an entry, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size();) {
                if (!worthMerging(rects[i], rects[j])) {
                    ++j;
                    continue;
                }
                rects[i] = boxOf(rects[i], rects[j]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                j = i + 1;   // the grown rectangle may now cover earlier ones
            }
        }
    }
    float covered = 0.0f;
    for (const LogicalRect& r : rects) covered += areaOf(r);
    constexpr float kPanelArea = kPanelLogicalWidth * kPanelLogicalHeight;
    // The limit is 0.60 · 1040 · 708, about 441,800 square pixels. An empty list covers 0 and
    // gives false.
    return covered > kFullRepaintShare * kPanelArea;
}
