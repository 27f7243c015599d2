// Loading a groove of the table into the engine.
#include "engine/DrumEngine.h"
#include "engine/Numeric.h"
#include "grooves/GrooveBuilder.h"

namespace {

// Bit p set when pad p has sound: a name, or any layer switched on.
uint64_t padsWithSound(const DrumKit& kit) {
    uint64_t mask = 0;
    for (int p = 0; p < kPadCount; ++p) {
        const DrumPad& pad = kit.pads[p];
        bool sounds = pad.name[0] != '\0';
        for (const DrumLayer& layer : pad.layers) {
            sounds = sounds || loadRelaxed(layer.values[LayerRow::On]) > 0.5f;
        }
        if (sounds) mask |= uint64_t{1} << p;
    }
    return mask;
}

// The groups pad triggering chokes by, read the same way.
PadChokeGroups chokeGroupsOf(const DrumKit& kit) {
    PadChokeGroups chokes;
    for (int p = 0; p < kPadCount; ++p) {
        chokes.group[p] = truncClamp(loadRelaxed(kit.pads[p].values[PadRow::Choke]), -1000000, 1000000);
    }
    return chokes;
}

}  // namespace

// The caller holds the engine lock, so the audio thread never sees a half-built groove; the build
// (and Flair's allocations) run on the caller's thread, never inside processBlock.
void DrumEngine::loadGroove(int id) {
    const PadChokeGroups chokes = chokeGroupsOf(kit);
    buildGroove(id, groove, speed, swing, feel, &flair, padsWithSound(kit), &chokes);
    wasRunning = false;
}
