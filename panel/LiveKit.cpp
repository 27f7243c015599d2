// Whole-record access to the live kit, every float moved with a relaxed atomic access.
#include "panel/LiveKit.h"

#include "engine/DrumEngine.h"
#include "engine/KitCopy.h"
#include "panel/DrumPanelImpl.h"
#include "panel/Utf8Text.h"

#include <cstring>

bool LiveKit::padIsEmpty(int pad) const {
    // A name alone makes a pad count as used, even with all its layers off.
    if (kit.pads[pad].name[0] != '\0') return false;
    for (int l = 0; l < kLayersPerPad; ++l) {
        if (layerIsOn(pad, l)) return false;
    }
    return true;
}

void LiveKit::setName(std::string_view text) const { storeName(kit.name, text); }
void LiveKit::setPadName(int pad, std::string_view text) const { storeName(kit.pads[pad].name, text); }

void LiveKit::copyTo(DrumKit& out) const { copyKitRelaxed(out, kit); }

void LiveKit::assign(const DrumKit& from) const { copyKitRelaxed(kit, from); }

// The copy is the caller's own: changing it does nothing to the live kit until setPad writes it
// back.
DrumPad LiveKit::pad(int pad) const {
    DrumPad out;
    copyPadRelaxed(out, kit.pads[pad]);
    return out;
}

void LiveKit::setPad(int pad, const DrumPad& from) const { copyPadRelaxed(kit.pads[pad], from); }

void LiveKit::setLayer(int pad, int layer, const DrumLayer& from) const {
    copyLayerRelaxed(kit.pads[pad].layers[layer], from);
}

// Both pads are copied before either is written. Exchanging Note in the copies leaves each note
// where it was: with 36 on a and 38 on b, the record from a takes 38 and goes to b.
void LiveKit::swapPads(int a, int b) const {
    DrumPad first = pad(a), second = pad(b);
    std::swap(first.values[PadRow::Note], second.values[PadRow::Note]);
    setPad(a, second);
    setPad(b, first);
    // Sends live outside the pad records, once per effect state, so they are swapped in each state
    // too; otherwise a moved pad would take on the other's sends.
    for (FxState& state : kit.fxStates) {
        const FxSend sendA{loadRelaxed(state.sends[a].reverb), loadRelaxed(state.sends[a].delay)};
        const FxSend sendB{loadRelaxed(state.sends[b].reverb), loadRelaxed(state.sends[b].delay)};
        storeRelaxed(state.sends[a].reverb, sendB.reverb);
        storeRelaxed(state.sends[a].delay, sendB.delay);
        storeRelaxed(state.sends[b].reverb, sendA.reverb);
        storeRelaxed(state.sends[b].delay, sendA.delay);
    }
}

// The one place the panel names the engine's kit.
LiveKit DrumPanelImpl::liveKit() const { return LiveKit(engine->kit); }
