// Channel strip processing.
#include "mixer/PadStrip.h"

void PadStrip::process(float* /*buffer*/, int /*frames*/, const float* /*padValues*/,
                       float /*sampleRate*/) {}
