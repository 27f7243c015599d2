// The window factory for test programs built without the Win32 window layer: panels get whatever
// window the installed factory makes, and none without one.
#include "winpanel/PanelWindow.h"

namespace {
PanelWindowFactory factory = nullptr;
}

void setPanelWindowFactory(PanelWindowFactory f) { factory = f; }

std::unique_ptr<PanelWindow> createPanelWindow(void* parentWindow, int width, int height,
                                               PanelEvents* events) {
    return factory ? factory(parentWindow, width, height, events) : nullptr;
}
