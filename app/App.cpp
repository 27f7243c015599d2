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
