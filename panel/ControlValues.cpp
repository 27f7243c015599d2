// Where each control's float lives, the single writer of control values, value texts and the
// panel's small operations that replace several values at once.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "engine/HostParams.h"
#include "panel/PaintGeometry.h"
#include "panel/Utf8Text.h"
#include "winpanel/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

constexpr std::size_t kValueTextBytes = 48;

// First switched-on layer of the pad, layer 0 when none is on: the layer QUICK knobs show.
int shownLayerOf(const LiveKit& kit, int pad) {
    for (int l = 0; l < kLayersPerPad; ++l) {
        if (kit.layerIsOn(pad, l)) return l;
    }
    // With no layer on, layer 0 stands in, so an AllLayers control has a float to read.
    return 0;
}

// Turns a stored float into an index from 0 to highest, so a name table needs highest + 1 entries.
// With highest 3, 1.5 gives 2 and 3.6 gives 3. NaN and infinity are caught before the cast,
// because converting them to int is undefined.
int roundedIndex(float x, int highest) {
    if (!std::isfinite(x)) return 0;
    return std::clamp(static_cast<int>(roundHalfAway(x)), 0, highest);
}

std::wstring fromBuffer(const char* text) { return decodeUtf8(text); }

std::wstring formatted(const ParamInfo& info, float x) {
    char buffer[kValueTextBytes];
    info.formatValue(x, buffer, sizeof buffer);
    return fromBuffer(buffer);
}

std::wstring withNumber(const char* prefix, int n) {
    char buffer[kValueTextBytes];
    std::snprintf(buffer, sizeof buffer, "%s%d", prefix, n);
    return fromBuffer(buffer);
}

}  // namespace

KitFloat controlValueOf(const LiveKit& kit, const PanelControl& control, int pad, int layer) {
    switch (control.kind) {
    case ControlKind::Layer: return kit.layerValue(pad, layer, control.row);
    case ControlKind::Pad: return kit.padValue(pad, control.row);
    case ControlKind::Master: return kit.masterValue(control.row);
    // Leaves the switch for the return at the end, which therefore serves AGGRO.
    case ControlKind::Aggro: break;
    // Ignores the layer argument: what is shown follows which layers are on, not which one is
    // selected.
    case ControlKind::AllLayers: return kit.layerValue(pad, shownLayerOf(kit, pad), control.row);
    }
    return kit.aggro();
}

// Looked up from the current selection at each call, so the same control index means another float
// once a different pad or layer is selected.
KitFloat DrumPanelImpl::getControlValuePtr(int control) {
    return controlValueOf(liveKit(), controls[control], selectedPad, selectedLayer);
}

// Gives -1 for a control without a host parameter. That covers both layer kinds and pad rows
// missing from padRowOfHost; setControlValue then writes to the kit directly.
int DrumPanelImpl::getControlHostParam(int control) const {
    const PanelControl& c = controls[control];
    switch (c.kind) {
    case ControlKind::Master: return c.row;
    case ControlKind::Aggro: return kAggroHostParam;
    case ControlKind::Pad:
        // padRowOfHost maps a pad's k-th host parameter to its row, so finding k from the row
        // takes a search.
        for (int k = 0; k < kHostParamsPerPad; ++k) {
            if (padRowOfHost[k] == c.row) return padHostParam(selectedPad, k);
        }
        return -1;
    default: return -1;
    }
}

