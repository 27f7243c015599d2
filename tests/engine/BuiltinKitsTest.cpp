// The built-in kit tables, their text syntax and building kits from rows.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/KitBinary.h"
#include "engine/ParamInfo.h"

namespace {

// Checks how built-in kits are made from rows of text, first on finished kits and then on the
// parsers alone. buildBuiltinKit turns a row into a kit, using applyPadLine for pads,
// applyFxStateText for FX states and parseIndexValues for the "index=value" lists. The parser
// tests fill their targets with known numbers beforehand, so that skipped, defaulted and cleared
// entries can be told apart. The last test builds a kit under another locale and compares its
// binary form.
int padsWithSound(const DrumKit& kit) {
    int n = 0;
    for (const DrumPad& pad : kit.pads) n += pad.isEmpty() ? 0 : 1;
    return n;
}

std::vector<float> parsed(const std::string& text, int count = 8) {
    // -7 marks entries the parser left alone; no test text contains that value.
    std::vector<float> values(count, -7.0f);
    // The text is a half-open range and needs no terminating zero. count limits which indexes may
    // be stored.
    parseIndexValues(text.data(), text.data() + text.size(), values.data(), count);
    return values;
}

}  // namespace

TEST(BuiltinKits, HouseIsBuiltAsGiven) {
    const DrumKit kit = buildBuiltinKit(0);
    EXPECT_STREQ(kit.name, "House");
    EXPECT_EQ(kit.category, 0);
    for (int p = 0; p < kPadCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(kit.pads[p].values[PadRow::Note], static_cast<float>(60 + p));
        // House fills the first 32 pads; the other 32 have neither name nor sound but still get
        // their notes, up to 123.
        EXPECT_EQ(kit.pads[p].name[0] != '\0', p < 32);
        if (p >= 32) {
            EXPECT_TRUE(kit.pads[p].isEmpty());
        }
    }
    EXPECT_STREQ(kit.pads[0].name, "Kick");
    EXPECT_STREQ(kit.pads[31].name, "Noise Riser");
    EXPECT_EQ(kit.pads[0].values[PadRow::Level], -5.2f);
    EXPECT_EQ(kit.pads[0].layers[0].values[LayerRow::Tune], 52.0f);
    // A row the layer text does not list keeps its default.
    EXPECT_EQ(kit.pads[0].layers[0].values[LayerRow::Vary], layerDefaults[LayerRow::Vary]);
    EXPECT_EQ(kit.pads[0].layerCount(), 1);
    EXPECT_EQ(kit.pads[6].values[PadRow::Choke], 1.0f);
    EXPECT_EQ(kit.pads[13].layerCount(), 2);
    EXPECT_EQ(kit.pads[13].layers[1].values[LayerRow::Level], 0.4f);
    EXPECT_EQ(kit.pads[27].layerCount(), 3);

    EXPECT_EQ(kit.fxStateIndex(), 0) << "\"Dry\" is selected";
    // In state order: "Dry", the small room, "Mix" and the big one. "Mix" has gain 0 in each kit,
    // as the table in the next test confirms.
    const float gains[] = {2.42f, 0.19f, 0.0f, 0.23f};
    for (int s = 0; s < kFxStateCount; ++s) EXPECT_EQ(kit.fxStates[s].gain, gains[s]) << s;

    // Live values are "Dry"; "Mix" keeps the master text.
    auto fx = [](int masterRow) { return masterRow - 1; };
    // The row's text asks for reverb, but the live values are zero because "Dry" is selected. The
    // text's own numbers are found in "Mix" below, such as 0.5 for pad 22's send.
    EXPECT_EQ(kit.master[MasterRow::ReverbLevel], 0.0f);
    EXPECT_EQ(kit.master[MasterRow::Compressor], 0.0f);
    EXPECT_EQ(kit.pads[22].values[PadRow::Reverb], 0.0f);
    const FxState& mix = kit.fxStates[2];
    EXPECT_EQ(mix.master[fx(MasterRow::ReverbSize)], 0.4f);
    EXPECT_EQ(mix.master[fx(MasterRow::ReverbDecay)], 1.2f);
    EXPECT_EQ(mix.master[fx(MasterRow::ReverbLevel)], 1.0f);
    EXPECT_EQ(mix.master[fx(MasterRow::Compressor)], 0.15f);
    EXPECT_EQ(mix.sends[22].reverb, 0.5f) << "pad 22's own send";

    const FxState& room = kit.fxStates[1];
    EXPECT_EQ(room.master[fx(MasterRow::ReverbSize)], 0.3f);
    EXPECT_EQ(room.master[fx(MasterRow::DelayTime)], 2.0f);
    EXPECT_EQ(room.master[fx(MasterRow::Compressor)], 0.09f);
    // This send comes from the room's own text, not from the pad line.
    EXPECT_EQ(room.sends[3].reverb, 0.24f);
    EXPECT_EQ(room.sends[40].reverb, 0.0f) << "sends without a triple are cleared";
    const FxState& big = kit.fxStates[3];
    EXPECT_EQ(big.master[fx(MasterRow::ReverbDecay)], 2.2f);
    EXPECT_EQ(big.master[fx(MasterRow::Glue)], 0.5f);
    EXPECT_EQ(big.sends[31].reverb, 0.3f);
    EXPECT_EQ(big.sends[31].delay, 0.2f);
}

