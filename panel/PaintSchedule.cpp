// Merging the dirty list before a paint: a few scattered rectangles stay apart, many or crowded
// ones become their bounding box, and one covering most of the panel a full repaint.
#include "panel/DrumPanelImpl.h"
#include "panel/PaintGeometry.h"

void DrumPanelImpl::coalesceDirtyRects() {
    if (fullRepaint) return;
    switch (coalesceDecision(dirtyRects)) {
        case CoalesceResult::Keep: break;
        case CoalesceResult::Merge: dirtyRects = {boundingBox(dirtyRects)}; break;
        case CoalesceResult::Full:
            fullRepaint = true;
            dirtyRects.clear();
            break;
    }
}
