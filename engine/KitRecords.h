// The kit model: layer, pad, FX-state and kit records, copied by value and saved byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace LayerRow {
// Lays out a kit as nested plain records whose float arrays are indexed by the row enums. The
// mixer and pad triggering read the live pad, layer and master values; an FX state is a stored set
// of sends and master rows that is copied over the live ones when selected. Enum order is storage
// order, so moving a row changes the meaning of saved data.
enum : int {
    Model, Tune, Decay, Tone, Snap, Body, Noise, Drive, Pitch, PitchTime, Char, Spread,
    NoiseDecay, NoiseType, NoiseReso, Attack, VelLevel, VelTone, Vary, Level, VelLow, VelHigh,
    Pan, On, Count
};
}

namespace PadRow {
enum : int {
    Level, Pan, Tune, Decay, Filter, Cutoff, Reso, Grit, GritAmount, Punch, Sustain, Low, Mid,
    MidFreq, High, Reverb, Delay, Output, Choke, Note, Mute, Solo, Width, Count
};
}

namespace MasterRow {
// ReverbSize to Glue must stay contiguous from row 1, since FX states copy them as one block.
enum : int {
    Volume, ReverbSize, ReverbDecay, ReverbTone, ReverbLevel, DelayTime, DelayFeedback, DelayTone,
    DelayLevel, DelayPingPong, Compressor, CompPunch, Tape, Glue, Limiter, Velocity, Count
};
}

constexpr int kPadCount = 64;
constexpr int kLayersPerPad = 4;
constexpr int kFxStateCount = 4;
constexpr int kFxMasterCount = 13;   // master rows 1..13, "Reverb size" .. "Glue"

struct DrumLayer {
    float values[LayerRow::Count];
    DrumLayer();
    bool isOn() const { return values[LayerRow::On] > 0.5f; }
};

struct DrumPad {
    char name[24];
    float values[PadRow::Count];
    DrumLayer layers[kLayersPerPad];
    DrumPad();
    bool isEmpty() const;
    int layerCount() const;
};

struct FxSend {
    float reverb;
    float delay;
};

struct FxState {
    float master[kFxMasterCount];
    FxSend sends[kPadCount];
    // Added to the master volume while this state is selected; capturing live values leaves it
    // alone.
    float gain;   // dB, -12..12
};

struct DrumKit {
    char name[32];
    int32_t category;   // 0 drum kit, 1 percussion kit, 2 own kit
    DrumPad pads[kPadCount];
    float master[MasterRow::Count];
    // 0.5 is neutral; the distance above or below it drives two opposite sets of changes.
    float aggro;
    FxState fxStates[kFxStateCount];
    // Holds a state number as a float; read it through fxStateIndex, which handles NaN and
    // out-of-range values.
    float fxState;

    DrumKit();
    int fxStateIndex() const;
    void captureFxState(FxState& out) const;
    void selectFxState(int n, bool store);
    void resetFxStates();
    int builtinIndex() const;   // row of the built-in kit of this name and category, -1 when none
};

static_assert(sizeof(DrumLayer) == 96);
// 24 bytes of name, 23 values of 4 bytes and 4 layers of 96 make 500.
static_assert(sizeof(DrumPad) == 500);
static_assert(offsetof(DrumPad, values) == 24 && offsetof(DrumPad, layers) == 116);
static_assert(sizeof(FxState) == 568);
static_assert(offsetof(FxState, sends) == 52 && offsetof(FxState, gain) == 564);
static_assert(offsetof(DrumKit, pads) == 36);
static_assert(offsetof(DrumKit, master) == 36 + 64 * 500);
// The 17 floats are the 16 master rows and aggro.
static_assert(offsetof(DrumKit, fxStates) == 36 + 64 * 500 + 17 * 4);
static_assert(sizeof(DrumKit) == 36 + 64 * 500 + 17 * 4 + 4 * 568 + 4);
static_assert(std::is_trivially_copyable_v<DrumLayer> && std::is_trivially_copyable_v<DrumPad>);
static_assert(std::is_trivially_copyable_v<FxState> && std::is_trivially_copyable_v<DrumKit>);