TEST(BuiltinKits, EveryRowHasItsFixedNameCategorySlotsAndGains) {
    struct Row {
        const char* name;
        int category;
        int pads;
        float dryGain, bigGain;
    };
    // The order is the row number that the other tests and grooves use as the genre. If the kit
    // count grows without a line here, the new entry has a null name and the name check fails.
    const Row rows[kBuiltinKitCount] = {
        {"House", 0, 32, 2.42f, 0.23f},        {"Techno", 0, 32, 2.55f, 0.51f},
        {"Trance", 0, 32, -0.02f, 0.36f},      {"DnB", 0, 32, 5.98f, -0.15f},
        {"Jungle", 0, 32, 6.64f, -0.15f},      {"Hip-Hop", 0, 32, 5.99f, 0.13f},
        {"Trap", 0, 32, 0.6f, 0.64f},          {"Synthwave", 0, 32, 3.85f, -0.14f},
        {"Electro", 0, 32, 2.34f, 0.51f},      {"Breakbeat", 0, 32, 6.97f, -0.21f},
        {"Lo-fi Chill", 0, 32, 5.36f, -0.07f}, {"Pop Rock", 0, 32, 6.5f, -0.34f},
        {"Latin", 1, 31, 3.53f, -1.51f},       {"Afro", 1, 32, 4.18f, -0.52f},
        {"Middle Eastern", 1, 30, 4.57f, -0.93f}, {"Indian", 1, 30, 4.41f, -0.67f},
        {"Orchestral", 1, 30, 4.84f, -0.54f},  {"Foley", 1, 27, 4.62f, -0.65f},
        {"Metal and Bells", 1, 24, 4.5f, -0.14f}, {"Synthetic", 1, 24, 0.39f, 0.8f},
        {"GM Acoustic", 0, 32, 4.89f, -0.34f}, {"Jazz", 0, 30, 4.37f, -0.58f},
        {"Metal", 0, 31, 5.06f, 0.22f},
    };
    for (int r = 0; r < kBuiltinKitCount; ++r) {
        SCOPED_TRACE(rows[r].name);
        const DrumKit kit = buildBuiltinKit(r);
        EXPECT_STREQ(kit.name, rows[r].name);
        EXPECT_EQ(kit.category, rows[r].category);
        EXPECT_EQ(padsWithSound(kit), rows[r].pads);
        // Exact comparison works because the parsed text and the literal round to the same float.
        EXPECT_EQ(kit.fxStates[0].gain, rows[r].dryGain);
        EXPECT_EQ(kit.fxStates[2].gain, 0.0f);
        EXPECT_EQ(kit.fxStates[3].gain, rows[r].bigGain);
        EXPECT_EQ(kit.fxStateIndex(), 0);
        EXPECT_EQ(kit.builtinIndex(), r);
    }
    const DrumKit synthetic = buildBuiltinKit(19);
    // Eight gaps among the first 32 pads give the 24 in the table. Pad 31 is filled, so sounds
    // keep their places instead of closing up.
    for (int p : {12, 24, 25, 26, 27, 28, 29, 30}) EXPECT_TRUE(synthetic.pads[p].isEmpty()) << p;
    EXPECT_FALSE(synthetic.pads[31].isEmpty());
    EXPECT_EQ(buildBuiltinKit(14).master[MasterRow::Volume], 3.0f) << "Middle Eastern's \"0=3\"";
}

