// The engine's kit as the panel reaches it. The render thread reads every kit float while it
// plays, and hosts store host parameters from their own threads without the engine lock, so each
// float is read and written whole with a relaxed atomic access; no plain access is offered.
// Names and the category are written only on the UI thread, under the engine lock.
#pragma once

#include "engine/KitRecords.h"
#include "engine/Numeric.h"

#include <string_view>

// One float of the live kit.
class KitFloat {
public:
    explicit KitFloat(float& value) : value(&value) {}
    float load() const { return loadRelaxed(*value); }
    void store(float v) const { storeRelaxed(*value, v); }

private:
    float* value;
};

// A view: copying it copies the reference, and a const view still edits the kit.
class LiveKit {
public:
    explicit LiveKit(DrumKit& kit) : kit(kit) {}

    KitFloat padValue(int pad, int row) const { return KitFloat(kit.pads[pad].values[row]); }
    KitFloat layerValue(int pad, int layer, int row) const {
        return KitFloat(kit.pads[pad].layers[layer].values[row]);
    }
    KitFloat masterValue(int row) const { return KitFloat(kit.master[row]); }
    KitFloat aggro() const { return KitFloat(kit.aggro); }
    int fxStateIndex() const { return kit.fxStateIndex(); }
    bool layerIsOn(int pad, int layer) const { return layerValue(pad, layer, LayerRow::On).load() > 0.5f; }
    // No name and no layer switched on.
    bool padIsEmpty(int pad) const;

    const char (&nameField() const)[sizeof(DrumKit::name)] { return kit.name; }
    int category() const { return kit.category; }
    int builtinIndex() const { return kit.builtinIndex(); }
    const char (&padName(int pad) const)[sizeof(DrumPad::name)] { return kit.pads[pad].name; }
    // Under the engine lock only.
    void setName(std::string_view text) const;
    void setPadName(int pad, std::string_view text) const;
    void setCategory(int category) const { kit.category = category; }

    // Whole records, float by float. Copies that must not tear (undo, files, renders) and every
    // write of whole records are made under the engine lock.
    void copyTo(DrumKit& out) const;
    void assign(const DrumKit& from) const;
    DrumPad pad(int pad) const;
    void setPad(int pad, const DrumPad& from) const;
    void setLayer(int pad, int layer, const DrumLayer& from) const;
    // The two pads change places with everything they hold, also their sends in the stored FX
    // states, while each position keeps its note.
    void swapPads(int a, int b) const;

private:
    DrumKit& kit;
};
