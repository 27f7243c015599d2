// The App object and its DrumHost operations.
#include "app/App.h"

App::App() {
    midiSink.engine = &engine;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) nsPerTick = 1e9 / frequency.QuadPart;
}

// WM_CLOSE has stopped the render thread and closed the inputs by now; this only makes sure of it
// when the window never came up.
App::~App() {
    stopAudio();
    closeMidiInputs();
}

void App::setParameter(int paramId, float normalized) {
    engine.setHostParameter(paramId, normalized);
}

void App::resizeEditor(int width, int height) {
    if (frameWindow == nullptr) return;
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongW(frameWindow, GWL_STYLE)), FALSE);
    SetWindowPos(frameWindow, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}