TEST(BuiltinKits, RowNumbersOutsideTheTableAreClamped) {
    // Row 30 becomes the last row, 22, and -1 becomes row 0. The binary form compares the whole
    // kit at once. requestBuiltinKit differs: it ignores such numbers.
    EXPECT_EQ(writeKitBinary(buildBuiltinKit(30)), writeKitBinary(buildBuiltinKit(22)));
    EXPECT_STREQ(buildBuiltinKit(30).name, "Metal");
    EXPECT_STREQ(buildBuiltinKit(-1).name, "House");
}

TEST(BuiltinKits, KitNumbersListDrumKitsFirst) {
    // Drum kits have category 0: rows 0..11 are numbers 0..11 and rows 20..22 are 12..14. The
    // percussion rows 12..19 follow as 15..22. A number outside 0..22 gives row 0 at either end,
    // not the nearest row.
    const std::pair<int, int> numberToRow[] = {{0, 0},   {11, 11}, {12, 20}, {13, 21}, {14, 22}, {15, 12},
                                               {22, 19}, {23, 0},  {-1, 0},  {1000, 0}};
    for (const auto& [number, row] : numberToRow) EXPECT_EQ(builtinKitByNumber(number), row) << number;
}

TEST(BuiltinKits, RecognisedByExactNameAndCategory) {
    DrumKit kit = buildBuiltinKit(12);
    EXPECT_EQ(kit.builtinIndex(), 12);
    kit.category = 0;
    EXPECT_EQ(kit.builtinIndex(), -1) << "\"Latin\" is a percussion kit";
    DrumKit own = buildBuiltinKit(0);
    own.category = 2;
    EXPECT_EQ(own.builtinIndex(), -1);
    DrumKit renamed = buildBuiltinKit(0);
    // Case matters: "house" is not "House".
    std::strcpy(renamed.name, "house");
    EXPECT_EQ(renamed.builtinIndex(), -1);
    std::strcpy(renamed.name, "House 2");
    EXPECT_EQ(renamed.builtinIndex(), -1);
    EXPECT_EQ(DrumKit().builtinIndex(), -1);
}

