// Mixing one sub-block of every sounding pad onto the output pairs.
#include "engine/DrumEngine.h"

void DrumEngine::mixBlock(float** /*outputs*/, int /*pairCount*/, int /*offset*/, int /*frames*/) {}
