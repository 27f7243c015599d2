// The waveform box: the selected pad's trace, "..." while a render is pending, its caption.
#include "panel/DrumPanelImpl.h"
#include "panel/PageGeometry.h"
#include "panel/paint/PaintPrimitives.h"

#include "engine/DrumEngine.h"

// Paints the waveform box in two passes: the frame must come first, since its fill would cover the
// trace. Without trace data, an empty pad's box stays blank and any other pad shows the dots.
void DrumPanelImpl::paintWaveformBox(PaintCanvas& g) {
    const LogicalRect& r = waveformRect;
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    fillRoundRect(g, r, c.boxFill, hoverId == ElementId::Waveform ? c.accent : c.outline, 8);
}

void DrumPanelImpl::paintWaveform(PaintCanvas& g) {
    const LogicalRect& r = waveformRect;
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    if (waveform.empty()) {
        if (!liveKit().padIsEmpty(selectedPad)) {
            drawText(g, L"...", r, 13, c.textDim, TextAlign::Centre, TextStyle::Regular);
        }
        return;
    }
    std::vector<OutlinePoint> ends;
    for (const TraceLine& line : waveformTrace(r, waveform)) {
        // Top and bottom are pushed as a pair, one vertical segment per trace line: 3 lines give 6
        // points.
        ends.push_back({line.x, line.top});
        ends.push_back({line.x, line.bottom});
    }
    drawSegments(g, ends, c.accent, 1);
    drawText(g, waveformCaption(waveformSeconds), {r.x, r.y + 2, r.width - 10, 16}, 11.5f, c.textDim,
             TextAlign::Far, TextStyle::Regular);
}
