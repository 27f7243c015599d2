// The elements around the pads and on the tab pages, painted by their own files as they land;
// until then each draws nothing, and the background shows through.
#include "panel/DrumPanelImpl.h"

void DrumPanelImpl::paintHeader(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintKitBox(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintMeter(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintBanks(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintTransport(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintGrooveStrip(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintControlsBox(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintTabPage(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintFlairGrid(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintVeil(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintHoverText(Gdiplus::Graphics&) {}
void DrumPanelImpl::paintWaveform(Gdiplus::Graphics&) {}
