// Default records, pad queries and the four FX states of a kit.
#include "engine/KitRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Numeric.h"
#include "engine/ParamInfo.h"

// Gives new layers, pads and kits their default values and moves values between the live kit and
// its four FX states. The kit constructor builds its states last, because resetFxStates derives
// them from the live master rows, pad sends and pad emptiness. Afterwards captureFxState copies
// live values out, and selectFxState copies a stored state back over them.
DrumLayer::DrumLayer() { std::copy(layerDefaults, layerDefaults + LayerRow::Count, values); }

DrumPad::DrumPad() {
    std::memset(name, 0, sizeof(name));
    std::copy(padDefaults, padDefaults + PadRow::Count, values);
}

// A name alone makes a pad count as used, even with all its layers off.
bool DrumPad::isEmpty() const {
    if (name[0] != '\0') return false;
    for (const DrumLayer& layer : layers) {
        if (layer.isOn()) return false;
    }
    return true;
}

// Searching from the top makes this the highest switched-on index plus one, not a tally: layers 0
// and 2 on give 3.
int DrumPad::layerCount() const {
    for (int j = kLayersPerPad - 1; j >= 0; --j) {
        if (layers[j].isOn()) return j + 1;
    }
    return 0;
}

DrumKit::DrumKit() {
    std::memset(name, 0, sizeof(name));
    std::strcpy(name, "Empty");
    category = 2;
    for (int p = 0; p < kPadCount; ++p) {
        // With the names zeroed too, every pad is empty when resetFxStates runs, so no pad gets
        // the minimum sends.
        for (DrumLayer& layer : pads[p].layers) layer.values[LayerRow::On] = 0.0f;
        pads[p].values[PadRow::Note] = static_cast<float>(60 + p);
    }
    std::copy(masterDefaults, masterDefaults + MasterRow::Count, master);
    aggro = 0.5f;
    std::memset(fxStates, 0, sizeof(fxStates));
    fxState = 2.0f;
    resetFxStates();
}

// NaN is caught first because clamp passes it through and converting it to int is undefined. The
// clamp before the cast keeps huge values convertible: 1e20 becomes 4, then state 3.
int DrumKit::fxStateIndex() const {
    float v = loadRelaxed(fxState);
    if (std::isnan(v)) return 0;
    v = roundHalfAway(std::clamp(v, -1.0f, 4.0f));
    return std::clamp(static_cast<int>(v), 0, kFxStateCount - 1);
}

// Live values may be stored by a host at the same time (single relaxed float stores), so the
// copies between the live kit and its states read and write each float whole.
void DrumKit::captureFxState(FxState& out) const {
    // Starts past Volume and ends with Glue, so Volume, Limiter and Velocity are shared by all
    // states. The gain of out is not written and keeps its value.
    copyRelaxed(out.master, master + 1, kFxMasterCount);
    for (int p = 0; p < kPadCount; ++p) {
        out.sends[p].reverb = loadRelaxed(pads[p].values[PadRow::Reverb]);
        out.sends[p].delay = loadRelaxed(pads[p].values[PadRow::Delay]);
    }
}

void DrumKit::selectFxState(int n, bool store) {
    n = std::clamp(n, 0, kFxStateCount - 1);
    // Must run before the live values and fxState are overwritten, while fxStateIndex still names
    // the state being left.
    if (store) captureFxState(fxStates[fxStateIndex()]);
    const FxState& state = fxStates[n];
    for (int i = 0; i < kFxMasterCount; ++i) storeRelaxed(master[1 + i], state.master[i]);
    for (int p = 0; p < kPadCount; ++p) {
        storeRelaxed(pads[p].values[PadRow::Reverb], state.sends[p].reverb);
        storeRelaxed(pads[p].values[PadRow::Delay], state.sends[p].delay);
    }
    storeRelaxed(fxState, static_cast<float>(n));
}

namespace {

// Index of a master row inside FxState::master.
constexpr int fx(int masterRow) { return masterRow - 1; }

}  // namespace

void DrumKit::resetFxStates() {
    FxState live{};
    captureFxState(live);
    live.gain = 0.0f;

    FxState& dry = fxStates[0];
    dry = live;
    for (int row : {MasterRow::ReverbLevel, MasterRow::DelayLevel, MasterRow::Compressor,
                    MasterRow::Tape, MasterRow::Glue}) {
        dry.master[fx(row)] = 0.0f;
    }
    for (FxSend& send : dry.sends) send = {0.0f, 0.0f};

    FxState& room = fxStates[1];
    room = live;
    room.master[fx(MasterRow::ReverbSize)] = 0.3f;
    room.master[fx(MasterRow::ReverbDecay)] = 0.7f;
    room.master[fx(MasterRow::ReverbLevel)] = 1.0f;
    room.master[fx(MasterRow::DelayLevel)] = 0.0f;
    room.master[fx(MasterRow::Tape)] = 0.0f;
    room.master[fx(MasterRow::Glue)] = std::max(0.15f, live.master[fx(MasterRow::Glue)]);
    for (int p = 0; p < kPadCount; ++p) {
        // A used pad with a live send of 0.1 gets 0.12 rather than 0.06, while 0.5 gives 0.3.
        const float floor = pads[p].isEmpty() ? 0.0f : 0.12f;
        room.sends[p] = {std::max(floor, 0.6f * live.sends[p].reverb), 0.0f};
    }

    FxState& big = fxStates[3];
    big = live;
    big.master[fx(MasterRow::ReverbSize)] = std::max(0.8f, live.master[fx(MasterRow::ReverbSize)]);
    big.master[fx(MasterRow::ReverbDecay)] =
        std::max(2.4f, live.master[fx(MasterRow::ReverbDecay)]);
    big.master[fx(MasterRow::ReverbLevel)] = 1.0f;
    big.master[fx(MasterRow::DelayLevel)] = std::max(0.7f, live.master[fx(MasterRow::DelayLevel)]);
    big.master[fx(MasterRow::Glue)] = std::min(live.master[fx(MasterRow::Glue)] + 0.15f, 1.0f);
    for (int p = 0; p < kPadCount; ++p) {
        // Empty pads keep the live sends copied above.
        if (pads[p].isEmpty()) continue;
        big.sends[p] = {std::max(0.28f, live.sends[p].reverb), std::max(0.06f, live.sends[p].delay)};
    }

    // State 2 equals the live values, so selecting it here needs no load.
    fxStates[2] = live;
    fxState = 2.0f;
}