TEST(BuiltinKits, IndexValueLists) {
    const float k = -7.0f;   // untouched
    struct Case {
        const char* text;
        std::vector<float> expected;
    };
    // An entry that is well formed but unusable is skipped and reading goes on: an index outside
    // the array, or an index or value too large for its type. Broken syntax ends the list but
    // keeps what was read before, so "2=0.5x 3=1" stores 0.5 and stops at the x. from_chars
    // accepts no leading plus, so "+3" needs handling of its own, and "+-1" must still fail.
    const Case cases[] = {
        {"1=2 3=4", {k, 2, k, 4, k, k, k, k}},
        {"  0=-1.5e2\t2=+3 ", {-150, k, 3, k, k, k, k, k}},
        {"1=2 x=5 3=4", {k, 2, k, k, k, k, k, k}},
        {"1=2 9=5 3=4", {k, 2, k, 4, k, k, k, k}},
        {"-1=5 2=6", {k, k, 6, k, k, k, k, k}},
        {"1=2 3 4=5", {k, 2, k, k, k, k, k, k}},
        {"2=0.5x 3=1", {k, k, 0.5f, k, k, k, k, k}},
        {"1=", {k, k, k, k, k, k, k, k}},
        {"1=2|3=4", {k, 2, k, k, k, k, k, k}},
        {"99999999999=1 0=2", {2, k, k, k, k, k, k, k}},
        {"0=1e999 1=2", {k, 2, k, k, k, k, k, k}},
        {"7=+-1 1=2", {k, k, k, k, k, k, k, k}},
        {"", {k, k, k, k, k, k, k, k}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << '"' << c.text << '"';

    const std::string text = "1=25 3=4";
    std::vector<float> values(4, k);
    // The range covers just "1=2", although a 5 follows in memory. Reading on would give 25.
    parseIndexValues(text.data(), text.data() + 3, values.data(), 4);
    EXPECT_EQ(values, (std::vector<float>{k, 2, k, k})) << "the end of the range ends the list";
}

TEST(BuiltinKits, PadLines) {
    DrumPad pad;
    // Name and kind come first, then sections marked by a letter: "f" for pad values and "s" for
    // one layer each, in order. The name is cut to 23 characters. In the second layer, 23=0
    // switches off a layer that its section had switched on.
    applyPadLine("A Name Longer Than Twenty-Three|perc|x 0=5|f 0=-3 19=40|s |s 1=200 23=0|s 1=300|s 1=400|s 1=500|s 1=600",
                 pad);
    EXPECT_STREQ(pad.name, "A Name Longer Than Twen");
    EXPECT_EQ(pad.values[PadRow::Level], -3.0f) << "the \"x\" section is ignored";
    EXPECT_EQ(pad.values[PadRow::Note], 40.0f);
    EXPECT_EQ(pad.layers[0].values[LayerRow::Tune], layerDefaults[LayerRow::Tune]) << "\"s \" is a default layer";
    EXPECT_EQ(pad.layers[0].values[LayerRow::On], 1.0f);
    EXPECT_EQ(pad.layers[1].values[LayerRow::Tune], 200.0f);
    EXPECT_EQ(pad.layers[1].values[LayerRow::On], 0.0f);
    EXPECT_EQ(pad.layers[3].values[LayerRow::Tune], 400.0f) << "only the first four sections become layers";

    DrumKit kit;
    applyPadLine("Hit|perc", kit.pads[5]);
    EXPECT_STREQ(kit.pads[5].name, "Hit");
    EXPECT_EQ(kit.pads[5].layerCount(), 0) << "layers without a section stay off";

    const DrumKit orchestral = buildBuiltinKit(16);
    // Four layers, the most a pad line can give, do occur in a built-in kit.
    EXPECT_EQ(orchestral.pads[24].layerCount(), 4);
}

TEST(BuiltinKits, FxStateTexts) {
    float master[MasterRow::Count];
    // Each master value equals its row number, so a copied value tells which row it came from.
    for (int i = 0; i < MasterRow::Count; ++i) master[i] = static_cast<float>(i);
    FxState state{};
    // Filled with 0.9 so that a send which should be cleared cannot pass by having been zero
    // already.
    for (FxSend& send : state.sends) send = {0.9f, 0.9f};
    // Each triple is pad:reverb:delay. Pad 64 is skipped and pad 5 is still read, but "7:0.5"
    // lacks its third number and ends the list, so pad 8 stays at 0.
    applyFxStateText("1=0.25 13=0.5 15=9|3:0.2:0.1 64:1:1 5:0.3:0.4 7:0.5 8:0.6:0.7", master, state);
    EXPECT_EQ(state.master[0], 0.25f);
    EXPECT_EQ(state.master[1], 2.0f) << "unlisted rows come from the given master values";
    EXPECT_EQ(state.master[12], 0.5f);
    EXPECT_EQ(state.sends[3].reverb, 0.2f);
    EXPECT_EQ(state.sends[3].delay, 0.1f);
    EXPECT_EQ(state.sends[5].delay, 0.4f) << "a pad outside 0..63 is skipped";
    EXPECT_EQ(state.sends[8].reverb, 0.0f) << "reading stops at the malformed triple";
    EXPECT_EQ(state.sends[0].reverb, 0.0f);

    // The same state is reused on purpose: pad 3's reverb of 0.2 from the first call must not
    // survive.
    applyFxStateText("4=0.75", master, state);
    EXPECT_EQ(state.master[3], 0.75f);
    EXPECT_EQ(state.sends[3].reverb, 0.0f) << "no triples: every send is 0";
}

// A host that sets a decimal-comma locale must not change a kit: numbers are read with
// from_chars, which never consults the locale.
TEST(BuiltinKits, DecimalCommaLocaleChangesNothing) {
    const std::vector<uint8_t> before = writeKitBinary(buildBuiltinKit(0));
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "German", "de-DE"};
    bool comma = false;
    for (const char* name : names) {
        // Being able to set a locale is not enough; the decimal point must really be a comma, or
        // the test would prove nothing.
        if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            comma = true;
            break;
        }
    }
    std::vector<float> values;
    std::vector<uint8_t> after;
    // Only the work runs under the foreign locale. The checks wait until it has been restored,
    // since GTEST_SKIP leaves the function at once and later tests would inherit the locale.
    if (comma) {
        values = parsed("0=0.5 1=-1.25e1");
        after = writeKitBinary(buildBuiltinKit(0));
    }
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[1], -12.5f);
    EXPECT_EQ(after, before);
}
