// Control values: where each control's float lives, which road a write takes, and the texts.
#include "engine/BuiltinKits.h"
#include "engine/HostParams.h"
#include "tests/panel/support/PanelFixture.h"

#include <cmath>
#include <cstring>

namespace {

// Tests read through the panel but often write straight into the engine's kit. A direct write
// makes no host call and leaves the dirty flag and repaint list alone, so the counts and
// rectangles checked later belong to the panel call under test.
class ControlValues : public PanelFixture {
protected:
    // Position in the result equals control index, so texts[8] belongs to control 8. It covers
    // whichever tab is laid out at the moment, and openPanel leaves the Quick tab showing.
    std::vector<std::wstring> quickTexts() {
        std::vector<std::wstring> texts;
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            texts.push_back(panel->getControlLabel(static_cast<int>(i)) + L" = " +
                            panel->controlValueText(static_cast<int>(i)));
        }
        return texts;
    }
    // Control indexes belong to the laid-out tab: 7 is AGGRO on Quick, while 20 and 21 are the
    // velocity ends on Sound. Look a control up with controlOf only after this call, because an
    // index from the earlier tab may name another control.
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
    }
    // Returns a reference into the live kit, so a test must copy the pad to keep a snapshot of it.
    DrumPad& pad(int p) { return host.engine.kit.pads[p]; }
};

// Pad 0 of the default kit has no layer switched on, so the texts from Body onwards show the layer
// defaults, not a layer's own values.
TEST_F(ControlValues, QuickTabTextsOnTheDefaultKit) {
    openPanel();
    const std::vector<std::wstring> expected = {
        L"Pitch = +0.0 st", L"Length = x1.00", L"Punch = 0.00",  L"Tail = 0.00",
        L"Room = 0 %",      L"Echo = 0 %",     L"Volume = +0.0 dB", L"AGGRO = 50",
        L"Body = 100 %",    L"Bright = 50 %",  L"Snap = 30 %",   L"Rattle = 0 %",
        L"Dirt = 0 %",      L"Swell = 0 ms",   L"Vary = 20 %",
    };
    EXPECT_EQ(quickTexts(), expected);
}

TEST_F(ControlValues, QuickTabTextsOnABuiltinKit) {
    host.engine.applyKit(buildBuiltinKit(0));
    openPanel();
    const std::vector<std::wstring> texts = quickTexts();
    ASSERT_EQ(texts.size(), 15u);
    // Every text comes from the selected pad's own values.
    const DrumPad& kick = pad(0);
    // A Quick layer knob shows the first layer that is on. The Body text can be compared with
    // layer 0 only while that layer is on, hence the assertion before it.
    const DrumLayer& first = kick.layers[0];
    ASSERT_TRUE(first.isOn());
    char buffer[48];
    padParams[PadRow::Tune].formatValue(kick.values[PadRow::Tune], buffer, sizeof buffer);
    // formatValue writes narrow characters while the panel returns wide ones, so the buffer is
    // widened character by character, leaving out the terminating zero.
    EXPECT_EQ(texts[0], L"Pitch = " + std::wstring(buffer, buffer + std::strlen(buffer)));
    layerParams[LayerRow::Body].formatValue(first.values[LayerRow::Body], buffer, sizeof buffer);
    EXPECT_EQ(texts[8], L"Body = " + std::wstring(buffer, buffer + std::strlen(buffer)));
    // Selecting another pad changes what the pad row shows.
    panel->selectedPad = 1;
    // No layout rebuild is needed here: labels and values are looked up through selectedPad at
    // each call.
    EXPECT_NE(quickTexts(), texts);
}

