// Test programs without GDI+ never paint: the painting caches stay empty and no paint arrives.
#include "panel/DrumPanelImpl.h"

void GdiplusDelete::operator()(Gdiplus::Bitmap*) const {}
void GdiplusDelete::operator()(Gdiplus::Font*) const {}
void GdiplusDelete::operator()(Gdiplus::FontFamily*) const {}
void GdiplusDelete::operator()(Gdiplus::StringFormat*) const {}
DeviceRect DrumPanelImpl::handlePaint(const PaintSurface&, bool) { return {}; }
