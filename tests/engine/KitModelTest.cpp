// Descriptor tables, conversions, default records and FX states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/KitRecords.h"
#include "engine/ParamInfo.h"

namespace {

// Checks the parameter tables against a second, hand-written list, then the conversions between
// plain and normalized values, the default pad and kit records, and the FX states derived from a
// kit. kRows drives the table tests: each entry points at a table row, and defaultOf turns that
// address into the matching field of a fresh record, so one list covers ranges and defaults alike.
// The record and FX tests build their own DrumPad or DrumKit, so no test depends on another having
// run.
struct RowCase {
    // Must point into the real table, not at a copy, because defaultOf works out the field from
    // the address.
    const ParamInfo* row;
    const char* name;
    float min, max;
    bool exponential;
    // Zero marks a continuous row. Otherwise it is the number of grid steps, one less than the
    // number of values: FX runs from 0 to 3 in 3 steps. In the stepped rows listed here it equals
    // max minus min, so they hold whole numbers.
    int steps;
    const char* unit;
    float defaultValue;
};

// Every row of the five tables, as the tables define them.
const RowCase kRows[] = {
    {&layerParams[0], "Model", 0, 10, false, 10, "", 0},
    {&layerParams[1], "Tune", 20, 8000, true, 0, "Hz", 55},
    {&layerParams[2], "Decay", 0.01f, 12, true, 0, "s", 0.4f},
    {&layerParams[3], "Tone", 0, 1, false, 0, "%", 0.5f},
    {&layerParams[4], "Snap", 0, 1, false, 0, "%", 0.3f},
    {&layerParams[5], "Body", 0, 1, false, 0, "%", 1.0f},
    {&layerParams[6], "Noise", 0, 1, false, 0, "%", 0},
    {&layerParams[7], "Drive", 0, 1, false, 0, "%", 0},
    {&layerParams[8], "Pitch", 0, 48, false, 0, "st", 24},
    {&layerParams[9], "Pitch time", 0.002f, 1, true, 0, "s", 0.04f},
    {&layerParams[10], "Char", 0, 1, false, 0, "%", 0.5f},
    {&layerParams[11], "Spread", 0, 1, false, 0, "%", 0.5f},
    {&layerParams[12], "Noise decay", 0.005f, 4, true, 0, "s", 0.15f},
    {&layerParams[13], "Noise type", 0, 3, false, 3, "", 1},
    {&layerParams[14], "Noise reso", 0, 1, false, 0, "%", 0.2f},
    {&layerParams[15], "Attack", 0, 4, false, 0, "s", 0},
    {&layerParams[16], "Vel level", 0, 1, false, 0, "%", 0.7f},
    {&layerParams[17], "Vel tone", 0, 1, false, 0, "%", 0.5f},
    {&layerParams[18], "Vary", 0, 1, false, 0, "%", 0.2f},
    {&layerParams[19], "Level", 0, 2, false, 0, "", 1.0f},
    {&layerParams[20], "Vel low", 0, 1, false, 0, "", 0},
    {&layerParams[21], "Vel high", 0, 1, false, 0, "", 1.0f},
    {&layerParams[22], "Pan", -1, 1, false, 0, "", 0},
    {&layerParams[23], "On", 0, 1, false, 1, "", 1},
    {&padParams[0], "Level", -60, 12, false, 0, "dB", 0},
    {&padParams[1], "Pan", -1, 1, false, 0, "", 0},
    {&padParams[2], "Tune", -24, 24, false, 0, "st", 0},
    {&padParams[3], "Decay", 0.25f, 4, true, 0, "x", 1.0f},
    {&padParams[4], "Filter", 0, 3, false, 3, "", 0},
    {&padParams[5], "Cutoff", 20, 20000, true, 0, "Hz", 18000},
    {&padParams[6], "Reso", 0, 1, false, 0, "%", 0.1f},
    {&padParams[7], "Grit", 0, 2, false, 2, "", 0},
    {&padParams[8], "Grit amount", 0, 1, false, 0, "%", 0},
    {&padParams[9], "Punch", -1, 1, false, 0, "", 0},
    {&padParams[10], "Sustain", -1, 1, false, 0, "", 0},
    {&padParams[11], "Low", -15, 15, false, 0, "dB", 0},
    {&padParams[12], "Mid", -15, 15, false, 0, "dB", 0},
    {&padParams[13], "Mid freq", 100, 10000, true, 0, "Hz", 1000},
    {&padParams[14], "High", -15, 15, false, 0, "dB", 0},
    {&padParams[15], "Reverb", 0, 1, false, 0, "%", 0},
    {&padParams[16], "Delay", 0, 1, false, 0, "%", 0},
    {&padParams[17], "Output", 0, 16, false, 16, "", 0},
    {&padParams[18], "Choke", 0, 8, false, 8, "", 0},
    {&padParams[19], "Note", 0, 127, false, 127, "", 0},
    {&padParams[20], "Mute", 0, 1, false, 1, "", 0},
    {&padParams[21], "Solo", 0, 1, false, 1, "", 0},
    {&padParams[22], "Width", 0, 1, false, 0, "%", 1.0f},
    {&masterParams[0], "Volume", -60, 6, false, 0, "dB", 0},
    {&masterParams[1], "Reverb size", 0, 1, false, 0, "%", 0.45f},
    {&masterParams[2], "Reverb decay", 0.2f, 10, true, 0, "s", 1.6f},
    {&masterParams[3], "Reverb tone", 0, 1, false, 0, "%", 0.5f},
    {&masterParams[4], "Reverb level", 0, 1, false, 0, "%", 1.0f},
    {&masterParams[5], "Delay time", 0, 7, false, 7, "", 2},
    {&masterParams[6], "Delay feedback", 0, 0.95f, false, 0, "%", 0.35f},
    {&masterParams[7], "Delay tone", 0, 1, false, 0, "%", 0.5f},
    {&masterParams[8], "Delay level", 0, 1, false, 0, "%", 1.0f},
    {&masterParams[9], "Delay ping-pong", 0, 1, false, 1, "", 1},
    {&masterParams[10], "Compressor", 0, 1, false, 0, "%", 0},
    {&masterParams[11], "Comp punch", 0, 1, false, 0, "%", 0.5f},
    {&masterParams[12], "Tape", 0, 1, false, 0, "%", 0},
    {&masterParams[13], "Glue", 0, 1, false, 0, "%", 0},
    {&masterParams[14], "Limiter", 0, 1, false, 1, "", 1},
    {&masterParams[15], "Velocity", 0, 1, false, 0, "%", 1.0f},
    {&aggroParam, "Aggro", 0, 1, false, 0, "%", 0.5f},
    {&fxParam, "FX", 0, 3, false, 3, "", 2},
};

// Finds which table the row lies in and uses its position there as the index into a fresh record.
// For example, &padParams[5] gives 5 and so reads pad.values[5], the 18000 Hz cutoff. This works
// only while the tables and the value arrays keep the same order.
float defaultOf(const ParamInfo* row) {
    DrumKit kit;
    const DrumLayer layer;
    const DrumPad pad;
    if (row >= layerParams && row < layerParams + LayerRow::Count) return layer.values[row - layerParams];
    if (row >= padParams && row < padParams + PadRow::Count) return pad.values[row - padParams];
    if (row >= masterParams && row < masterParams + MasterRow::Count) return kit.master[row - masterParams];
    // The two single rows belong to no array. Whatever is not aggroParam is taken to be fxParam,
    // so a new single row needs its own case here.
    return row == &aggroParam ? kit.aggro : kit.fxState;
}

TEST(ParamTables, EveryRowAsDefined) {
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.row->name, c.name);
        EXPECT_EQ(c.row->min, c.min);
        EXPECT_EQ(c.row->max, c.max);
        EXPECT_EQ(c.row->exponential, c.exponential);
        EXPECT_EQ(c.row->steps, c.steps);
        EXPECT_STREQ(c.row->unit, c.unit);
        // Allows a few units of rounding in the last place, while the ranges above must match
        // exactly.
        EXPECT_FLOAT_EQ(defaultOf(c.row), c.defaultValue);
    }
}

