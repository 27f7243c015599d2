// Merging the dirty list before a paint: rectangles that together make a rectangle merge into
// it, all others stay apart, and a list covering most of the panel is a full repaint.
#include "panel/DrumPanelImpl.h"
#include "panel/PaintGeometry.h"

void DrumPanelImpl::coalesceDirtyRects() {
    if (fullRepaint || !coalesceRects(dirtyRects)) return;
    fullRepaint = true;
    dirtyRects.clear();
}
