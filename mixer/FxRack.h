// The reverb bus's effect rack: seven stages in a reorderable order, each mixed in by its own
// smoothed amount, with a short fade hiding every change of order.
#pragma once

#include <cstdint>
#include <memory>

#include "mixer/rack/BandDynamics.h"
#include "mixer/rack/FxRackParams.h"
#include "mixer/rack/ModDelay.h"
#include "mixer/rack/Phaser.h"
#include "mixer/rack/RackEq.h"
#include "mixer/rack/RackReverb.h"
#include "mixer/rack/TempoDelay.h"
#include "mixer/rack/Waveshaper.h"

// Stage ids; any id above 6 in an order counts as the reverb.
namespace RackStage {
enum : int { Shaper = 0, Phaser = 1, ModDelay = 2, TempoDelay = 3, Reverb = 4, Dynamics = 5, Eq = 6 };
}
constexpr int kRackSlots = 7;
// Seven 4-bit stage ids, slot 0 in the lowest nibble.
constexpr uint32_t kDefaultRackOrder = 0x05643210u;

class FxRack {
public:
    // Sizes every line for the rate and resets; throws std::bad_alloc when memory runs out.
    void prepare(double rate);
    // Back to the state prepare leaves: silent lines, amounts at 0, a new cell.
    void reset();
    // In place; tempo in beats per minute (the tempo delay's only). The amounts and the reorder
    // fade move once per cell of kCellFrames of the rack's own time, so any split of a signal into
    // calls gives the same samples.
    void process(float* left, float* right, int frames, FxRackParams& params, double tempo);
    static constexpr int kCellFrames = 64;

    uint32_t order = kDefaultRackOrder;   // wanted order

    float amount(int id) const { return amounts[id]; }
    float fadeGain() const { return fade; }
    uint32_t currentOrder() const;

private:
    // What a cell decides at its start and every piece of it uses.
    struct Cell {
        int position = 0;       // frames of the current cell done
        bool active = false;    // some stage mixes in
        bool orderDiffers = false;
        bool fading = false;
        float fadeFrom = 1.0f;  // the reorder fade over the cell, linear from here...
        float fadeTo = 1.0f;    // ...to here
    };
    void beginCell(const FxRackParams& p);
    void processPiece(float* left, float* right, int frames, const FxRackParams& p, double tempo);
    void endCell();
    void smoothAmounts(const FxRackParams& p);
    void runStage(int id, float* left, float* right, int frames, const FxRackParams& p,
                  double tempo);
    void applyReorderFade(float* left, float* right, int frames);
    void adoptWantedOrder();

    BandDynamics dynamics;
    RackEq eq;
    float sampleRate = 44100.0f;
    float amounts[kRackSlots] = {};
    uint8_t current[kRackSlots] = {0, 1, 2, 3, 4, 6, 5};
    float fade = 1.0f;
    Cell cell;
    Waveshaper shaper;
    Phaser phaser;
    ModDelay modDelay;
    TempoDelay tempoDelay;
    RackReverb reverb;
};

// Releases every line buffer and the rack.
void deleteFxRack(FxRack* rack) noexcept;

struct FxRackDeleter {
    void operator()(FxRack* rack) const noexcept { deleteFxRack(rack); }
};
using FxRackPtr = std::unique_ptr<FxRack, FxRackDeleter>;

// Builds and prepares a whole rack; null when memory runs out (nothing is thrown).
FxRackPtr makeFxRack(double rate) noexcept;

// The parameters with every field limited to the range its stage can use; NaN takes the value
// that switches the field's effect off.
FxRackParams limitedRackParams(const FxRackParams& p);
