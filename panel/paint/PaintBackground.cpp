// The static background, drawn once per skin and scale into the panel's cached bitmap.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

void DrumPanelImpl::paintBackground(Gdiplus::Graphics& g, const SkinColors& c) {
    Gdiplus::LinearGradientBrush gradient(Gdiplus::PointF(0, 0), Gdiplus::PointF(0, kPanelLogicalHeight),
                                          argbColor(c.backgroundTop), argbColor(c.backgroundBottom));
    gradient.SetWrapMode(Gdiplus::WrapModeTile);
    g.FillRectangle(&gradient, Gdiplus::RectF(0, 0, kPanelLogicalWidth, kPanelLogicalHeight));
    paintPadArea(g);
}

void DrumPanelImpl::paintPadArea(Gdiplus::Graphics&) {}
