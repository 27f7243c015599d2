// The pad cells of the shown bank: face and outline, label, the icon its name picks, the name
// fitted into it, the hit glow and the bottom line with note, output and mute or solo.
#include "panel/DrumPanelImpl.h"
#include "panel/Utf8Text.h"
#include "panel/paint/PaintPrimitives.h"

#include "engine/DrumEngine.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr uint32_t kIconShadow = 0x5A000000;

std::wstring cellLabel(int bank, int cell) {
    std::wstring label(1, static_cast<wchar_t>(L'A' + bank));
    label += std::to_wstring(cell + 1);
    return label;
}

// The round icon's ring of ticks in place of an outline.
void paintTicks(PaintCanvas& g, float cx, float cy, float size, float tilt, uint32_t color) {
    std::vector<OutlinePoint> ends;
    ends.reserve(72);
    for (int k = 0; k < 36; ++k) {
        const float phi = static_cast<float>(k) * kTwoPi / 36.0f + tilt;
        const float c = std::cos(phi), s = std::sin(phi);
        ends.push_back({cx + 0.79f * size * c, cy + 0.79f * 0.96f * size * s});
        ends.push_back({cx + 0.87f * size * c, cy + 0.87f * 0.96f * size * s});
    }
    drawSegments(g, ends, color, 1.4f);
}

// How a pad's icon is drawn in its cell: the shape its name picks, grown by a flash and by hover.
struct IconPlacement {
    PadIcon icon;
    float size, cx, cy;
    uint32_t detail;
};

IconPlacement placeIcon(const DrumPad& pad, const LogicalRect& cell, float flash, bool hovered,
                        const SkinColors& c) {
    const PadIcon icon = padIconFor(pad.name, sizeof pad.name);
    return {icon, 44.0f * (1.0f + 0.05f * flash) + (hovered ? 1.0f : 0.0f), cell.x + 54, cell.y + 54,
            shadeColor(icon.detail, c.iconShade)};
}

}  // namespace

// The face with its rim and the cell's label: the same for every kit, so a new kit draws only
// what lies on it.
void DrumPanelImpl::paintPadFace(PaintCanvas& g, int cell) {
    const LogicalRect r = padCellRect(cell);
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const int p = kCellsPerBank * bank + cell;
    const float x = r.x, y = r.y;
    const LogicalRect face{x + 2, y + 2, 104, 104};
    const uint32_t rim = p == selectedPad ? c.accent : p == padDropTarget ? c.text : withAlpha(c.outline, 0x78);
    fillRoundRect(g, face, c.padFill, rim, 10);
    if (p == selectedPad) strokeRoundRect(g, face, c.accent, 2.5f, 10);
    drawText(g, cellLabel(bank, cell), {x + 8, y + 5, 30, 14}, 11, c.textDim, TextAlign::Near,
             TextStyle::Regular);
}

// The icon alone: many kits put the same sound in the same cell, so a new kit finds most icons kept.
void DrumPanelImpl::paintPadIcon(PaintCanvas& g, int cell) {
    const LogicalRect r = padCellRect(cell);
    const int p = kCellsPerBank * bank + cell;
    const DrumPad pad = liveKit().pad(p);
    if (!needsPaint(r) || pad.isEmpty()) return;
    const SkinColors& c = skinColors();
    const IconPlacement at = placeIcon(pad, r, padFlash[p], hoverId == ElementId::FirstPadCell + cell, c);
    const PadIcon& icon = at.icon;
    std::vector<OutlinePoint> outline;
    buildIconOutline(outline, icon.shape, at.cx + 2, at.cy + 6, at.size, icon.tilt, 1);
    fillPolygon(g, outline, kIconShadow);
    buildIconOutline(outline, icon.shape, at.cx, at.cy + 3, at.size, icon.tilt, 1);
    fillPolygon(g, outline, shadeColor(c.iconBase, c.iconShade));
    buildIconOutline(outline, icon.shape, at.cx, at.cy + 3, at.size, icon.tilt, 0.9f);
    fillPolygon(g, outline, shadeColor(icon.body, c.iconShade));
    if (icon.shape == 5) {
        paintTicks(g, at.cx, at.cy + 3, at.size, icon.tilt, withAlpha(at.detail, 0x78));
    } else if (icon.shape != 3) {
        buildIconOutline(outline, icon.shape, at.cx, at.cy + 3, at.size, icon.tilt, 0.8f);
        outline.push_back(outline.front());
        drawPolyline(g, outline, withAlpha(at.detail, 0x6E), 1.2f);
    }
}

// The name on the icon, the hit glow over both, the bottom line; an empty pad's "+".
void DrumPanelImpl::paintPadLabels(PaintCanvas& g, int cell) {
    const LogicalRect r = padCellRect(cell);
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const int p = kCellsPerBank * bank + cell;
    const DrumPad pad = liveKit().pad(p);
    const bool hovered = hoverId == ElementId::FirstPadCell + cell;
    const float x = r.x, y = r.y;

    if (pad.isEmpty()) {
        drawText(g, L"+", r, 26, hovered ? c.textDim : withAlpha(c.textDim, 0x5A), TextAlign::Centre,
                 TextStyle::Regular);
        return;
    }

    const float flash = padFlash[p];
    const IconPlacement at = placeIcon(pad, r, flash, hovered, c);
    const PadNameLayout name = fitPadName(decodeUtf8(nameOf(pad.name)), at.icon.shape);
    if (name.twoLines) {
        const float offset = 0.52f * name.size;
        drawText(g, name.first, {x, y + 42 - offset, 108, 30}, name.size, at.detail, TextAlign::Centre,
                 TextStyle::Bold);
        drawText(g, name.second, {x, y + 42 + offset, 108, 30}, name.size, at.detail, TextAlign::Centre,
                 TextStyle::Bold);
    } else {
        drawText(g, name.text, {x, y + 42, 108, 30}, name.size, at.detail, TextAlign::Centre, TextStyle::Bold);
    }

    if (flash > 0.0f) {
        std::vector<OutlinePoint> outline;
        buildIconOutline(outline, at.icon.shape, at.cx, at.cy + 3, at.size, at.icon.tilt, 1);
        fillPolygon(g, outline, withAlpha(0xFFFFFF, alphaByte(170.0f * flash)));
    }

    const bool muted = pad.values[PadRow::Mute] > 0.5f;
    const std::wstring status =
        padNoteName(p) +
        padStatusText(truncatedValue(pad.values[PadRow::Output]), host->hasMixerTracks(), muted,
                      pad.values[PadRow::Solo] > 0.5f);
    const LogicalRect plate = padStatusPlate(at.icon, r, status);
    if (plate.width > 0) fillRoundRect(g, plate, withAlpha(c.boxFill, 0xD8), 0, 4);
    drawText(g, status, {x + 6, y + 89, 96, 14}, 11, muted ? c.accent : c.textDim, TextAlign::Far,
             TextStyle::Regular);
}
