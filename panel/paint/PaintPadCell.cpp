// The pad cells of the shown bank.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

void DrumPanelImpl::paintPadCell(Gdiplus::Graphics& g, int cell) {
    const LogicalRect r = padCellRect(cell);
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    fillRoundRect(g, {r.x + 2, r.y + 2, 104, 104}, c.padFill, withAlpha(c.outline, 0x78), 10);
}
