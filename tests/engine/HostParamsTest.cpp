// Host parameter ids, names, value texts, typed values and the unlocked setter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/DrumEngine.h"
#include "engine/HostParams.h"

namespace {

// The buffer starts uninitialised, so this relies on formatHostParameter writing a terminated
// string for every id, including unknown ones, where the text must be empty.
std::string hostText(HostParamId id, float v) {
    char text[64];
    formatHostParameter(id, v, text, sizeof(text));
    return text;
}

std::string valueText(const ParamInfo& row, float v) {
    char text[64];
    row.formatValue(v, text, sizeof(text));
    return text;
}

// Ids 0 to 15 are the master rows, followed by six ids for each pad, then aggro and the FX state.
// Id 122 is 16 + 17 * 6 + 4, the fifth host parameter of pad 17, and 399 is 16 + 63 * 6 + 5, the
// last one of the last pad.
TEST(HostParams, IdsMapToRowsAndKitFloats) {
    DrumKit kit;
    EXPECT_EQ(hostParamInfo(0), &masterParams[0]);
    EXPECT_EQ(hostParamInfo(15), &masterParams[15]);
    EXPECT_EQ(hostParamInfo(122), &padParams[PadRow::Cutoff]);
    EXPECT_EQ(hostParamPtr(kit, 122), &kit.pads[17].values[PadRow::Cutoff]);
    EXPECT_EQ(hostParamPtr(kit, 399), &kit.pads[63].values[PadRow::Reverb]);
    EXPECT_EQ(hostParamPtr(kit, 400), &kit.aggro);
    EXPECT_EQ(hostParamPtr(kit, 401), &kit.fxState);
    for (HostParamId bad : {-1, 402, 100000, -100000}) {
        EXPECT_EQ(hostParamInfo(bad), nullptr);
        EXPECT_EQ(hostParamPtr(kit, bad), nullptr);
        EXPECT_EQ(getHostParamName(bad), "");
        EXPECT_EQ(hostText(bad, 0.5f), "");
    }
}

TEST(HostParams, Names) {
    EXPECT_EQ(getHostParamName(0), "Volume");
    EXPECT_EQ(getHostParamName(1), "Reverb size");
    EXPECT_EQ(getHostParamName(16), "Pad A1 Level");
    // Pads are named in banks of 16: pad 17 is 1 * 16 + 1, the second pad of bank B, and pad 63 is
    // the sixteenth of bank D.
    EXPECT_EQ(getHostParamName(122), "Pad B2 Cutoff");
    EXPECT_EQ(getHostParamName(399), "Pad D16 Reverb");
    EXPECT_EQ(getHostParamName(400), "Aggro");
    EXPECT_EQ(getHostParamName(401), "FX");
}

// Out-of-range choices show the nearest end of their list, so FX 9 reads as the last state and
// 1/16 stands for -3. A switch is on only above 0.5. Pan -0.004 rounds to zero percent and
// therefore reads as the centre, not as a side.
TEST(HostParams, ValueTexts) {
    const struct {
        HostParamId id;
        float value;
        const char* text;
    } cases[] = {
        {5, 2.0f, "1/8"},           {5, 6.6f, "1/2"},        {5, -3.0f, "1/16"},
        {9, 0.6f, "On"},            {14, 0.5f, "Off"},       {0, -60.0f, "Off"},
        {0, -6.0f, "-6.0 dB"},      {17, -0.004f, "Centre"}, {17, 0.35f, "35% right"},
        {17, -1.0f, "100% left"},   {400, 0.456f, "46"},     {401, 2.0f, "Mix"},
        {401, 9.0f, "Big"},         {16, 3.0f, "+3.0 dB"},   {20, 600.0f, "600 Hz"},
        {401, NAN, "Dry"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostText(c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST(ParamValueText, ByUnit) {
    EXPECT_EQ(valueText(layerParams[LayerRow::Decay], 0.4f), "400 ms");
    EXPECT_EQ(valueText(layerParams[LayerRow::Decay], 1.0f), "1.00 s");
    // The unit is chosen before rounding: 999.6 is still below 1000, so it prints as 1000 Hz and
    // not as 1.00 kHz.
    EXPECT_EQ(valueText(padParams[PadRow::Cutoff], 999.6f), "1000 Hz");
    EXPECT_EQ(valueText(padParams[PadRow::Cutoff], 1000.0f), "1.00 kHz");
    EXPECT_EQ(valueText(padParams[PadRow::Tune], -2.0f), "-2.0 st");
    EXPECT_EQ(valueText(padParams[PadRow::Decay], 1.5f), "x1.50");
    EXPECT_EQ(valueText(layerParams[LayerRow::Level], 1.0f), "1.00");
    EXPECT_EQ(valueText(masterParams[MasterRow::ReverbSize], 0.45f), "45 %");
    EXPECT_EQ(valueText(padParams[PadRow::Low], -15.0f), "Off");
    // As with snprintf, the result is the length of the full text, not of what fitted. Four bytes
    // hold three characters and the terminator, and a null buffer is accepted whatever size is
    // passed with it.
    char small[4];
    EXPECT_EQ(padParams[PadRow::Cutoff].formatValue(18000, small, sizeof(small)), 9);   // "18.00 kHz"
    EXPECT_STREQ(small, "18.");
    EXPECT_EQ(padParams[PadRow::Cutoff].formatValue(18000, nullptr, 16), 9);   // length only
    EXPECT_EQ(formatHostParameter(122, 18000, nullptr, 0), 9);
}

// Parsed values are converted to the row's own unit and then clamped: 250ms is stored as 0.25, 50
// on a percent row as 0.5. 1e999 and inf end at the row's maximum, but NaN has no nearest end and
// is refused.
TEST(ParamValueText, Parsing) {
    const struct {
        const ParamInfo& row;
        const char* text;
        float value;
    } cases[] = {
        {padParams[PadRow::Cutoff], "2k", 2000},      {padParams[PadRow::Cutoff], "2.5 kHz", 2500},
        {padParams[PadRow::Cutoff], "90000", 20000},  {padParams[PadRow::Cutoff], "  440", 440},
        {layerParams[LayerRow::Decay], "250ms", 0.25f}, {masterParams[MasterRow::Tape], "50", 0.5f},
        {masterParams[MasterRow::Tape], "50%", 0.5f}, {padParams[PadRow::Tune], "-30", -24},
        {padParams[PadRow::Tune], "+3.5", 3.5f},      {padParams[PadRow::Cutoff], "1e999", 20000},
        {padParams[PadRow::Cutoff], "inf", 20000},
    };
    for (const auto& c : cases) {
        float out = -1.0f;
        EXPECT_TRUE(c.row.parseValue(c.text, &out)) << c.text;
        EXPECT_FLOAT_EQ(out, c.value) << c.text;
    }
    for (const char* bad : {"", "abc", "kHz 2", "nan", "-nan", "NaN Hz", "+-3"}) {
        // 7 is a legal Tune value that none of these texts spells, so any write to `out` on a
        // refused text would show.
        float out = 7.0f;
        EXPECT_FALSE(padParams[PadRow::Tune].parseValue(bad, &out)) << bad;
        EXPECT_EQ(out, 7.0f);
    }
}

TEST(HostParameterSetter, StoresPlainValues) {
    DrumEngine engine;
    engine.setHostParameter(122, 0.5f);
    // Cutoff is spread logarithmically, so the normalized middle is the geometric mean of 20 and
    // 20000, about 632 Hz, and not 10010.
    EXPECT_NEAR(engine.kit.pads[17].values[PadRow::Cutoff], std::sqrt(20.0f * 20000.0f), 0.1f);
    // NaN counts as the bottom of the range.
    engine.setHostParameter(0, NAN);
    EXPECT_EQ(engine.kit.master[MasterRow::Volume], -60.0f);
    EXPECT_NEAR(engine.getHostParameterNormalized(122), 0.5f, 1e-5f);
    const DrumKit before = engine.kit;
    engine.setHostParameter(402, 0.3f);
    engine.setHostParameter(-1, 0.3f);
    // Comparing the whole kit byte by byte also catches a bad id that writes into some
    // neighbouring field.
    EXPECT_EQ(std::memcmp(&before, &engine.kit, sizeof(DrumKit)), 0);
    EXPECT_EQ(engine.getHostParamPtr(402), nullptr);
}

TEST(HostParameterSetter, FxStateSwitchCountsOnce) {
    DrumEngine engine;
    engine.setHostParameter(kFxStateHostParam, 0.0f);
    EXPECT_EQ(engine.kit.fxStateIndex(), 0);
    EXPECT_EQ(engine.changeCounter.load(), 1);
    // The four states share the range 0 to 1, so 0.6 * 3 = 1.8 rounds to state 2. Sending the same
    // value again must not count as a change, or listeners of the counter would react to every
    // repeat from the host.
    engine.setHostParameter(kFxStateHostParam, 0.6f);
    EXPECT_EQ(engine.kit.fxStateIndex(), 2);
    EXPECT_EQ(engine.changeCounter.load(), 2);
    engine.setHostParameter(kFxStateHostParam, 0.6f);
    EXPECT_EQ(engine.changeCounter.load(), 2);
    engine.setHostParameter(kFxStateHostParam, NAN);
    EXPECT_EQ(engine.kit.fxStateIndex(), 0);
}

TEST(HostParameterSetter, FxStateSwitchWaitsForTheLock) {
    DrumEngine engine;
    {
        std::unique_lock<std::mutex> ui(engine.lock);   // the UI replaces the kit meanwhile
        std::thread host([&] { engine.setHostParameter(kFxStateHostParam, 1.0f); });
        // Joining while the lock is still held proves that the setter does not wait for it. The
        // switch stays pending: the index is still the default 2 and the counter 0 until the next
        // block.
        host.join();
        EXPECT_EQ(engine.kit.fxStateIndex(), 2);
        EXPECT_EQ(engine.changeCounter.load(), 0);
    }
    float left[8], right[8];
    float* outputs[2] = {left, right};
    engine.processBlock(outputs, 1, 8);
    EXPECT_EQ(engine.kit.fxStateIndex(), 3);
    EXPECT_EQ(engine.changeCounter.load(), 1);
    // The reverb size shows that the values of state 3 reached the live kit, not just its index.
    EXPECT_EQ(engine.kit.master[MasterRow::ReverbSize], 0.8f);
}

TEST(HostParameterSetter, AWaitingSwitchDoesNotLandOnAKitLoadedAfterIt) {
    DrumEngine engine;
    {
        std::unique_lock<std::mutex> ui(engine.lock);
        std::thread host([&] { engine.setHostParameter(kFxStateHostParam, 1.0f); });
        host.join();
    }
    // Loading a kit has to discard the pending switch. The fresh kit selects state 2, so a switch
    // that survived would show as 3 after the block.
    engine.applyKit(DrumKit());
    float left[8], right[8];
    float* outputs[2] = {left, right};
    engine.processBlock(outputs, 1, 8);
    EXPECT_EQ(engine.kit.fxStateIndex(), 2);
}

}  // namespace