// Clamps first, then writes by one of three routes: a shift of the layers that are on, the host
// for its own parameters, or straight into the kit. The value cache and the repaint come last
// because they need the value already in place.
void DrumPanelImpl::setControlValue(int control, float plain) {
    const PanelControl& c = controls[control];
    const ParamInfo& info = getControlParamInfo(control);
    float v = info.clampPlain(plain);
    const LiveKit kit = liveKit();
    // The two velocity bounds may meet but not cross, and the bound being edited is the one that
    // gives way. With VelHigh at 0.6, setting VelLow to 0.8 stores 0.6.
    if (c.kind == ControlKind::Layer && c.row == LayerRow::VelLow) {
        v = std::min(v, kit.layerValue(selectedPad, selectedLayer, LayerRow::VelHigh).load());
    } else if (c.kind == ControlKind::Layer && c.row == LayerRow::VelHigh) {
        v = std::max(v, kit.layerValue(selectedPad, selectedLayer, LayerRow::VelLow).load());
    }
    if (c.kind == ControlKind::AllLayers) {
        {
            std::lock_guard<std::mutex> hold(engine->lock);
            // Read once before the loop, since the loop also overwrites the shown layer; read
            // again later, the difference would be zero for the layers that follow.
            const float shown = kit.layerValue(selectedPad, shownLayerOf(kit, selectedPad), c.row).load();
            for (int l = 0; l < kLayersPerPad; ++l) {
                if (!kit.layerIsOn(selectedPad, l)) continue;
                const KitFloat value = kit.layerValue(selectedPad, l, c.row);
                // Moves each layer by the same amount, keeping their differences. With 0.4 shown,
                // another layer at 0.7 and a new value of 0.5, they become 0.5 and 0.8. A layer
                // that reaches min or max stops there, so its distance to the others changes for
                // good.
                value.store(std::clamp(v - shown + value.load(), info.min, info.max));
            }
        }
        // Called after the lock's block has ended, because host calls must not be made while the
        // panel holds the engine lock.
        host->markDirty();
    } else if (const int p = getControlHostParam(control); p >= 0) {
        // The host puts the value into the kit before returning, which the read into valueCache
        // below relies on.
        host->setParameter(p, info.toNormalized(v));
    } else {
        getControlValuePtr(control).store(v);
        host->markDirty();
    }
    // getControlLabel takes the Char and Spread captions from the model, so a model change alters
    // more than this control's own cell.
    if (c.kind == ControlKind::Layer && c.row == LayerRow::Model) addDirtyRect(kFirstControlRow);
    // The timer need not see the panel's own edit as a change: it is repainted below.
    if (static_cast<std::size_t>(control) < valueCache.size()) {
        // Reads the kit back instead of keeping v, since the stored float can differ from v after
        // the trip through normalized form or when no layer was on.
        valueCache[control] = getControlValuePtr(control).load();
    }
    markWaveformDue(getTickCountMs());
    addDirtyRect(c.cell);
    addButtonRect(Button::HintBox);
    flushDirtyRects();
}

void DrumPanelImpl::setControlNormalized(int control, float normalized) {
    // The finite test is needed because std::clamp hands NaN back unchanged.
    const float n = std::isfinite(normalized) ? std::clamp(normalized, 0.0f, 1.0f) : 0.0f;
    setControlValue(control, getControlParamInfo(control).toPlain(n));
}

float DrumPanelImpl::getControlNormalized(int control) {
    return getControlParamInfo(control).toNormalized(getControlValuePtr(control).load());
}

float DrumPanelImpl::getControlDefault(int control) const {
    const PanelControl& c = controls[control];
    switch (c.kind) {
    case ControlKind::Pad:
        // Notes rise with the pad instead of sharing one table default: pad 0 gets 60, pad 5 gets
        // 65.
        return c.row == PadRow::Note ? static_cast<float>(60 + selectedPad) : padDefaults[c.row];
    case ControlKind::Master: return masterDefaults[c.row];
    case ControlKind::Aggro: return 0.5f;
    default: return layerDefaults[c.row];
    }
}

std::wstring DrumPanelImpl::noteName(int note) const {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F",
                                               "F#", "G", "G#", "A", "A#", "B"};
    // The second modulo keeps negative notes in the table: -1 % 12 is -1, which becomes 11, "B".
    const int pitchClass = ((note % 12) + 12) % 12;
    // Taking the pitch class off first makes the division exact, also below zero. Note 60 reads C5
    // on a host with mixer tracks and C3 on others.
    const int octave = (note - pitchClass) / 12 - (host->hasMixerTracks() ? 0 : 2);
    return withNumber(kNames[pitchClass], octave);
}

std::wstring DrumPanelImpl::padNoteName(int pad) const {
    return noteName(truncatedValue(liveKit().padValue(pad, PadRow::Note).load()));
}

