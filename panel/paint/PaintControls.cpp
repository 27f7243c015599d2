// Fixed buttons and the controls of the current tab: knobs, toggles, velocity range boxes and
// the AGGRO knob.
#include "panel/DrumPanelImpl.h"
#include "panel/PageGeometry.h"
#include "panel/paint/PaintPrimitives.h"

#include <cmath>

namespace {

constexpr float kCaptionSize = 12.5f;

constexpr float kTwoPi = 6.28318530717958647692f;
// Angles are kept in degrees, as the arcs take them; only the cosine and sine need radians.
constexpr float kDegrees = kTwoPi / 360.0f;

// A line along the ray at the angle, between two radii around (cx, cy).
void drawRay(PaintCanvas& g, float cx, float cy, float degrees, float from, float to,
             uint32_t argb, float width) {
    // Logical y grows downwards, so angles run clockwise: 0 points right, 90 down and 270 up.
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    drawLine(g, cx + from * c, cy + from * s, cx + to * c, cy + to * s, argb, width);
}

// The arc and ellipse calls take a bounding box: radius 26 around (50, 60) gives {24, 34, 52, 52}.
LogicalRect circleRect(float cx, float cy, float radius) {
    return {cx - radius, cy - radius, 2 * radius, 2 * radius};
}

}  // namespace

// Draws the face and a centred caption. Callers with content of their own, such as the kit box and
// the play button, pass an empty caption and draw over the face afterwards, so this must come
// first.
void DrumPanelImpl::paintButton(PaintCanvas& g, int button, const std::wstring& caption,
                                bool active, float size) {
    const LogicalRect& r = buttonRects[button];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const bool hovered = hoverId == ElementId::FirstButton + button;
    // Active wins over hovered: an active button looks the same with the pointer on it.
    const uint32_t fill = active ? c.accent : hovered ? c.buttonHover : c.buttonFill;
    fillRoundRect(g, r, fill, active ? c.accent : c.outline, 6);
    drawText(g, caption, r, size, active ? c.textOnAccent : c.text, TextAlign::Centre, TextStyle::Bold);
}

// Paints one control from a single read of its value: caption first, then the face its kind and
// style call for, then the value text. The Aggro knob and the velocity boxes return early, as they
// place their value themselves.
void DrumPanelImpl::paintControl(PaintCanvas& g, int control) {
    const PanelControl& pc = controls[control];
    if (!needsPaint(pc.cell)) return;
    const SkinColors& c = skinColors();
    const ParamInfo& info = getControlParamInfo(control);
    const float value = getControlValuePtr(control).load();
    // Records the value this painting starts from; the cache may hold fewer entries than there are
    // controls, hence the bounds check.
    if (static_cast<std::size_t>(control) < valueCache.size()) valueCache[control] = value;
    const float n = info.toNormalized(value);
    // A dragged control keeps its highlight even when the pointer has left it.
    const bool hovered = hoverId == control || dragControl == control;
    const float x = pc.rect.x, y = pc.rect.y, w = pc.rect.width, h = pc.rect.height;
    const LogicalRect& cell = pc.cell;

    const std::wstring label = getControlLabel(control);
    if (pc.kind == ControlKind::Aggro) {
        drawText(g, label, {cell.x - 6, cell.y, cell.width + 12, 22}, 17, c.accent, TextAlign::Centre,
                 TextStyle::Bold);
        paintAggroKnob(g, control, n, hovered);
        return;
    }
    // A velocity box shows hovering on the box itself, so its caption stays dim.
    const bool lit = hovered && pc.style != ControlStyle::VelocityBox;
    // Next to the box's edge a caption wider than its room is drawn smaller; elsewhere the cell
    // is its room and no caption is measured.
    const float room = captionRoom(cell);
    const FittedLine caption = room < cell.width
        ? fitLineBySize(label, room, kCaptionSize, panelTextWidth(g, TextStyle::Regular))
        : FittedLine{label, kCaptionSize, false};
    // The text rectangle reaches 6 units past the cell on both sides, which leaves the caption
    // centred on the cell.
    drawText(g, caption.text, {cell.x - 6, cell.y + 6, cell.width + 12, 18}, caption.size,
             lit ? c.text : c.textDim, TextAlign::Centre, TextStyle::Regular);

    if (pc.style == ControlStyle::VelocityBox) {
        fillRoundRect(g, pc.rect, hovered ? c.buttonHover : c.buttonFill, hovered ? c.accent : c.outline, 5);
        drawText(g, pc.row == LayerRow::VelLow ? L"from" : L"to", {x + 7, y, 30, h}, 11, c.textDim,
                 TextAlign::Near, TextStyle::Regular);
        drawText(g, controlValueText(control), {x, y, w - 8, h}, 13, c.text, TextAlign::Far, TextStyle::Bold);
        return;
    }

    const float cx = x + w / 2, cy = y + 58;
    if (pc.style == ControlStyle::Toggle) {
        // Exactly 0.5 counts as off.
        const bool on = n > 0.5f;
        fillRoundRect(g, {cx - 23, cy - 12, 46, 24}, on ? c.accent : c.buttonHover,
                      hovered ? c.text : on ? c.accent : c.outline, 12);
        // The 18 unit thumb spans cx - 20 to cx - 2 when off and cx + 2 to cx + 20 when on,
        // leaving 3 units to the track's edge all round.
        fillEllipse(g, {on ? cx + 2 : cx - 20, cy - 9, 18, 18}, on ? c.textOnAccent : c.buttonFill);
    } else {
        // A range that starts below zero is bipolar unless it is exponential; this only affects
        // the value arc, not the pointer.
        const bool bipolar = info.min < 0.0f && !info.exponential;
        const LogicalRect ring = circleRect(cx, cy, 26);
        // The track runs clockwise from lower left (135) to lower right (405, that is 45), leaving
        // a 90 degree gap at the bottom. The value arc goes over it, so it is drawn second.
        drawArc(g, ring, 135, 270, c.buttonHover, 4);
        const KnobArc arc = knobValueArc(n, bipolar);
        drawArc(g, ring, arc.start, arc.sweep, c.accent, 4);
        fillEllipse(g, circleRect(cx, cy, 21), hovered ? c.buttonHover : c.buttonFill);
        strokeEllipse(g, circleRect(cx, cy, 21), c.outline, 1);
        // The pointer runs from 7.35 to 18.9 units out, within the disc of radius 21, and must
        // follow the disc's fill or be covered.
        drawRay(g, cx, cy, knobPointerDegrees(n), 0.35f * 21, 0.9f * 21, c.text, 2.2f);
    }
    drawText(g, controlValueText(control), {x - 8, y + 94, w + 16, 18}, 13, c.text, TextAlign::Centre,
             TextStyle::Regular);
}

