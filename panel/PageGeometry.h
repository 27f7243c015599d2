// What the header, transport, groove strip, tab pages and waveform box show, worked out without
// GDI+ so it is tested natively: meter segments, groove strip rows and blocks, texts, the
// controls box's partial fills and the waveform's trace lines.
#pragma once

#include "engine/KitRecords.h"
#include "grooves/GrooveState.h"
#include "panel/PanelGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

// --- Master meter ---------------------------------------------------------------------------
constexpr int kMeterSegments = 32;
constexpr uint32_t kMeterRed = 0xFFE84828;
// The meter's fill t: (dB + 48) / 47 of the peak, clamped to 0..1; silence is -60 dB.
float meterFill(float peak);
// The colour of segment j (0..31): lit segments accent (0..27) or red (28..30), the limiter lamp
// (31) red while the gain is below 0.97, unlit ones the opaque unlit colour.
uint32_t meterSegmentColor(int j, float peak, float limiterGain, uint32_t accent, uint32_t unlit);
LogicalRect meterSegmentRect(const LogicalRect& meter, int j);

// --- Texts ----------------------------------------------------------------------------------
// "My kit" for a kit that is not built in, else "Drum kit" or "Percussion kit".
std::wstring kitKindText(int builtinIndex, int category);
// "120 bpm", with " /2" at half and " x2" at double speed.
std::wstring grooveTempoText(float tempo, int speed);
// "A1   Kick", or "A1   Empty pad" for a pad without sound.
std::wstring padNameBoxText(int pad, const std::wstring& name, bool empty);
// "0.42 s   drag out as WAV".
std::wstring waveformCaption(float seconds);

// --- The groove as the panel may read it without the lock -----------------------------------
// Bounds every field a concurrent change could leave out of range: at most 512 events, at least
// one step, pads taken modulo 64, a NUL-bounded name.
struct GrooveView {
    int count = 0;
    int steps = 1;
    float tempo = 120.0f;
    std::string name;
    const GrooveEvent* events = nullptr;
};
GrooveView viewOfGroove(const GrooveState& groove);

// --- Groove strip ---------------------------------------------------------------------------
struct StripBlock {
    LogicalRect rect;
    uint32_t alpha = 0;
    bool underPlayHead = false;   // drawn in `text` instead of `accent`
};
struct StripMark {
    LogicalRect rect;   // a beat tick or a bar line
};
struct GrooveStripLayout {
    std::vector<StripMark> marks;
    std::vector<StripBlock> blocks;
    bool hasPlayHead = false;
    LogicalRect playHead;
};
GrooveStripLayout layoutGrooveStrip(const LogicalRect& strip, const GrooveView& groove,
                                    float playPosition);
// Whether no two blocks come within a pixel of each other (a device pixel at every scale of the
// panel, 100 % and above), so that blocks of one colour can be filled in one call with the pixels
// of filling each; a roll or a flam on one pad, or a crowd of rows, puts blocks closer.
bool stripBlocksApart(const std::vector<StripBlock>& blocks);

// --- Controls box ---------------------------------------------------------------------------
constexpr LogicalRect kControlsBox{492, 110, 528, 462};
// The fills of a partial repaint: each dirty rectangle over the box grown by 2 when all lie in
// the inner area and the fill is opaque; otherwise `whole` (the box is drawn once, whole).
struct ControlsBoxFills {
    bool whole = false;
    std::vector<LogicalRect> fills;
};
ControlsBoxFills controlsBoxFills(const std::vector<LogicalRect>& dirty, bool fillOpaque);
// Texts and boxes keep this far inside the controls box's edge.
constexpr float kControlsBoxMargin = 8.0f;
// The strip under a knob where its value is typed: 10 px wider than the knob on each side,
// moved inwards where that would reach past the controls box.
LogicalRect valueEntryStrip(const LogicalRect& knob);
// The width a control's caption, centred over its cell, may take: the cell's, and never closer
// than the margin to the controls box's edge.
float captionRoom(const LogicalRect& cell);

// --- Waveform ---------------------------------------------------------------------------------
struct TraceLine {
    float x, top, bottom;
};
// One 1 px line per pair, scaled to the largest absolute value (at least 0.05).
std::vector<TraceLine> waveformTrace(const LogicalRect& box, const std::vector<float>& pairs);
