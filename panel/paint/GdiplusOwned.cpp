// The panel's painting caches are GDI+ objects owned through GdiplusPtr.
#include "panel/DrumPanelImpl.h"

#include "winpanel/Gdiplus.h"

void GdiplusDelete::operator()(Gdiplus::Bitmap* p) const { delete p; }
void GdiplusDelete::operator()(Gdiplus::Font* p) const { delete p; }
void GdiplusDelete::operator()(Gdiplus::FontFamily* p) const { delete p; }
void GdiplusDelete::operator()(Gdiplus::StringFormat* p) const { delete p; }