// Layers the large knob from the back forwards: outer ring, glow, value arc, body, knurl, pointer,
// texts. paintControl() has already tested needsPaint() and drawn the label; n is the normalized
// value.
void DrumPanelImpl::paintAggroKnob(PaintCanvas& g, int control, float n, bool hovered) {
    const SkinColors& c = skinColors();
    const LogicalRect& r = controls[control].rect;
    const float cx = r.x + r.width / 2, cy = r.y + 68;
    const AggroColors k =
        aggroColors(n, hovered, c.accent, c.buttonHover, c.buttonFill, c.outline, c.text, c.textDim);

    // The same red on every skin, but more opaque on the light one.
    const uint32_t ring = skin == Skin::Light ? 0x96D62C30 : 0x6ED62C30;
    // Two arcs of 104 degrees, centred on the right and left sides, leave 76 degrees open at the
    // top and at the bottom.
    drawArc(g, circleRect(cx, cy, 66), -52, 104, ring, 2);
    drawArc(g, circleRect(cx, cy, 66), 128, 104, ring, 2);
    // i mirrors the pair of short lines to the left (-1) and right (1) of the ring.
    for (int i = -1; i <= 1; i += 2) {
        for (float dy : {-9.0f, 9.0f}) {
            const float fi = static_cast<float>(i);
            drawLine(g, cx + 69 * fi, cy + dy, cx + 80 * fi, cy + dy, ring, 2);
        }
    }
    if (k.glowAlpha != 0) {
        // The translucent discs overlap, so the glow grows inwards: one layer between radius 61
        // and 67, two from 55 to 61, three inside 55. The body drawn later covers the middle.
        for (float radius : {67.0f, 61.0f, 55.0f}) fillDisc(g, cx, cy, radius, withAlpha(0xFF2828, k.glowAlpha));
    }
    drawArc(g, circleRect(cx, cy, 49), 135, 270, c.buttonHover, 8);
    // At n = 0.5 the sweep is 135 degrees and ends at 270, straight up.
    drawArc(g, circleRect(cx, cy, 49), 135, n * 270, k.arc, 8);
    fillDisc(g, cx, cy, 40, k.body);
    strokeCircle(g, cx, cy, 40, k.rim, 2);
    // The knurl: light and dark rays by turns, each colour in one call.
    std::vector<OutlinePoint> rays[2];
    // Forty rays 9 degrees apart, even ones light and odd ones dark. Each adds two points, its
    // inner and outer end, so the points must stay in pairs for drawSegments().
    for (int t = 0; t < 40; ++t) {
        const float degrees = static_cast<float>(t) * 360.0f / 40.0f;
        // Within this loop c is the cosine and hides the skin colours of the same name.
        const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
        rays[t % 2].push_back({cx + 0.86f * 40 * c, cy + 0.86f * 40 * s});
        rays[t % 2].push_back({cx + 0.97f * 40 * c, cy + 0.97f * 40 * s});
    }
    drawSegments(g, rays[0], 0x28FFFFFF, 1.5f);
    drawSegments(g, rays[1], 0x46000000, 1.5f);
    drawRay(g, cx, cy, knobPointerDegrees(n), 0.3f * 40, 0.9f * 40, k.pointer, 3.5f);
    drawText(g, controlValueText(control), {cx - 30, cy - 9, 60, 18}, 13, k.valueText, TextAlign::Centre,
             TextStyle::Regular);
    // The two labels mirror each other, each reaching 34 units beyond the control's rectangle.
    drawText(g, L"mellow", {r.x - 34, cy + 38, 60, 16}, 11, c.textDim, TextAlign::Centre, TextStyle::Regular);
    drawText(g, L"max", {r.x + r.width - 26, cy + 38, 60, 16}, 11, c.textDim, TextAlign::Centre,
             TextStyle::Regular);
}