TEST(ParamTables, PlainAndNormalizedStayInsideEveryRow) {
    // Mixes values inside 0 to 1 with ones far outside it, a negative zero, a NaN and both
    // infinities, since conversions must give a usable result for any float.
    const float probes[] = {-3.0f, -0.0f, 0.0f, 1e-7f, 0.25f, 0.5f, 0.999f, 1.0f, 7.0f, NAN, INFINITY, -INFINITY};
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        for (float x : probes) {
            const float v = c.row->toPlain(x);
            // A NaN fails every ordered comparison, so these two checks also prove that the result
            // is a number.
            EXPECT_GE(v, c.min);
            EXPECT_LE(v, c.max);
            // Stretches the probe over the row's own range. For layer Tune, 20 to 8000, the probe
            // 7 becomes 55880 and -3 becomes -23920, a negative number that has no real logarithm
            // on an exponential row.
            const float n = c.row->toNormalized(x * (c.max - c.min) + c.min);
            EXPECT_GE(n, 0.0f);
            EXPECT_LE(n, 1.0f);
        }
        // NaN counts as the bottom of the range, and values outside 0 to 1 clamp to the nearer
        // end.
        EXPECT_EQ(c.row->toPlain(NAN), c.row->toPlain(0.0f));
        EXPECT_EQ(c.row->toPlain(-3.0f), c.row->toPlain(0.0f));
        EXPECT_EQ(c.row->toPlain(7.0f), c.row->toPlain(1.0f));
        if (c.steps == 0) {
            const float mid = c.row->toPlain(0.37f);
            // The relative part suits large values such as frequencies; the small absolute part
            // keeps the tolerance above zero for values close to 0.
            EXPECT_NEAR(c.row->toPlain(c.row->toNormalized(mid)), mid, std::fabs(mid) * 1e-5f + 1e-6f);
        }
    }
}

