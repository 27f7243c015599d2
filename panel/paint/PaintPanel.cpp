// The paint cycle: what is due is painted into the back buffer, then the dirty list is consumed.
#include "panel/DrumPanelImpl.h"

#include "winpanel/Gdiplus.h"

DeviceRect DrumPanelImpl::onPaint(Gdiplus::Graphics& g, bool full) {
    if (isClosing()) return {};
    return paintPanel(g, full);
}

DeviceRect DrumPanelImpl::paintPanel(Gdiplus::Graphics&, bool full) {
    if (full) {
        fullRepaint = true;
        dirtyRects.clear();
    }
    if (!fullRepaint && dirtyRects.empty()) return {};
    consumeDirtyList();
    return {0, 0, deviceWidth(), deviceHeight()};
}
