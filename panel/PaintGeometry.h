// Geometry the painting draws, computed without GDI+ so it is tested natively: icon outlines,
// the pad icon chosen by a name, pad name fitting, knob arcs, the background strokes.
#pragma once

#include "panel/PanelGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

// A point in logical pixels, laid out like a GDI+ PointF.
struct OutlinePoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// Outline shapes 0..6 (6 and above: the shield) at centre (cx, cy), size r0·k, rotated by a.
void buildIconOutline(std::vector<OutlinePoint>& points, int shape, float cx, float cy, float r0,
                      float a, float k);

// A pad's icon as its name decides it.
struct PadIcon {
    uint32_t hash = 0;
    int shape = 0;
    uint32_t body = 0;
    uint32_t detail = 0;
    float tilt = 0.0f;   // radians
};
uint32_t fnv1a32(const char* bytes, std::size_t count);
// The name's bytes up to its NUL (or its end).
PadIcon padIconFor(const char* name, std::size_t capacity);

// Sum of the units' widths from the fixed width table, in em.
float estimateTextWidth(const std::wstring& text);

// How a pad name sits in its icon: one line, or split at a blank into two.
struct PadNameLayout {
    std::wstring text;   // the whole name, upper case
    std::wstring first;  // two lines: the parts before and after the blank
    std::wstring second;
    bool twoLines = false;
    float size = 8.0f;
};
PadNameLayout fitPadName(const std::wstring& name, int shape);

// Where the icon of a pad, at rest, reaches under the cell's bottom line: a plate the line is
// drawn on, so it stays readable; empty where the icon leaves the line free.
LogicalRect padStatusPlate(const PadIcon& icon, const LogicalRect& cell, const std::wstring& status);
// A pad cell's bottom line after its note name: the output ("  +3" with mixer tracks, else
// "  out 3"; nothing for the main output), then "  MUTE", else "  SOLO".
std::wstring padStatusText(int output, bool mixerTracks, bool mute, bool solo);
// trunc of a kit float for display; NaN gives 0 and values beyond ±1e6 are held there.
int truncatedValue(float v);

// A knob's value arc: start and sweep in degrees clockwise from +x; sweep 0 draws nothing.
struct KnobArc {
    float start = 135.0f;
    float sweep = 0.0f;
};
// n the normalised value; bipolar rows start straight up.
KnobArc knobValueArc(float n, bool bipolar);
// The pointer's angle in degrees for a normalised value.
float knobPointerDegrees(float n);

// The AGGRO knob's colours at a normalised value.
struct AggroColors {
    float distance = 0.0f;   // E = min(1, 2·|n − 0.5|)
    uint32_t arc = 0;        // K1
    uint32_t body = 0;       // K2
    uint32_t rim = 0;
    uint32_t pointer = 0;
    uint32_t valueText = 0;
    uint32_t glowAlpha = 0;  // 0: no heat glow
};
AggroColors aggroColors(float n, bool hovered, uint32_t accent, uint32_t buttonHover,
                        uint32_t buttonFill, uint32_t outline, uint32_t text, uint32_t textDim);

// One curved stroke of the pad-area art: a cubic Bézier with both control points at c.
struct BackgroundStroke {
    OutlinePoint from, control, to;
};
// The sixteen strokes, the same on every build.
std::vector<BackgroundStroke> backgroundStrokes();

// The smallest rectangle holding all of them; empty for none.
LogicalRect boundingBox(const std::vector<LogicalRect>& rects);

// Coalescing a dirty list: two rectangles whose box is no more than what they cover together
// become that box, until no two do; all others stay apart, so flashes here and there never
// repaint what lies between them. True when what is left covers more than this share of the
// panel: a full repaint then.
constexpr float kFullRepaintShare = 0.60f;
bool coalesceRects(std::vector<LogicalRect>& rects);