TEST(ParamTables, SteppedAndExponentialConversions) {
    struct Case {
        const ParamInfo& row;
        float normalized;
        float plain;
    };
    // Stepped rows scale and then round, halves going up: 0.5 * 3 = 1.5 gives 2, 0.49 * 3 = 1.47
    // gives 1, and 0.5 * 127 = 63.5 gives 64. The exponential Tune row has its geometric mean in
    // the middle, sqrt(20 * 8000) = 400, while the linear Volume row gives -60 + 33 = -27.
    const Case cases[] = {
        {fxParam, 0.0f, 0}, {fxParam, 0.5f, 2}, {fxParam, 0.49f, 1}, {fxParam, 1.0f, 3},
        {layerParams[LayerRow::Model], 0.95f, 10}, {layerParams[LayerRow::Tune], 0.5f, 400},
        {padParams[PadRow::Note], 0.5f, 64}, {masterParams[MasterRow::Volume], 0.5f, -27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.name) + " " + std::to_string(c.normalized));
        EXPECT_NEAR(c.row.toPlain(c.normalized), c.plain, 1e-3f);
    }
    EXPECT_NEAR(layerParams[LayerRow::Tune].toNormalized(400), 0.5f, 1e-6f);
    // Cutoff spans 20 to 20000 Hz, so both plain values are out of range and must land exactly on
    // the ends.
    EXPECT_EQ(padParams[PadRow::Cutoff].toNormalized(30000), 1.0f);
    EXPECT_EQ(padParams[PadRow::Cutoff].toNormalized(5), 0.0f);
    EXPECT_NEAR(fxParam.toNormalized(1.4f), 1.4f / 3, 1e-6f);   // not rounded to the grid
}