std::wstring DrumPanelImpl::controlValueText(int control) {
    const PanelControl& c = controls[control];
    const float x = getControlValuePtr(control).load();
    const ParamInfo& info = getControlParamInfo(control);
    char buffer[kValueTextBytes];
    switch (c.kind) {
    case ControlKind::Layer:
        if (c.row == LayerRow::Model) return fromBuffer(modelNames[roundedIndex(x, 10)]);
        if (c.row == LayerRow::NoiseType) return fromBuffer(noiseTypeNames[roundedIndex(x, 3)]);
        if (c.row == LayerRow::VelLow || c.row == LayerRow::VelHigh) {
            // Velocity bounds are kept as fractions and shown on the 0 to 127 scale: 0.5 gives
            // 63.5, shown as 64.
            return withNumber("", static_cast<int>(roundHalfAway(info.clampPlain(x) * 127.0f)));
        }
        return formatted(info, x);
    case ControlKind::Pad:
        switch (c.row) {
        case PadRow::Filter: return fromBuffer(filterNames[roundedIndex(x, 3)]);
        case PadRow::Grit: return fromBuffer(gritNames[roundedIndex(x, 2)]);
        case PadRow::Output: {
            const int n = roundedIndex(x, 16);
            if (n == 0) return L"Main";
            return withNumber(host->hasMixerTracks() ? "Track +" : "Out ", n);
        }
        case PadRow::Choke: {
            const int n = roundedIndex(x, 8);
            return n == 0 ? std::wstring(L"Off") : withNumber("Group ", n);
        }
        case PadRow::Note: return noteName(roundedIndex(x, 127));
        case PadRow::Pan: {
            const float pan = info.clampPlain(x);
            // Below this the percentage would round to 0, so the text names the centre instead of
            // a side. A pan of -0.25 reads "25% left".
            if (std::fabs(pan) < 0.005f) return L"Centre";
            std::snprintf(buffer, sizeof buffer, "%d%% %s",
                          static_cast<int>(roundHalfAway(std::fabs(pan) * 100.0f)),
                          pan < 0.0f ? "left" : "right");
            return fromBuffer(buffer);
        }
        default: return formatted(info, x);
        }
    case ControlKind::Master:
        formatHostParameter(c.row, x, buffer, sizeof buffer);
        return fromBuffer(buffer);
    case ControlKind::Aggro:
        formatHostParameter(kAggroHostParam, x, buffer, sizeof buffer);
        return fromBuffer(buffer);
    case ControlKind::AllLayers: return formatted(info, x);
    }
    return {};
}

// A control's own label wins. Without one, only the Char and Spread rows have a caption, chosen by
// the selected layer's model: model 1 gives "FM depth" and "FM ratio".
std::wstring DrumPanelImpl::getControlLabel(int control) const {
    static constexpr const wchar_t* kCaptions[11][2] = {
        {L"Shape", L"Bend"},        {L"FM depth", L"FM ratio"}, {L"Ring", L"Spread"},
        {L"Shape", L"Interval"},    {L"Material", L"Position"}, {L"Material", L"Position"},
        {L"Material", L"Position"}, {L"Material", L"Position"}, {L"Breath", L"Overblow"},
        {L"Damping", L"Pick"},      {L"Wash", L"Edge"},
    };
    const PanelControl& c = controls[control];
    if (c.label) return *c.label;
    if (c.row != LayerRow::Char && c.row != LayerRow::Spread) return {};
    const float model = liveKit().layerValue(selectedPad, selectedLayer, LayerRow::Model).load();
    return kCaptions[roundedIndex(model, 10)][c.row == LayerRow::Spread ? 1 : 0];
}

void DrumPanelImpl::setPadNotes(int base) {
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        for (int p = 0; p < kPadCount; ++p) {
            // Notes stop at 127: from base 120, pad 7 gets 127 and so does any pad after it.
            liveKit().padValue(p, PadRow::Note).store(static_cast<float>(std::min(base + p, 127)));
        }
    }
    // The notes went into the kit without setParameter, so the host has to read its parameters
    // again.
    host->refreshAllParameters();
    host->markDirty();
    markWaveformDue(0);
    requestFullRepaint();
}

void DrumPanelImpl::setGroove(int grooveId) {
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        engine->loadGroove(grooveId);
    }
    // A negative id also stops playback, which is why the Play button is among the areas redrawn.
    if (grooveId < 0) engine->playing.store(false);
    host->markDirty();
    addButtonRect(Button::Play);
    addButtonRect(Button::GrooveName);
    addDirtyRect(grooveStripRect);
    flushDirtyRects();
}

// The selected pad stays while the layer goes back to 0. Unlike applySound, this requests no
// repaint itself.
void DrumPanelImpl::loadKitRecord(const DrumKit& newKit) {
    engine->applyKit(newKit);
    host->refreshAllParameters();
    host->markDirty();
    selectedLayer = 0;
}

void DrumPanelImpl::applySound(const DrumPad& sound) {
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        const LiveKit kit = liveKit();
        DrumPad pad = sound;
        // Output and note belong to the pad's place in the kit, not to the sound, so the pad's
        // current ones replace those in the copy before it is stored.
        pad.values[PadRow::Output] = kit.padValue(selectedPad, PadRow::Output).load();
        pad.values[PadRow::Note] = kit.padValue(selectedPad, PadRow::Note).load();
        kit.setPad(selectedPad, pad);
    }
    host->refreshAllParameters();
    host->markDirty();
    markWaveformDue(0);
    requestFullRepaint();
}