TEST_F(ControlValues, HostParametersGoThroughTheHostOthersIntoTheKit) {
    openPanel();
    panel->selectedPad = 5;
    // `plain` is in the row's own unit, such as -6 for Level, not normalised. A hostId of -1 marks
    // a row that is no host parameter. Those writes go into the kit and must mark it dirty once;
    // the others must reach setParameter once and leave markDirty uncalled.
    struct Case { int tab; ControlKind kind; int row; float plain; int hostId; };
    const Case cases[] = {
        {Tab::Quick, ControlKind::Pad, PadRow::Level, -6.0f, padHostParam(5, 0)},
        {Tab::Quick, ControlKind::Pad, PadRow::Tune, 3.0f, padHostParam(5, 2)},
        {Tab::Quick, ControlKind::Pad, PadRow::Reverb, 0.5f, padHostParam(5, 5)},
        {Tab::Quick, ControlKind::Aggro, 0, 0.8f, kAggroHostParam},
        {Tab::Master, ControlKind::Master, MasterRow::Glue, 0.3f, MasterRow::Glue},
        {Tab::Pad, ControlKind::Pad, PadRow::Cutoff, 800.0f, padHostParam(5, 4)},
        {Tab::Pad, ControlKind::Pad, PadRow::Punch, 0.4f, -1},
        {Tab::Pad, ControlKind::Pad, PadRow::Choke, 2.0f, -1},
        {Tab::Sound, ControlKind::Layer, LayerRow::Tune, 220.0f, -1},
    };
    for (const Case& c : cases) {
        showTab(c.tab);
        const int control = controlOf(c.kind, c.row);
        ASSERT_GE(control, 0);
        // Cleared after the tab change and for each case, so the exact counts below cover a single
        // write.
        host.clearCalls();
        panel->setControlValue(control, c.plain);
        // The tolerance grows with the value: 800 may be off by about 0.08, 0.3 by only 0.00004.
        EXPECT_NEAR(panel->getControlValuePtr(control).load(), c.plain, std::fabs(c.plain) * 1e-4f + 1e-5f);
        if (c.hostId >= 0) {
            ASSERT_EQ(host.count("setParameter"), 1);
            EXPECT_EQ(host.callsNamed("setParameter")[0].id, c.hostId);
            EXPECT_EQ(host.count("markDirty"), 0);
        } else {
            EXPECT_EQ(host.count("setParameter"), 0);
            EXPECT_EQ(host.count("markDirty"), 1);
        }
        // The single writer never opens or closes a gesture itself.
        EXPECT_EQ(host.count("beginEdit") + host.count("endEdit"), 0);
    }
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(ControlValues, WritesRepaintTheCellAndTheHintAndDelayTheWaveform) {
    openPanel();
    // Empties the repaint list left by opening the panel; otherwise the count of two rectangles
    // below would include older ones.
    paintDone();
    window->invalidated.clear();
    // The clock is set by hand so that the due time can be compared exactly. The write only notes
    // that the waveform is due and since when.
    fakePlatform().tickMs = 5000;
    panel->waveformDue = false;
    panel->setControlValue(controlOf(ControlKind::Pad, PadRow::Punch), 0.2f);
    ASSERT_EQ(panel->dirtyRects.size(), 2u);
    EXPECT_TRUE(overlaps(panel->dirtyRects[0], panel->controls[2].cell));
    EXPECT_TRUE(overlaps(panel->dirtyRects[1], fixedButtonRect(Button::HintBox)));
    EXPECT_EQ(window->invalidated.size(), 2u);
    EXPECT_TRUE(panel->waveformDue);
    EXPECT_EQ(panel->waveformDueSince, 5000u);
}

TEST_F(ControlValues, QuickLayerKnobsMoveEveryLayerTogether) {
    openPanel();
    DrumPad& p = pad(0);
    p.layers[1].values[LayerRow::On] = 1;
    p.layers[1].values[LayerRow::Tone] = 0.4f;
    p.layers[3].values[LayerRow::On] = 1;
    p.layers[3].values[LayerRow::Tone] = 0.9f;
    p.layers[0].values[LayerRow::Tone] = 0.1f;   // off: never moves
    const int bright = controlOf(ControlKind::AllLayers, LayerRow::Tone);
    // Layer 0 is off, so the knob takes its value from layer 1, the first that is on.
    EXPECT_FLOAT_EQ(panel->getControlValuePtr(bright).load(), 0.4f);
    host.clearCalls();
    // The knob moves by a difference, not to a common value: 0.7 - 0.4 = +0.3 for each layer that
    // is on. Layer 3 would reach 0.9 + 0.3 = 1.2 and stops at 1.0.
    panel->setControlValue(bright, 0.7f);
    EXPECT_FLOAT_EQ(p.layers[1].values[LayerRow::Tone], 0.7f);
    EXPECT_FLOAT_EQ(p.layers[3].values[LayerRow::Tone], 1.0f);
    // The way back is -0.3 from where each layer now stands, so layer 3 ends at 1.0 - 0.3 = 0.7
    // and not at its first 0.9. What the upper limit cut off is not remembered.
    panel->setControlValue(bright, 0.4f);
    EXPECT_FLOAT_EQ(p.layers[1].values[LayerRow::Tone], 0.4f);
    EXPECT_NEAR(p.layers[3].values[LayerRow::Tone], 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(p.layers[0].values[LayerRow::Tone], 0.1f);
    EXPECT_EQ(host.count("markDirty"), 2);
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(ControlValues, QuickKnobOnAPadWithoutLayersChangesNothingButStillMarksDirty) {
    openPanel();
    const int snap = controlOf(ControlKind::AllLayers, LayerRow::Snap);
    const DrumPad before = pad(0);
    host.clearCalls();
    panel->setControlValue(snap, 0.9f);
    // Compares the whole pad byte by byte, so a write to a layer that is off would show up too.
    EXPECT_EQ(std::memcmp(&before, &pad(0), sizeof before), 0);
    EXPECT_EQ(host.count("markDirty"), 1);
    // With no layer on there is nothing to read, so the knob falls back to the default and not to
    // the 0.9 just set.
    EXPECT_FLOAT_EQ(panel->getControlValuePtr(snap).load(), layerDefaults[LayerRow::Snap]);
}

TEST_F(ControlValues, VelocityRangeEndsNeverCross) {
    openPanel();
    showTab(Tab::Sound);
    DrumLayer& layer = pad(0).layers[0];
    layer.values[LayerRow::VelLow] = 0.2f;
    layer.values[LayerRow::VelHigh] = 0.6f;
    // On the Sound tab control 20 is the low end and 21 the high end. The end being moved stops at
    // the other one, which stays put: 0.9 against a high end of 0.6 gives 0.6.
    panel->setControlValue(20, 0.9f);
    EXPECT_FLOAT_EQ(layer.values[LayerRow::VelLow], 0.6f);
    // The low end has to come down first; with it still at 0.6, the high end would stop there and
    // never reach 0.1.
    panel->setControlValue(20, 0.1f);
    panel->setControlValue(21, 0.05f);
    EXPECT_FLOAT_EQ(layer.values[LayerRow::VelHigh], 0.1f);
    EXPECT_EQ(panel->controlValueText(21), L"13");   // 0.1 x 127 = 12.7
}

TEST_F(ControlValues, ValueTextsOfEnumerationsNotesAndPan) {
    struct Case { int tab; ControlKind kind; int row; float value; HostKind hostKind; const wchar_t* text; };
    // Note names depend on the host: 60 / 12 = 5 reads C5 in the FlLike host and two octaves
    // lower, C3, in the others. Enumerations round to the nearest entry, so model 4.4 reads as 4.
    // A pan of -0.004 is 0.4 %, which rounds to nothing and reads Centre.
    const Case cases[] = {
        {Tab::Pad, ControlKind::Pad, PadRow::Output, 3, HostKind::FlLike, L"Track +3"},
        {Tab::Pad, ControlKind::Pad, PadRow::Output, 3, HostKind::Vst3Like, L"Out 3"},
        {Tab::Pad, ControlKind::Pad, PadRow::Output, 0, HostKind::FlLike, L"Main"},
        {Tab::Pad, ControlKind::Pad, PadRow::Output, 0, HostKind::Standalone, L"Main"},
        {Tab::Pad, ControlKind::Pad, PadRow::Pan, -0.004f, HostKind::Standalone, L"Centre"},
        {Tab::Pad, ControlKind::Pad, PadRow::Pan, -0.25f, HostKind::Standalone, L"25% left"},
        {Tab::Pad, ControlKind::Pad, PadRow::Pan, 1.0f, HostKind::Standalone, L"100% right"},
        {Tab::Pad, ControlKind::Pad, PadRow::Choke, 0, HostKind::Standalone, L"Off"},
        {Tab::Pad, ControlKind::Pad, PadRow::Choke, 4, HostKind::Standalone, L"Group 4"},
        {Tab::Pad, ControlKind::Pad, PadRow::Filter, 2, HostKind::Standalone, L"Band pass"},
        {Tab::Pad, ControlKind::Pad, PadRow::Grit, 7, HostKind::Standalone, L"Fold"},
        {Tab::Pad, ControlKind::Pad, PadRow::Note, 60, HostKind::Standalone, L"C3"},
        {Tab::Pad, ControlKind::Pad, PadRow::Note, 60, HostKind::FlLike, L"C5"},
        {Tab::Pad, ControlKind::Pad, PadRow::Note, 0, HostKind::Vst3Like, L"C-2"},
        {Tab::Pad, ControlKind::Pad, PadRow::Note, 0, HostKind::FlLike, L"C0"},
        {Tab::Pad, ControlKind::Pad, PadRow::Note, 127, HostKind::Standalone, L"G8"},
        {Tab::Sound, ControlKind::Layer, LayerRow::Model, 10, HostKind::Standalone, L"Cymbal"},
        {Tab::Sound, ControlKind::Layer, LayerRow::Model, 4.4f, HostKind::Standalone, L"Membrane"},
        {Tab::Sound, ControlKind::Layer, LayerRow::NoiseType, 3, HostKind::Standalone, L"Clap"},
        {Tab::Sound, ControlKind::Layer, LayerRow::VelLow, 1, HostKind::Standalone, L"127"},
    };
    for (const Case& c : cases) {
        // The host kind is set before the panel opens, since the same value reads differently per
        // host: Output 3 is "Track +3" in one and "Out 3" in another.
        configureHost(host, c.hostKind);
        openPanel();
        showTab(c.tab);
        const int control = controlOf(c.kind, c.row);
        ASSERT_GE(control, 0);
        // Stored directly, past setControlValue, so that 4.4 arrives unrounded and the text
        // function has to do the rounding.
        panel->getControlValuePtr(control).store(c.value);
        EXPECT_EQ(panel->controlValueText(control), c.text);
    }
}

TEST_F(ControlValues, ModelCaptionsFollowTheSelectedLayer) {
    openPanel();
    showTab(Tab::Sound);
    DrumLayer& layer = pad(0).layers[0];
    const std::tuple<float, const wchar_t*, const wchar_t*> cases[] = {
        {0, L"Shape", L"Bend"}, {1, L"FM depth", L"FM ratio"}, {4, L"Material", L"Position"},
        {8, L"Breath", L"Overblow"}, {10, L"Wash", L"Edge"}, {99, L"Wash", L"Edge"}};
    for (auto [model, charCaption, spreadCaption] : cases) {
        // Captions are worked out from the model at each call, so a direct write is enough. Model
        // 99 lies past the end and gets the captions of 10, the last model.
        layer.values[LayerRow::Model] = model;
        EXPECT_EQ(panel->getControlLabel(controlOf(ControlKind::Layer, LayerRow::Char)), charCaption);
        EXPECT_EQ(panel->getControlLabel(controlOf(ControlKind::Layer, LayerRow::Spread)), spreadCaption);
    }
    // A model change repaints the first row, whose captions follow it.
    paintDone();
    // On the Sound tab control 0 is the Model.
    panel->setControlValue(0, 3);
    // Searches the whole list because the write marks other areas as well. The wanted rectangle is
    // the first control row widened by 3 on each side.
    EXPECT_TRUE(std::any_of(panel->dirtyRects.begin(), panel->dirtyRects.end(), [](const LogicalRect& r) {
        return r.x == kFirstControlRow.x - 3 && r.width == kFirstControlRow.width + 6;
    }));
}

TEST_F(ControlValues, DefaultsAndPadNotes) {
    openPanel();
    showTab(Tab::Pad);
    panel->selectedPad = 20;
    // The default note depends on the pad, 60 + 20 = 80, while the Level default on the next line
    // comes straight from the shared table.
    EXPECT_FLOAT_EQ(panel->getControlDefault(controlOf(ControlKind::Pad, PadRow::Note)), 80);
    EXPECT_FLOAT_EQ(panel->getControlDefault(controlOf(ControlKind::Pad, PadRow::Level)), padDefaults[PadRow::Level]);
    showTab(Tab::Quick);
    EXPECT_FLOAT_EQ(panel->getControlDefault(7), 0.5f);

    host.clearCalls();
    // Pad p gets the base note plus p, so pad 63 gets 60 + 63 = 123.
    panel->setPadNotes(60);
    EXPECT_FLOAT_EQ(pad(63).values[PadRow::Note], 123);
    // From base 100, pad 26 gets 126 and pad 27 gets 127. Every later pad would pass the highest
    // MIDI note and stays at 127, so these pads share one note.
    panel->setPadNotes(100);
    EXPECT_FLOAT_EQ(pad(26).values[PadRow::Note], 126);
    for (int p = 27; p < 64; ++p) EXPECT_FLOAT_EQ(pad(p).values[PadRow::Note], 127);
    // One refresh per call, not one per pad.
    EXPECT_EQ(host.count("refreshAllParameters"), 2);
    EXPECT_EQ(host.count("markDirty"), 2);
    EXPECT_TRUE(panel->fullRepaint);
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(ControlValues, SoundsGroovesAndKitsReplaceWholeRecordsOutsideHostCalls) {
    openPanel();
    panel->selectedPad = 3;
    pad(3).values[PadRow::Output] = 5;
    // A copy with its own Output and Note, which must not arrive: the target pad keeps its
    // routing, 5, and its note, 60 + 3 = 63.
    DrumPad sound = buildBuiltinKit(0).pads[1];
    sound.values[PadRow::Output] = 9;
    sound.values[PadRow::Note] = 40;
    host.clearCalls();
    panel->applySound(sound);
    EXPECT_STREQ(pad(3).name, sound.name);
    EXPECT_FLOAT_EQ(pad(3).values[PadRow::Output], 5);
    EXPECT_FLOAT_EQ(pad(3).values[PadRow::Note], 63);

    paintDone();
    host.engine.playing = true;
    // -1 selects no groove: playback stops and the engine's groove is left empty.
    panel->setGroove(-1);
    EXPECT_FALSE(host.engine.playing.load());
    EXPECT_EQ(host.engine.groove.count, 0);
    EXPECT_EQ(panel->dirtyRects.size(), 3u);

    // A layer other than the first is selected beforehand, so that the return to layer 0 on
    // loading a kit can be seen.
    panel->selectedLayer = 2;
    panel->loadKitRecord(buildBuiltinKit(3));
    EXPECT_STREQ(host.engine.kit.name, builtinKits[3].name);
    EXPECT_EQ(panel->selectedLayer, 0);
    // Counted since clearCalls, over the sound, the groove and the kit together: three
    // replacements, yet only two refreshes.
    EXPECT_EQ(host.count("refreshAllParameters"), 2);
    EXPECT_TRUE(host.noCallUnderLock());
}

}  // namespace