TEST(DrumPadRecord, EmptinessAndLayerCount) {
    DrumPad pad;
    // A DrumPad made on its own starts with its layers on, so they have to be switched off before
    // it can count as empty.
    for (DrumLayer& layer : pad.layers) layer.values[LayerRow::On] = 0.0f;
    EXPECT_TRUE(pad.isEmpty());
    EXPECT_EQ(pad.layerCount(), 0);
    std::strcpy(pad.name, "Kick");
    EXPECT_FALSE(pad.isEmpty());
    // Clears the name again, so that the next check depends on the layer alone.
    pad.name[0] = '\0';
    pad.layers[2].values[LayerRow::On] = 1.0f;
    EXPECT_FALSE(pad.isEmpty());
    // The count reaches up to the highest layer that is on: with only index 2 on it is 3, not 1.
    EXPECT_EQ(pad.layerCount(), 3);
    pad.layers[2].values[LayerRow::On] = 0.5f;   // a switch is on only above 0.5
    EXPECT_TRUE(pad.isEmpty());
    EXPECT_EQ(DrumPad().layerCount(), 4);
    EXPECT_EQ(DrumPad().values[PadRow::Note], 0.0f);
}

TEST(DrumKitRecord, DefaultKit) {
    const DrumKit kit;
    EXPECT_STREQ(kit.name, "Empty");
    EXPECT_EQ(kit.category, 2);
    EXPECT_EQ(kit.aggro, 0.5f);
    EXPECT_EQ(kit.fxStateIndex(), 2);
    for (int p = 0; p < kPadCount; ++p) {
        // Pads inside a kit start out empty, although a separate DrumPad counts four layers.
        EXPECT_TRUE(kit.pads[p].isEmpty());
        // The kit gives its pads consecutive notes from 60, so pad 3 has 63; a separate DrumPad
        // has note 0.
        EXPECT_EQ(kit.pads[p].values[PadRow::Note], 60.0f + p);
    }
    for (const FxState& state : kit.fxStates) EXPECT_EQ(state.gain, 0.0f);
}

TEST(DrumKitRecord, FxStateIndexRoundsAndClamps) {
    DrumKit kit;
    // The result is used as an index into fxStates, so whatever float is stored it must come out
    // between 0 and 3. Halves round up, and NaN selects 0.
    const struct {
        float stored;
        int index;
    } cases[] = {{2.5f, 3}, {-1.0f, 0}, {7.0f, 3}, {1.49f, 1}, {NAN, 0}, {INFINITY, 3}, {-INFINITY, 0}};
    for (const auto& c : cases) {
        kit.fxState = c.stored;
        EXPECT_EQ(kit.fxStateIndex(), c.index) << c.stored;
    }
}

TEST(FxStates, DerivedFromTheDefaultKit) {
    const DrumKit kit;
    // An FxState leaves out master row 0, the volume, so row r is stored at r - 1: reverb level is
    // row 4 and sits at index 3.
    const auto value = [&](int state, int masterRow) { return kit.fxStates[state].master[masterRow - 1]; };
    EXPECT_EQ(value(0, MasterRow::ReverbLevel), 0.0f);
    EXPECT_EQ(value(0, MasterRow::DelayLevel), 0.0f);
    EXPECT_EQ(value(2, MasterRow::ReverbLevel), 1.0f);
    EXPECT_EQ(value(2, MasterRow::DelayLevel), 1.0f);
    EXPECT_EQ(value(1, MasterRow::ReverbSize), 0.3f);
    EXPECT_EQ(value(1, MasterRow::ReverbDecay), 0.7f);
    EXPECT_EQ(value(1, MasterRow::Glue), 0.15f);
    EXPECT_EQ(kit.fxStates[1].sends[0].reverb, 0.0f);   // empty pads get no room send
    EXPECT_EQ(value(3, MasterRow::ReverbSize), 0.8f);
    EXPECT_EQ(value(3, MasterRow::ReverbDecay), 2.4f);
    EXPECT_EQ(value(3, MasterRow::DelayLevel), 1.0f);
    EXPECT_EQ(value(3, MasterRow::Glue), 0.15f);
}

