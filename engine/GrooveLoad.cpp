// Loading a groove of the table into the engine.
#include "engine/DrumEngine.h"

void DrumEngine::loadGroove(int /*id*/) {
    groove = GrooveState();
    wasRunning = false;
}
