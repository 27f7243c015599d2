// Undo and redo: steps recorded once a change rests for one check, fifty deep, whoever changed
// the kit; pressing Undo or Redo right after an edit; what a step restores.
#include "engine/BuiltinKits.h"
#include "engine/HostParams.h"
#include "engine/KitBinary.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <cstring>

namespace {

class UndoRedo : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    void SetUp() override {
        PanelFixture::SetUp();
        host.engine.applyKit(buildBuiltinKit(0));
        openPanel();
        ticks(6);   // the first check takes the kit as it is
        ASSERT_FALSE(panel->committedImage.empty());
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Ticks until a step is recorded; the number of ticks it took, or -1 within 30.
    int ticksUntilRecorded() {
        const std::vector<uint8_t> before = panel->committedImage;
        for (int i = 1; i <= 30; ++i) {
            tick();
            if (panel->committedImage != before) return i;
        }
        return -1;
    }
    float& tone() { return host.engine.kit.pads[0].layers[0].values[LayerRow::Tone]; }
    void edit(float value) { tone() = value; }
    void recordEdit(float value) {
        edit(value);
        ASSERT_GT(ticksUntilRecorded(), 0);
    }
};

TEST_F(UndoRedo, AKnobDragIsOneStepRecordedAfterTheRelease) {
    panel->tab = Tab::Sound;
    panel->buildLayout();
    const int tune = controlOf(ControlKind::Layer, LayerRow::Tune);
    const float start = host.engine.kit.pads[0].layers[0].values[LayerRow::Tune];
    mouse.pressControl(tune);
    const LogicalRect r = panel->controls[tune].rect;
    for (int i = 1; i <= 20; ++i) {
        mouse.move(PanelGestures::midX(r), PanelGestures::midY(r) - 3.0f * i);
        tick();
    }
    EXPECT_TRUE(panel->undoStack.empty());   // nothing while the knob moves
    const float end = host.engine.kit.pads[0].layers[0].values[LayerRow::Tune];
    ASSERT_NE(start, end);
    mouse.release();
    const int after = ticksUntilRecorded();
    EXPECT_GE(after, 6);
    EXPECT_LE(after, 12);
    ASSERT_EQ(panel->undoStack.size(), 1u);
    ticks(30);
    EXPECT_EQ(panel->undoStack.size(), 1u);
    host.clearCalls();
    const int32_t counter = host.engine.changeCounter.load();
    mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(host.engine.kit.pads[0].layers[0].values[LayerRow::Tune], start);
    EXPECT_EQ(host.engine.changeCounter.load(), counter + 1);
    EXPECT_EQ(host.count("refreshAllParameters"), 1);
    EXPECT_EQ(host.count("markDirty"), 1);
    EXPECT_TRUE(host.noCallUnderLock());
    EXPECT_TRUE(panel->fullRepaint);
    mouse.clickButton(Button::Redo);
    EXPECT_FLOAT_EQ(host.engine.kit.pads[0].layers[0].values[LayerRow::Tune], end);
    // Undo and redo themselves are no new steps.
    ticks(30);
    EXPECT_EQ(panel->undoStack.size(), 1u);
    EXPECT_TRUE(panel->redoStack.empty());
}

TEST_F(UndoRedo, AStepIsRecordedOnlyOnceTheKitRestedForOneCheck) {
    // Still changing at every check: nothing is recorded until it rests.
    for (int i = 0; i < 10; ++i) {
        edit(0.01f * i);
        ticks(6);
    }
    EXPECT_TRUE(panel->undoStack.empty());
    ticks(6);
    EXPECT_EQ(panel->undoStack.size(), 1u);
    // Two quick edits within one check become one step.
    edit(0.3f);
    ticks(2);
    edit(0.35f);
    ASSERT_GT(ticksUntilRecorded(), 0);
    EXPECT_EQ(panel->undoStack.size(), 2u);
    mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(tone(), 0.09f);
    mouse.clickButton(Button::Redo);
    // Away and back between two checks: nothing.
    edit(0.8f);
    edit(0.35f);
    ticks(30);
    EXPECT_EQ(panel->undoStack.size(), 2u);
    // Seen once and reverted before the second check: nothing either.
    edit(0.8f);
    ticks(6);
    edit(0.35f);
    ticks(30);
    EXPECT_EQ(panel->undoStack.size(), 2u);
    // Only the FX states changed: the image leaves them out.
    host.engine.kit.fxStates[3].gain = 5.0f;
    ticks(30);
    EXPECT_EQ(panel->undoStack.size(), 2u);
}

TEST_F(UndoRedo, FiftyStepsDeepAndTheFiftyFirstDropsTheOldest) {
    for (int i = 1; i <= 51; ++i) {
        SCOPED_TRACE(i);
        recordEdit(0.01f * i);
    }
    ASSERT_EQ(panel->undoStack.size(), 50u);
    for (int i = 0; i < 50; ++i) mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(tone(), 0.01f);   // the kit before step 1 is gone
    EXPECT_TRUE(panel->undoStack.empty());
    const int32_t counter = host.engine.changeCounter.load();
    host.clearCalls();
    mouse.clickButton(Button::Undo);   // empty: nothing, the engine untouched
    EXPECT_FLOAT_EQ(tone(), 0.01f);
    EXPECT_EQ(host.engine.changeCounter.load(), counter);
    EXPECT_TRUE(host.calls.empty());
    for (int i = 0; i < 50; ++i) mouse.clickButton(Button::Redo);
    EXPECT_FLOAT_EQ(tone(), 0.51f);
    EXPECT_EQ(panel->undoStack.size(), 50u);
    // An edit pressed away at once is pushed as the 51st step; after a redo the stack keeps one
    // kit more until the next recorded step brings it back to fifty.
    edit(0.9f);
    mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(tone(), 0.51f);
    EXPECT_EQ(panel->undoStack.size(), 50u);
    mouse.clickButton(Button::Redo);
    EXPECT_EQ(panel->undoStack.size(), 51u);
    EXPECT_FLOAT_EQ(tone(), 0.9f);
    recordEdit(0.95f);
    EXPECT_EQ(panel->undoStack.size(), 50u);
    for (int i = 0; i < 50; ++i) mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(tone(), 0.03f);
}

TEST_F(UndoRedo, UndoOrRedoRightAfterAnEditRecordsItFirst) {
    recordEdit(0.2f);
    edit(0.6f);
    mouse.clickButton(Button::Undo);   // records 0.6, then undoes it
    EXPECT_FLOAT_EQ(tone(), 0.2f);
    EXPECT_EQ(panel->redoStack.size(), 1u);
    mouse.clickButton(Button::Redo);
    EXPECT_FLOAT_EQ(tone(), 0.6f);
    // Redo right after an edit: the edit is recorded, the redo history ends, nothing more.
    mouse.clickButton(Button::Undo);
    ASSERT_EQ(panel->redoStack.size(), 1u);
    edit(0.7f);
    mouse.clickButton(Button::Redo);
    EXPECT_FLOAT_EQ(tone(), 0.7f);
    EXPECT_TRUE(panel->redoStack.empty());
    mouse.clickButton(Button::Undo);
    EXPECT_FLOAT_EQ(tone(), 0.2f);
}

TEST_F(UndoRedo, ANewEditClearsRedo) {
    recordEdit(0.2f);
    recordEdit(0.4f);
    mouse.clickButton(Button::Undo);
    ASSERT_EQ(panel->redoStack.size(), 1u);
    recordEdit(0.5f);
    EXPECT_TRUE(panel->redoStack.empty());
    mouse.clickButton(Button::Redo);
    EXPECT_FLOAT_EQ(tone(), 0.5f);
}

TEST_F(UndoRedo, KitLoadsAutomationAndPadSwapsAreUndone) {
    // A kit load through the next-kit button.
    mouse.clickButton(Button::NextKit);
    ASSERT_STREQ(host.engine.kit.name, builtinKits[builtinKitByNumber(1)].name);
    ASSERT_GT(ticksUntilRecorded(), 0);
    // The host automating a parameter, with no edit of the panel's own. The FX states change
    // too, which alone is no step: the recorded kit holds them.
    host.engine.kit.fxStates[2].sends[1] = {0.7f, 0.1f};
    host.engine.setHostParameter(padHostParam(0, 0), 0.25f);
    const float automated = host.engine.kit.pads[0].values[PadRow::Level];
    ASSERT_GT(ticksUntilRecorded(), 0);
    // A pad swap, FX sends included.
    const DrumKit beforeSwap = host.engine.kit;
    const LogicalRect from = padCellRect(0), to = padCellRect(1);
    mouse.press(from.x + 50, from.y + 50);
    mouse.move(to.x + 50, to.y + 50);
    mouse.release();
    ASSERT_STRNE(host.engine.kit.pads[0].name, beforeSwap.pads[0].name);
    ASSERT_GT(ticksUntilRecorded(), 0);
    mouse.clickButton(Button::Undo);
    EXPECT_EQ(std::memcmp(&beforeSwap, &host.engine.kit, sizeof beforeSwap), 0);
    mouse.clickButton(Button::Undo);
    EXPECT_NE(host.engine.kit.pads[0].values[PadRow::Level], automated);
    mouse.clickButton(Button::Undo);
    EXPECT_STREQ(host.engine.kit.name, builtinKits[0].name);
    EXPECT_TRUE(panel->undoStack.empty());
}

TEST_F(UndoRedo, NoCheckRunsWhileAKnobIsDraggedOrTextIsTyped) {
    panel->beginTextEntry(TextEntryMode::RenamePad, L"", fixedButtonRect(Button::PadName));
    edit(0.3f);
    ticks(30);
    EXPECT_TRUE(panel->undoStack.empty());
    panel->commitTextEdit(false);
    ASSERT_GT(ticksUntilRecorded(), 0);
    EXPECT_EQ(panel->undoStack.size(), 1u);
    // The undo and redo buttons are repainted when a step is recorded.
    paintDone();
    edit(0.4f);
    ASSERT_GT(ticksUntilRecorded(), 0);
    EXPECT_TRUE(panel->needsPaint(fixedButtonRect(Button::Undo)));
    EXPECT_TRUE(panel->needsPaint(fixedButtonRect(Button::Redo)));
}

TEST_F(UndoRedo, TheImageIsTheKitBinaryWithAggroAndTheFxState) {
    DrumKit kit = host.engine.kit;
    const std::vector<uint8_t> image = kitUndoImage(kit);
    EXPECT_EQ(image.size(), kKitBinarySize + 8);
    kit.aggro = 0.9f;
    EXPECT_NE(kitUndoImage(kit), image);
    kit.aggro = host.engine.kit.aggro;
    kit.fxStates[1].sends[3].reverb = 0.77f;
    EXPECT_EQ(kitUndoImage(kit), image);
}

}  // namespace