TEST(FxStates, PadsWithSoundGetRoomAndBigSends) {
    DrumKit kit;
    // A name is enough to make a pad count as having sound; its layers can stay off.
    std::strcpy(kit.pads[3].name, "Snare");
    kit.pads[3].values[PadRow::Reverb] = 0.5f;
    kit.pads[3].values[PadRow::Delay] = 0.02f;
    kit.pads[4].values[PadRow::Delay] = 0.3f;   // no sound: Big keeps its sends
    // The states were derived when the kit was built, before these edits, so they must be derived
    // again to pick them up.
    kit.resetFxStates();
    EXPECT_FLOAT_EQ(kit.fxStates[1].sends[3].reverb, 0.3f);
    EXPECT_EQ(kit.fxStates[1].sends[3].delay, 0.0f);
    EXPECT_FLOAT_EQ(kit.fxStates[3].sends[3].reverb, 0.5f);
    // Big lifts the small delay send from 0.02 to 0.06 but leaves the reverb send of 0.5 as it
    // was.
    EXPECT_FLOAT_EQ(kit.fxStates[3].sends[3].delay, 0.06f);
    EXPECT_FLOAT_EQ(kit.fxStates[3].sends[4].delay, 0.3f);
    EXPECT_EQ(kit.fxStates[0].sends[3].reverb, 0.0f);
    std::strcpy(kit.pads[5].name, "Tom");
    kit.resetFxStates();
    // Pad 5 has no reverb send of its own, yet Room gives it 0.12 once it has a name.
    EXPECT_FLOAT_EQ(kit.fxStates[1].sends[5].reverb, 0.12f);
}

TEST(FxStates, EditsAreStoredIntoTheStateBeingLeft) {
    DrumKit kit;
    // With true, the live master values and sends are stored into the state being left before the
    // new one is loaded; with false, they are dropped.
    kit.selectFxState(1, true);
    EXPECT_EQ(kit.fxStateIndex(), 1);
    EXPECT_EQ(kit.master[MasterRow::ReverbSize], 0.3f);
    kit.pads[7].values[PadRow::Reverb] = 0.77f;
    kit.selectFxState(2, true);
    // Mix never received the edit, so loading it brings the send back to 0.
    EXPECT_EQ(kit.pads[7].values[PadRow::Reverb], 0.0f);
    EXPECT_EQ(kit.master[MasterRow::ReverbSize], 0.45f);
    kit.selectFxState(1, false);
    // The 0.77 returns because the earlier switch away from Room stored it there.
    EXPECT_EQ(kit.pads[7].values[PadRow::Reverb], 0.77f);
    // Indexes out of range clamp to the nearest state: 7 becomes 3 and -2 becomes 0.
    kit.selectFxState(7, false);
    EXPECT_EQ(kit.fxStateIndex(), 3);
    kit.selectFxState(-2, false);
    EXPECT_EQ(kit.fxStateIndex(), 0);
}

TEST(FxStates, CaptureKeepsTheGain) {
    DrumKit kit;
    kit.fxStates[2].gain = 4.5f;
    kit.master[MasterRow::Tape] = 0.6f;
    kit.captureFxState(kit.fxStates[2]);
    // Gain belongs to the stored state and has no live counterpart in the kit, so a capture must
    // leave it alone.
    EXPECT_EQ(kit.fxStates[2].gain, 4.5f);
    EXPECT_EQ(kit.fxStates[2].master[MasterRow::Tape - 1], 0.6f);
}

}  // namespace
