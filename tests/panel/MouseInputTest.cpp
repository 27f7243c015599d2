// Mouse sessions: pads played by height, knobs dragged and wheeled, double clicks, pad swaps,
// hover, right clicks and every fixed button's command.
#include "engine/BuiltinKits.h"
#include "engine/HostParams.h"
#include "engine/PadEvent.h"
#include "grooves/GrooveTable.h"
#include "tests/panel/support/PanelFixture.h"
#include "panel/Utf8Text.h"
#include "tests/panel/support/PanelGestures.h"

#include <cmath>
#include <cstring>

namespace {

// Base of all mouse tests. The gestures object is built while no panel is open yet, so a test has
// to call openPanel or openWithKit before its first gesture.
class MouseInput : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    // Applies the built-in kit before the panel opens and clears the recorded host calls last, so
    // a test counts only what its own gestures cause.
    void openWithKit(int row) {
        host.engine.applyKit(buildBuiltinKit(row));
        openPanel();
        host.clearCalls();
    }
    // Switches the tab without a click, so no mouse event or button command takes part. The
    // control indices found before the call are void after it.
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
    }
    DrumKit& kit() { return host.engine.kit; }
    // Pad hits queued since the last call.
    std::vector<uint32_t> takeHits() {
        std::vector<uint32_t> hits;
        // The write index keeps counting up and only the slot is taken modulo the ring size. More
        // than kEventRingSize hits between two calls would overwrite the oldest before they are
        // read here.
        const int end = host.engine.writeIndex.load();
        for (; readHits < end; ++readHits) hits.push_back(host.engine.eventRing[readHits % kEventRingSize].load());
        return hits;
    }
    float normalizedOf(int control) { return panel->getControlNormalized(control); }
    // The position up to which hits were taken. It carries over between calls, so each hit is
    // handed out once.
    int readHits = 0;
};

TEST_F(MouseInput, APadPlaysAtTheVelocityItsHeightGives) {
    openWithKit(0);
    ASSERT_FALSE(kit().pads[0].isEmpty());
    const LogicalRect cell = padCellRect(0);
    struct Case { float below; float velocity; };
    // The velocity is 1.15 minus the distance below the top edge divided by the cell height of
    // 108, held between 0.25 and 1. For 10 px that is 1.06, cut to 1; for 50 px 0.69; for 100 px
    // 0.22, raised to 0.25. The limit at the bottom is reached at 97.2 px.
    const Case cases[] = {{100, 0.25f}, {10, 1.0f}, {50, 1.15f - 50.0f / 108}, {0, 1.0f}, {97.2f, 0.25f}};
    // The points are logical, so the same press has to give the same velocity at both scales.
    for (int scalePercent : {100, 125}) {
        panel->setScalePercent(scalePercent);
        for (const Case& c : cases) {
            // The case before left the flash at 1, which would hide a press that does not set it.
            panel->padFlash[0] = 0;
            mouse.press(cell.x + 30, cell.y + c.below);
            EXPECT_TRUE(window->captured);
            mouse.release();
            EXPECT_FALSE(window->captured);
            const std::vector<uint32_t> hits = takeHits();
            ASSERT_EQ(hits.size(), 1u) << c.below;
            EXPECT_TRUE(PadEvent::isHit(hits[0]));
            EXPECT_FALSE(PadEvent::isHeld(hits[0]));
            EXPECT_EQ(PadEvent::padOf(hits[0]), 0);
            // The event carries the velocity as a whole number up to 65535, hence the division and
            // the small tolerance.
            EXPECT_NEAR(PadEvent::velocityOf(hits[0]) / 65535.0f, c.velocity, 1e-4f) << c.below;
            EXPECT_EQ(panel->padFlash[0], 1.0f);
        }
    }
    // The pad of the shown bank: bank B's cell 0 is pad 16.
    mouse.clickButton(Button::BankA + 1);
    // Bank index 1 times 16 cells plus cell 0 gives pad 16.
    mouse.click(cell.x + 30, cell.y + 50);
    EXPECT_EQ(panel->selectedPad, 16);
}

TEST_F(MouseInput, AnEmptyPadIsSelectedWithoutSoundOrFlash) {
    openPanel();
    // Relies on the kit of a fresh host leaving pad 5 empty; with a sound in it the press would
    // queue a hit.
    ASSERT_TRUE(kit().pads[5].isEmpty());
    const LogicalRect cell = padCellRect(5);
    mouse.click(cell.x + 50, cell.y + 50);
    EXPECT_EQ(panel->selectedPad, 5);
    EXPECT_TRUE(takeHits().empty());
    EXPECT_EQ(panel->padFlash[5], 0.0f);
}

TEST_F(MouseInput, DraggingAKnobFollowsTheVerticalDistanceAndShiftIsSixTimesFiner) {
    openPanel();
    showTab(Tab::Sound);
    const int tune = controlOf(ControlKind::Layer, LayerRow::Tune);
    const LogicalRect r = panel->controls[tune].rect;
    const float x = PanelGestures::midX(r), y = PanelGestures::midY(r);
    struct Case { float up; float sideways; bool shift; float expected; };
    // The full range takes 170 px, so 85 px gives half, and moving sideways adds nothing. With
    // Shift the range takes 1020 px, so 170 px gives a sixth. Dragging 30 px down from 0 stays at
    // 0.
    const Case cases[] = {
        {170, 0, false, 1.0f}, {85, 40, false, 0.5f}, {-30, 0, false, 0.0f},
        {1020, 0, true, 1.0f}, {170, 0, true, 1.0f / 6}, {85, 0, true, 0.5f / 6},
    };
    for (const Case& c : cases) {
        // Each case starts from 0, so the expected value is the distance alone.
        panel->setControlNormalized(tune, 0.0f);
        mouse.press(x, y);
        EXPECT_EQ(panel->dragControl, tune);
        // Stops halfway first. If the second move counted from here rather than from the press,
        // the result would be only half or would add up wrongly.
        mouse.move(x + c.sideways, y - c.up / 2, c.shift);
        mouse.move(x + c.sideways, y - c.up, c.shift);   // the distance counts from the press
        EXPECT_NEAR(normalizedOf(tune), c.expected, 2e-3f) << c.up << " " << c.shift;
        mouse.release();
        EXPECT_EQ(panel->dragControl, -1);
    }
    // A stepped knob covers its whole range within 192 / steps px: the Note's 127 steps in 1.5 px.
    showTab(Tab::Pad);
    const int note = controlOf(ControlKind::Pad, PadRow::Note);
    const LogicalRect n = panel->controls[note].rect;
    panel->setControlValue(note, 0);
    mouse.press(PanelGestures::midX(n), PanelGestures::midY(n));
    // Half of 192 / 127 px is 63.5 steps, which rounds to 64. The next move goes to 1.52 px, just
    // past the full 1.512 px, and so reaches the top step.
    mouse.move(PanelGestures::midX(n), PanelGestures::midY(n) - 192.0f / 127 / 2);
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Note], 64.0f);
    mouse.move(PanelGestures::midX(n), PanelGestures::midY(n) - 1.52f);
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Note], 127.0f);
    mouse.release();
}

TEST_F(MouseInput, AHostParameterDragIsOneGestureEvenThroughTheNestedRelease) {
    openPanel();
    showTab(Tab::Pad);
    const int level = controlOf(ControlKind::Pad, PadRow::Level);
    const LogicalRect r = panel->controls[level].rect;
    host.clearCalls();
    mouse.press(PanelGestures::midX(r), PanelGestures::midY(r));
    for (int i = 1; i <= 5; ++i) mouse.move(PanelGestures::midX(r), PanelGestures::midY(r) - 10.0f * i);
    mouse.release();   // the capture's release re-enters onMouseUp: still one endEdit
    mouse.release();
    // Index 0 of pad 0 is the host's parameter for Level, and both ends of the gesture have to
    // name it.
    const int id = padHostParam(0, 0);
    ASSERT_EQ(host.count("beginEdit"), 1);
    ASSERT_EQ(host.count("endEdit"), 1);
    EXPECT_EQ(host.callsNamed("beginEdit")[0].id, id);
    EXPECT_EQ(host.callsNamed("endEdit")[0].id, id);
    // One value is sent for each of the five moves; neither the press nor the releases send one.
    EXPECT_EQ(host.count("setParameter"), 5);
    EXPECT_EQ(host.calls.front().name, "beginEdit");
    EXPECT_EQ(host.calls.back().name, "endEdit");
    // The host may call back into the engine, so none of these calls may be made while the engine
    // lock is held.
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(MouseInput, ADoubleClickResetsAndHostsSeeItAsAGesture) {
    openPanel();
    showTab(Tab::Pad);
    const int level = controlOf(ControlKind::Pad, PadRow::Level);
    const int punch = controlOf(ControlKind::Pad, PadRow::Punch);
    // Both values are moved off their defaults first, otherwise the reset could not be seen.
    panel->setControlValue(level, -20.0f);
    panel->setControlValue(punch, 0.7f);
    host.clearCalls();
    // The first press and release start and end a drag; the second press arrives as a double click.
    mouse.pressControl(level);
    mouse.release();
    // The arguments after the control are Ctrl and double click.
    mouse.pressControl(level, false, true);
    mouse.release();
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Level], padDefaults[PadRow::Level]);
    std::vector<std::string> names;
    for (const HostCall& call : host.calls) names.push_back(call.name);
    // The first pair is the plain press and release, which changes nothing and so sends no value.
    // The double click is a whole gesture of its own, and the release after it must not add
    // another endEdit.
    EXPECT_EQ(names, (std::vector<std::string>{"beginEdit", "endEdit", "beginEdit", "setParameter", "endEdit"}));
    EXPECT_EQ(panel->dragControl, -1);
    // A value that is not a host parameter is reset straight into the kit.
    host.clearCalls();
    mouse.pressControl(punch, false, true);
    mouse.release();
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Punch], padDefaults[PadRow::Punch]);
    EXPECT_EQ(host.count("beginEdit") + host.count("endEdit"), 0);
    // Punch has no host parameter, so the host learns of the reset only through markDirty, and
    // there is no gesture to open or close.
    EXPECT_EQ(host.count("markDirty"), 1);
}

TEST_F(MouseInput, TogglesFlipOnEveryPressAndCtrlClickTypesOnlyContinuousValues) {
    openPanel();
    showTab(Tab::Master);
    const int limiter = controlOf(ControlKind::Master, MasterRow::Limiter);
    ASSERT_EQ(panel->controls[limiter].style, ControlStyle::Toggle);
    host.clearCalls();
    mouse.pressControl(limiter);
    mouse.release();
    // The limiter is on in a fresh kit, so the first press turns it off and the second turns it on
    // again.
    EXPECT_FLOAT_EQ(kit().master[MasterRow::Limiter], 0.0f);
    mouse.pressControl(limiter, true);   // Ctrl on a toggle toggles it
    mouse.release();
    EXPECT_FLOAT_EQ(kit().master[MasterRow::Limiter], 1.0f);
    // Each flip is a gesture of its own, begun and ended once.
    EXPECT_EQ(host.count("beginEdit"), 2);
    EXPECT_EQ(host.count("endEdit"), 2);
    EXPECT_FALSE(window->textBoxOpen);
    const int delayTime = controlOf(ControlKind::Master, MasterRow::DelayTime);   // stepped
    mouse.pressControl(delayTime, true);
    // On a stepped control Ctrl neither opens the text box nor leaves an entry mode behind.
    mouse.release();
    EXPECT_FALSE(window->textBoxOpen);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::None);
    const int glue = controlOf(ControlKind::Master, MasterRow::Glue);
    mouse.pressControl(glue, true);
    mouse.release();
    EXPECT_TRUE(window->textBoxOpen);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::TypedValue);
    EXPECT_EQ(panel->valueEntryControl, glue);
    // The Ctrl press went to the text box, so no drag may be left running under it.
    EXPECT_EQ(panel->dragControl, -1);
}

// Starts from a full kit in which pads 0 and 5 differ in everything the swap moves. The snapshot
// is taken after these changes, so it is what the tests compare with.
class PadSwap : public MouseInput {
protected:
    void SetUp() override {
        MouseInput::SetUp();
        openWithKit(0);
        for (int s = 0; s < kFxStateCount; ++s) {
            // In every FX state the two pads' sends differ by 0.4, and the values also differ from
            // state to state. Sends that were left behind, or swapped in the current state only,
            // are therefore noticed.
            kit().fxStates[s].sends[0] = {0.1f + 0.1f * s, 0.2f + 0.1f * s};
            kit().fxStates[s].sends[5] = {0.5f + 0.1f * s, 0.6f + 0.1f * s};
        }
        kit().pads[5].layers[2].values[LayerRow::On] = 1;
        kit().pads[5].values[PadRow::Level] = -7;
        std::strcpy(kit().pads[5].name, "Five");
        before = kit();
    }
    // Presses 50 px into the cell, makes a small move that must not count as a drag, then moves to
    // an absolute point of the panel and releases.
    void dragPad(int fromCell, float toX, float toY) {
        const LogicalRect from = padCellRect(fromCell);
        mouse.press(from.x + 50, from.y + 50);
        mouse.move(from.x + 55, from.y + 54);   // within 10 px: still a press
        EXPECT_FALSE(panel->padDragMoved);
        mouse.move(toX, toY);
        mouse.release();
    }
    DrumKit before;
};

TEST_F(PadSwap, APadDroppedOnAnotherSwapsEverythingButTheNotes) {
    const LogicalRect target = padCellRect(5);
    const LogicalRect from = padCellRect(0);
    mouse.press(from.x + 50, from.y + 50);
    mouse.move(target.x + 50, target.y + 50);
    // While the button is still down, the panel already knows the target and shows the move
    // pointer; the kit itself changes on release.
    EXPECT_TRUE(panel->padDragMoved);
    EXPECT_EQ(panel->padDropTarget, 5);
    EXPECT_EQ(window->cursor, CursorKind::SizeAll);
    mouse.release();
    const DrumPad& a = kit().pads[0];
    const DrumPad& b = kit().pads[5];
    EXPECT_STREQ(a.name, "Five");
    EXPECT_STREQ(b.name, before.pads[0].name);
    EXPECT_FLOAT_EQ(a.values[PadRow::Level], -7.0f);
    EXPECT_TRUE(a.layers[2].isOn());
    // The layers are compared byte for byte, so each value of each layer has to have moved.
    EXPECT_EQ(std::memcmp(b.layers, before.pads[0].layers, sizeof b.layers), 0);
    // The notes stay with their places: pad 0 keeps its own note and plays the other sound with
    // it.
    EXPECT_FLOAT_EQ(a.values[PadRow::Note], before.pads[0].values[PadRow::Note]);
    EXPECT_FLOAT_EQ(b.values[PadRow::Note], before.pads[5].values[PadRow::Note]);
    for (int s = 0; s < kFxStateCount; ++s) {
        // The sends are swapped in all FX states, not just the one in use, since each state holds
        // its own pair per pad.
        EXPECT_FLOAT_EQ(kit().fxStates[s].sends[0].reverb, 0.5f + 0.1f * s);
        EXPECT_FLOAT_EQ(kit().fxStates[s].sends[5].delay, 0.2f + 0.1f * s);
    }
    // The selection follows the dragged sound to its new pad, and the drag's own state is cleared.
    EXPECT_EQ(panel->selectedPad, 5);
    EXPECT_EQ(panel->pressedPad, -1);
    EXPECT_EQ(panel->padDropTarget, -1);
    EXPECT_EQ(window->cursor, CursorKind::Arrow);
    // A swap changes many host parameters at once, so the host is asked once to read them all
    // again instead of getting a gesture for each.
    EXPECT_EQ(host.count("refreshAllParameters"), 1);
    EXPECT_EQ(host.count("markDirty"), 1);
    EXPECT_TRUE(host.noCallUnderLock());
    EXPECT_TRUE(panel->fullRepaint);
    // Switching the FX state afterwards keeps each sound's own sends.
    const int t = (kit().fxStateIndex() + 1) % kFxStateCount;
    // The parameter is normalized: state t is sent as t / 3.
    host.engine.setHostParameter(kFxStateHostParam, static_cast<float>(t) / 3);
    ASSERT_EQ(kit().fxStateIndex(), t);
    // The pad's Reverb and Delay take the new state's sends, so a swap that had missed this state
    // would bring the other sound's values back.
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Reverb], 0.5f + 0.1f * t);
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Delay], 0.6f + 0.1f * t);
    EXPECT_FLOAT_EQ(kit().pads[5].values[PadRow::Reverb], 0.1f + 0.1f * t);
    EXPECT_FLOAT_EQ(kit().pads[5].values[PadRow::Delay], 0.2f + 0.1f * t);
}

TEST_F(PadSwap, ADropOnItselfOrOutsideTheGridChangesNothing) {
    const LogicalRect from = padCellRect(0);
    // The move of 30 px each way is far enough to count as a drag, so it is the target that stops
    // the swap here and not the distance.
    dragPad(0, from.x + 80, from.y + 20);   // moved, but back onto itself
    dragPad(0, 700, 300);                    // outside the grid
    // Compares the whole kit, so a swap done and undone or a changed single value would both be
    // told from no change only by the result; the count of host calls below covers the rest.
    EXPECT_EQ(std::memcmp(&before, &kit(), sizeof before), 0);
    EXPECT_EQ(host.count("refreshAllParameters"), 0);
    EXPECT_EQ(panel->selectedPad, 0);
}

TEST_F(MouseInput, HoverNamesTheElementSetsThePointerAndRepaintsTheHint) {
    openPanel();
    paintDone();
    struct Case { float x, y; int id; int cursor; };
    const LogicalRect pad = padCellRect(3);
    const LogicalRect knob = panel->controls[2].rect;
    // The id is the plain index for a control and an offset from FirstPadCell or FirstButton for
    // the others. The pointer shows what a press can do: a hand over a knob, a move sign over
    // something that can be dragged out.
    const Case cases[] = {
        {PanelGestures::midX(knob), PanelGestures::midY(knob), 2, CursorKind::Hand},
        {pad.x + 5, pad.y + 5, ElementId::FirstPadCell + 3, CursorKind::Arrow},
        {500, 650, ElementId::Waveform, CursorKind::SizeAll},
        {500, 590, ElementId::GrooveStrip, CursorKind::Arrow},   // no groove yet
        {910, 20, ElementId::FirstButton + Button::Undo, CursorKind::Arrow},
        {5, 5, ElementId::None, CursorKind::Arrow},
    };
    for (const Case& c : cases) {
        // Clears the pending repaints, so the checks below see only what this move asked for.
        paintDone();
        mouse.move(c.x, c.y);
        EXPECT_EQ(panel->hoverId, c.id);
        EXPECT_EQ(window->cursor, c.cursor) << c.id;
        if (c.id != ElementId::None) {
            EXPECT_TRUE(panel->needsPaint(panel->buttonRects[Button::HintBox]));
            EXPECT_TRUE(panel->needsPaint(panel->elementRect(c.id)));
        }
    }
    // With a groove chosen the strip has something to drag out, and the pointer changes on the
    // next move.
    panel->setGroove(panel->findFirstGrooveOfKit());
    mouse.move(500, 590);
    EXPECT_EQ(window->cursor, CursorKind::SizeAll);
    paintDone();
    mouse.move(501, 591);   // the same element: nothing to repaint
    EXPECT_FALSE(panel->needsPaint(panel->buttonRects[Button::HintBox]));
    panel->onMouseLeave();
    // Leaving the window counts as moving to no element, so the hint has to be painted once more.
    EXPECT_EQ(panel->hoverId, ElementId::None);
    EXPECT_TRUE(panel->needsPaint(panel->buttonRects[Button::HintBox]));
}

TEST_F(MouseInput, TheWheelStepsKnobsAndFineWheelsAddUpToWholeSteps) {
    openPanel();
    showTab(Tab::Sound);
    const int tone = controlOf(ControlKind::Layer, LayerRow::Tone);
    const LogicalRect r = panel->controls[tone].rect;
    const float x = PanelGestures::midX(r), y = PanelGestures::midY(r);
    panel->setControlValue(tone, 0.5f);
    mouse.wheel(x, y, 1);
    // A notch moves Tone by 0.02. With Shift it is 0.004, so two notches down lead from 0.52 to
    // 0.512.
    EXPECT_NEAR(kit().pads[0].layers[0].values[LayerRow::Tone], 0.52f, 1e-5f);
    mouse.wheel(x, y, -2, true);
    EXPECT_NEAR(kit().pads[0].layers[0].values[LayerRow::Tone], 0.512f, 1e-5f);
    // Model has ten steps: a notch is one model, a quarter notch nothing until four add up.
    const int model = controlOf(ControlKind::Layer, LayerRow::Model);
    const LogicalRect m = panel->controls[model].rect;
    const float mx = PanelGestures::midX(m), my = PanelGestures::midY(m);
    // Bound to the kit's own value, so it shows each wheel step without being read again.
    float& value = kit().pads[0].layers[0].values[LayerRow::Model];
    value = 3;
    mouse.wheel(mx, my, 1);
    EXPECT_FLOAT_EQ(value, 4.0f);
    // Three quarter notches add up to 0.75 and change nothing; the fourth completes the step from
    // 4 to 5.
    for (int i = 0; i < 3; ++i) mouse.wheel(mx, my, 0.25f);
    EXPECT_FLOAT_EQ(value, 4.0f);
    mouse.wheel(mx, my, 0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    // Six halves make three whole steps, from 5 to 8, and leave no remainder.
    for (int i = 0; i < 6; ++i) mouse.wheel(mx, my, 0.5f);
    EXPECT_FLOAT_EQ(value, 8.0f);
    // Turning back starts afresh: half a notch back is no step, a whole one is.
    mouse.wheel(mx, my, 0.5f);
    // The half notch up that was left over is dropped when the direction changes. Had it stayed in
    // the sum, the two half notches down would end at -0.5 and the value would remain at 8.
    mouse.wheel(mx, my, -0.5f);
    EXPECT_FLOAT_EQ(value, 8.0f);
    mouse.wheel(mx, my, -0.5f);
    EXPECT_FLOAT_EQ(value, 7.0f);
    // Five steps up from 7 would be 12; the value stops at the highest model, 10.
    mouse.wheel(mx, my, 5);
    EXPECT_FLOAT_EQ(value, 10.0f);
    // Wheel steps of a host parameter are gestures; fractions that make no step call nothing.
    showTab(Tab::Pad);
    const int output = controlOf(ControlKind::Pad, PadRow::Output);
    const int pan = controlOf(ControlKind::Pad, PadRow::Pan);
    host.clearCalls();
    const LogicalRect o = panel->controls[output].rect;
    // Output is stepped, so 0.3 of a notch makes no step. An empty beginEdit and endEdit pair
    // would be a gesture without a change.
    mouse.wheel(PanelGestures::midX(o), PanelGestures::midY(o), 0.3f);
    EXPECT_TRUE(host.calls.empty());
    const LogicalRect p = panel->controls[pan].rect;
    mouse.wheel(PanelGestures::midX(p), PanelGestures::midY(p), 1);
    EXPECT_EQ(host.count("beginEdit"), 1);
    EXPECT_EQ(host.count("endEdit"), 1);
    EXPECT_NEAR(kit().pads[0].values[PadRow::Pan], 0.04f, 1e-5f);
    // Outside a control, or a wheel delta that is no number: nothing.
    host.clearCalls();
    mouse.wheel(5, 5, 1);
    // A NaN has to be refused before it joins the running sum, because every later sum with it
    // would be NaN too.
    mouse.wheel(PanelGestures::midX(p), PanelGestures::midY(p), NAN);
    EXPECT_TRUE(host.calls.empty());
}

class Buttons : public MouseInput {};

TEST_F(Buttons, PreviousAndNextKitWalkTheFlatKitNumbers) {
    struct Case { int fromRow; int button; int toRow; };
    // The order of walking is rows 0 to 11, then 20 to 22, then 12 to 19, and round again. Row
    // numbers and places in this order therefore differ from row 12 on.
    const Case cases[] = {
        {0, Button::PrevKit, 19},    // first drum kit -> last percussion kit
        {11, Button::NextKit, 20},   // the drum kits after row 11 come before the percussion kits
        {22, Button::NextKit, 12},   // last drum kit -> first percussion kit
        {19, Button::NextKit, 0},    // last percussion kit wraps to the first drum kit
        {12, Button::PrevKit, 22},
    };
    openPanel();
    for (const Case& c : cases) {
        host.engine.applyKit(buildBuiltinKit(c.fromRow));
        mouse.clickButton(c.button);
        EXPECT_EQ(panel->currentBuiltinIndex(), c.toRow) << c.fromRow;
    }
    std::strcpy(kit().name, "Mine");
    kit().category = 2;
    // A name and category that match no built-in kit give the index -1, and from there the button
    // leads to the first kit.
    ASSERT_EQ(panel->currentBuiltinIndex(), -1);
    mouse.clickButton(Button::PrevKit);
    EXPECT_EQ(panel->currentBuiltinIndex(), 0);
    // Five steps in the loop and one from the renamed kit; each applies a whole kit, so the host
    // has to read all parameters again.
    EXPECT_GE(host.count("refreshAllParameters"), 6);
}

TEST_F(Buttons, BanksTabsAndLayersChangeWhatIsShown) {
    openPanel();
    panel->selectedPad = 3;
    panel->selectedLayer = 2;
    mouse.clickButton(Button::BankA + 2);
    EXPECT_EQ(panel->bank, 2);
    // The cell stays and the bank changes: 2 * 16 + 3 is 35. The layer goes back to the first one,
    // as the pad is a different one.
    EXPECT_EQ(panel->selectedPad, 35);
    EXPECT_EQ(panel->selectedLayer, 0);
    const std::pair<int, int> tabs[] = {{Button::TabSound, Tab::Sound}, {Button::TabPad, Tab::Pad},
                                        {Button::TabMaster, Tab::Master}, {Button::TabFlair, Tab::Flair},
                                        {Button::TabQuick, Tab::Quick}};
    // In the order of the clicks above, not in that of the tab numbers.
    const std::size_t counts[] = {22, 20, 16, 0, 15};
    for (std::size_t i = 0; i < 5; ++i) {
        // Cleared before each click, so both repaints must come from this change of tab.
        paintDone();
        mouse.clickButton(tabs[i].first);
        EXPECT_EQ(panel->tab, tabs[i].second);
        EXPECT_EQ(panel->controls.size(), counts[i]);
        EXPECT_TRUE(panel->needsPaint(kTabArea));
        EXPECT_TRUE(panel->needsPaint(panel->buttonRects[Button::HintBox]));
    }
    mouse.clickButton(Button::TabSound);
    mouse.clickButton(Button::Layer1 + 3);
    EXPECT_EQ(panel->selectedLayer, 3);
    // Right-clicking a layer button selects it before its menu.
    mouse.rightClick(PanelGestures::midX(panel->buttonRects[Button::Layer1 + 1]),
                     PanelGestures::midY(panel->buttonRects[Button::Layer1 + 1]));
    // The menu acts on the selected layer, so the selection has to move before it opens.
    EXPECT_EQ(panel->selectedLayer, 1);
}

TEST_F(Buttons, LayerOnOffStartsAnEmptyPadAndMuteAndSoloFlip) {
    openPanel();
    mouse.clickButton(Button::TabSound);
    panel->selectPad(6);
    DrumPad& pad = kit().pads[6];
    ASSERT_TRUE(pad.isEmpty());
    pad.layers[0].values[LayerRow::Tune] = 300;   // an empty pad's leftovers are reset
    host.clearCalls();
    mouse.clickButton(Button::LayerOnOff);
    // Names count from 1, so pad index 6 becomes Pad 7.
    EXPECT_STREQ(pad.name, "Pad 7");
    // The first layer is a full copy of the clipboard. The Tune of 300 written above would make
    // the bytes differ if only the switch had been set.
    EXPECT_EQ(std::memcmp(&pad.layers[0], &panel->layerClipboard, sizeof(DrumLayer)), 0);
    EXPECT_TRUE(pad.layers[0].isOn());
    mouse.clickButton(Button::LayerOnOff);
    EXPECT_FALSE(pad.layers[0].isOn());
    // Switching the only layer off does not make the pad empty again: the name stays, and so the
    // next click keeps the layer's values.
    EXPECT_STREQ(pad.name, "Pad 7");
    mouse.clickButton(Button::LayerOnOff);   // not empty any more: only switched on
    EXPECT_TRUE(pad.layers[0].isOn());
    EXPECT_EQ(host.count("markDirty"), 3);
    EXPECT_TRUE(host.noCallUnderLock());
    mouse.clickButton(Button::TabPad);
    // Exactly 0.5 still counts as off, so the click leads to 1 and not to 0.
    pad.values[PadRow::Mute] = 0.5f;
    mouse.clickButton(Button::Mute);
    EXPECT_FLOAT_EQ(pad.values[PadRow::Mute], 1.0f);
    mouse.clickButton(Button::Mute);
    EXPECT_FLOAT_EQ(pad.values[PadRow::Mute], 0.0f);
    mouse.clickButton(Button::Solo);
    EXPECT_FLOAT_EQ(pad.values[PadRow::Solo], 1.0f);
}

TEST_F(Buttons, PadNameOpensTheRenameBox) {
    openWithKit(0);
    panel->setScalePercent(150);
    mouse.clickButton(Button::PadName);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::RenamePad);
    EXPECT_TRUE(window->textBoxOpen);
    // The box holds wide characters and the kit UTF-8, so the text is converted before comparing.
    EXPECT_EQ(encodeUtf8(window->textBoxText), std::string(kit().pads[0].name));
    // The text box belongs to the window and is placed in device pixels: at 150 percent this is x
    // 1284, y 120 and 240 by 33.
    const DeviceRect expected{static_cast<int>(1.5f * 856), static_cast<int>(1.5f * 80),
                              static_cast<int>(1.5f * 160), static_cast<int>(1.5f * 22)};
    EXPECT_EQ(window->textBoxRect.x, expected.x);
    EXPECT_EQ(window->textBoxRect.y, expected.y);
    EXPECT_EQ(window->textBoxRect.width, expected.width);
    EXPECT_EQ(window->textBoxRect.height, expected.height);
}

TEST_F(Buttons, GrooveButtonsPlayStepAndFollow) {
    openWithKit(12);   // Latin: its own grooves come first
    DrumEngine& e = host.engine;
    ASSERT_EQ(e.groove.count, 0);
    mouse.clickButton(Button::Play);
    // Play with no groove loaded picks one first and starts it with the same click.
    EXPECT_EQ(e.groove.id, panel->findFirstGrooveOfKit());
    EXPECT_EQ(grooveTable()[findGroove(e.groove.id)].genre, 12);
    EXPECT_TRUE(e.playing.load());
    mouse.clickButton(Button::Play);
    EXPECT_FALSE(e.playing.load());
    // Sounding with the host's song while not playing on its own: Play stops following instead.
    e.playPosition.store(3.0f);
    host.clearCalls();
    mouse.clickButton(Button::Play);
    EXPECT_FALSE(e.playing.load());
    EXPECT_FALSE(e.followHost.load());
    // Following the host is part of the saved state, so switching it off marks the project as
    // changed.
    EXPECT_EQ(host.count("markDirty"), 1);
    const auto table = grooveTable();
    const int last = static_cast<int>(table.size()) - 1;
    panel->setGroove(table[last].id);
    // The walk wraps at both ends: from the last entry to the first, back again, and then one
    // ordinary step down.
    mouse.clickButton(Button::NextGroove);
    EXPECT_EQ(e.groove.id, table[0].id);
    mouse.clickButton(Button::PrevGroove);
    EXPECT_EQ(e.groove.id, table[last].id);
    mouse.clickButton(Button::PrevGroove);
    EXPECT_EQ(e.groove.id, table[last - 1].id);
}

TEST_F(Buttons, WithSongAndPianoRollOnlyWhereTheHostHasThem) {
    configureHost(host, HostKind::FlLike);
    openWithKit(0);
    DrumEngine& e = host.engine;
    ASSERT_TRUE(e.followHost.load());
    mouse.clickButton(Button::WithSong);
    EXPECT_FALSE(e.followHost.load());
    mouse.clickButton(Button::WithSong);
    EXPECT_TRUE(e.followHost.load());
    // Without a groove the piano-roll button opens the groove menu and sends nothing.
    mouse.clickButton(Button::ToPianoRoll);
    EXPECT_EQ(host.count("sendGrooveToPianoRoll"), 0);
    panel->setGroove(panel->findFirstGrooveOfKit());
    e.playing.store(true);
    // The host declines the notes. The call is counted, but the panel keeps playing, since nothing
    // has taken over the groove.
    host.pianoRollTakes = false;
    mouse.clickButton(Button::ToPianoRoll);
    EXPECT_TRUE(e.playing.load());
    // Once the host accepts, the panel stops both its own playing and its following, or the groove
    // would sound a second time beside the piano roll.
    host.pianoRollTakes = true;
    mouse.clickButton(Button::ToPianoRoll);
    EXPECT_EQ(host.count("sendGrooveToPianoRoll"), 2);
    EXPECT_FALSE(e.playing.load());
    EXPECT_FALSE(e.followHost.load());
    // The standalone program has neither button: clicks there reach nothing.
    configureHost(host, HostKind::Standalone);
    openWithKit(0);
    // Set to true by hand so that a click that did get through would show as a change to false.
    host.engine.followHost.store(true);
    mouse.clickButton(Button::WithSong);
    EXPECT_TRUE(host.engine.followHost.load());
    EXPECT_FALSE(panel->isButtonActive(Button::ToPianoRoll));
}

TEST_F(Buttons, FlairSwitchAndRollAgainRebuildTheGroove) {
    openWithKit(0);
    mouse.clickButton(Button::TabFlair);
    DrumEngine& e = host.engine;
    // Kept to check the next seed, which has to follow from this one.
    const uint32_t seed = e.flair.seed;
    host.clearCalls();
    mouse.clickButton(Button::FlairOnOff);
    EXPECT_EQ(e.flair.on, 1);
    EXPECT_GT(e.groove.count, 0);   // a groove was chosen first
    mouse.clickButton(Button::RollAgain);
    // One step of a linear congruential sequence. The product wraps at 32 bits, which is well
    // defined for uint32_t, so a given seed leads to the same next one on every machine.
    EXPECT_EQ(e.flair.seed, seed * 1664525u + 1013904223u);
    EXPECT_EQ(e.flair.on, 1);
    mouse.clickButton(Button::FlairOnOff);
    EXPECT_EQ(e.flair.on, 0);
    EXPECT_EQ(host.count("markDirty"), 4);   // the groove choice and three Flair changes
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(Buttons, FxStateButtonsSendOnlyAChange) {
    openWithKit(0);
    const int current = kit().fxStateIndex();
    window->invalidateAllCount = 0;
    host.clearCalls();
    mouse.clickButton(Button::FxDry + current);
    // Pressing the state already in use sends the host nothing, not even an empty gesture, but the
    // panel is still repainted once.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(window->invalidateAllCount, 1);
    // The modulo keeps the neighbour in range when the current state is the last.
    const int other = (current + 1) % kFxStateCount;
    mouse.clickButton(Button::FxDry + other);
    std::vector<std::string> names;
    for (const HostCall& call : host.calls) names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"beginEdit", "setParameter", "endEdit", "markDirty"}));
    EXPECT_EQ(host.calls[1].id, kFxStateHostParam);
    // The host gets the normalized value, so state 1 is sent as 0.333.
    EXPECT_FLOAT_EQ(host.calls[1].value, other / 3.0f);
    EXPECT_EQ(kit().fxStateIndex(), other);
}

TEST_F(Buttons, ButtonsOfOtherTabsAreNotReached) {
    openWithKit(0);
    ASSERT_EQ(panel->tab, Tab::Quick);
    // Layer on/off (SOUND) and Roll again (FLAIR) lie where QUICK has nothing: clicks do nothing.
    const DrumKit before = kit();
    const uint32_t seed = host.engine.flair.seed;
    for (int b : {Button::LayerOnOff, Button::RollAgain}) {
        mouse.click(PanelGestures::midX(fixedButtonRect(b)), PanelGestures::midY(fixedButtonRect(b)));
    }
    // Byte equality of the whole kit shows that neither click reached its command; the Flair
    // values are checked apart, as they live in the engine and not in the kit.
    EXPECT_EQ(std::memcmp(&before, &kit(), sizeof before), 0);
    EXPECT_EQ(host.engine.flair.on, 0);
    EXPECT_EQ(host.engine.flair.seed, seed);
}

class RightClick : public MouseInput {};

TEST_F(RightClick, AHostParameterAsksTheHostFirst) {
    openPanel();
    panel->setScalePercent(125);
    const int level = controlOf(ControlKind::Pad, PadRow::Level);
    const LogicalRect r = panel->controls[level].rect;
    // The host shows a menu of its own for the parameter, so the panel must not open a second one.
    host.ownParameterMenus = true;
    mouse.rightClick(r.x + 10, r.y + 10);
    ASSERT_EQ(host.count("showParameterMenu"), 1);
    EXPECT_EQ(host.calls[0].id, padHostParam(0, 0));
    EXPECT_TRUE(window->menus.empty());
    host.ownParameterMenus = false;
    // Choices count from 1, so this picks the first item, the reset. An answer of 0 means that
    // nothing was chosen.
    window->menuChoices = {1};
    kit().pads[0].values[PadRow::Level] = -30;
    host.clearCalls();
    mouse.rightClick(r.x + 10, r.y + 10);
    ASSERT_EQ(window->menus.size(), 1u);
    const auto& menu = window->menus[0];
    // The menu opens in device pixels, so the logical point is multiplied by 1.25 and cut to a
    // whole number.
    EXPECT_EQ(menu.x, static_cast<int>((r.x + 10) * 1.25f));
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].text, L"Reset to default");
    EXPECT_EQ(menu.items[1].text, L"Type a value");
    EXPECT_FALSE(menu.items[1].disabled);
    EXPECT_FLOAT_EQ(kit().pads[0].values[PadRow::Level], padDefaults[PadRow::Level]);
    std::vector<std::string> names;
    for (const HostCall& call : host.calls) names.push_back(call.name);
    // The host is asked first, and only when it declines does the reset follow as a complete
    // gesture.
    EXPECT_EQ(names, (std::vector<std::string>{"showParameterMenu", "beginEdit", "setParameter", "endEdit"}));
}

TEST_F(RightClick, TheOwnMenuTypesOnlyContinuousValues) {
    openPanel();
    showTab(Tab::Sound);
    const int model = controlOf(ControlKind::Layer, LayerRow::Model);
    const int decay = controlOf(ControlKind::Layer, LayerRow::Decay);
    mouse.rightClick(PanelGestures::midX(panel->controls[model].rect), PanelGestures::midY(panel->controls[model].rect));
    ASSERT_EQ(window->menus.size(), 1u);
    // The item stays in the menu but cannot be chosen, which keeps the numbers of the items the
    // same for stepped and continuous controls.
    EXPECT_TRUE(window->menus[0].items[1].disabled);
    // Layer values have no host parameter, so there is nothing to ask the host about.
    EXPECT_EQ(host.count("showParameterMenu"), 0);
    window->menuChoices = {2};
    mouse.rightClick(PanelGestures::midX(panel->controls[decay].rect), PanelGestures::midY(panel->controls[decay].rect));
    EXPECT_EQ(panel->textEditMode, TextEntryMode::TypedValue);
    EXPECT_EQ(panel->valueEntryControl, decay);
    EXPECT_TRUE(window->textBoxOpen);
}

TEST_F(RightClick, AValueEntryLeftOpenNeverLandsOnAnotherControl) {
    openPanel();
    showTab(Tab::Pad);
    const int cutoff = controlOf(ControlKind::Pad, PadRow::Cutoff);
    const LogicalRect r = panel->controls[cutoff].rect;
    window->menuChoices = {2};
    mouse.rightClick(r.x + 5, r.y + 5);
    ASSERT_EQ(panel->textEditMode, TextEntryMode::TypedValue);
    window->textBoxText = L"500";
    // A right click on another pad selects it and opens its menu: the entry ends first, on pad 1.
    const LogicalRect cell = padCellRect(5);
    mouse.rightClick(cell.x + 5, cell.y + 5);
    EXPECT_EQ(panel->selectedPad, 5);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::None);
    // The typed value lands on pad 0, the pad that was selected when the entry began. The
    // tolerance allows for the way from the text to the stored value.
    EXPECT_NEAR(kit().pads[0].values[PadRow::Cutoff], 500.0f, 0.05f);
    EXPECT_FLOAT_EQ(kit().pads[5].values[PadRow::Cutoff], padDefaults[PadRow::Cutoff]);
    // A late Enter from the window finds nothing open.
    panel->onTextEditDone(true);
    EXPECT_FLOAT_EQ(kit().pads[5].values[PadRow::Cutoff], padDefaults[PadRow::Cutoff]);
    // A rename left open is not given to the pad a right click selects either.
    mouse.clickButton(Button::PadName);
    window->textBoxText = L"Renamed";
    mouse.rightClick(padCellRect(9).x + 5, padCellRect(9).y + 5);
    // The new name goes to pad 5, where the rename began, although the click selects pad 9.
    EXPECT_STREQ(kit().pads[5].name, "Renamed");
    EXPECT_STREQ(kit().pads[9].name, "");
}

TEST_F(MouseInput, APressOnTheWaveformOrGrooveStripArmsADragOutOnlyWithSomethingToDrag) {
    openPanel();
    ASSERT_TRUE(kit().pads[0].isEmpty());
    mouse.press(600, 650);
    // An empty pad has no sound to drag out, so the press neither arms a drag nor captures the
    // mouse.
    EXPECT_FALSE(panel->wavDragArmed);
    EXPECT_FALSE(window->captured);
    mouse.release();
    mouse.press(600, 600);   // groove strip without a groove: the groove menu, no capture
    EXPECT_FALSE(panel->midiDragArmed);
    EXPECT_FALSE(window->captured);
    mouse.release();
    host.engine.applyKit(buildBuiltinKit(0));
    panel->setGroove(panel->findFirstGrooveOfKit());
    mouse.press(600, 650);
    EXPECT_TRUE(panel->wavDragArmed);
    EXPECT_TRUE(window->captured);
    // The distances in these notes are the steps across and down added up: 3 + 2 here and 4 + 3
    // below, so the drag starts somewhere between 5 and 7.
    mouse.move(603, 652);   // 5 px: still armed
    EXPECT_TRUE(panel->wavDragArmed);
    mouse.move(604, 653);   // 7 px: the drag-out starts and the capture goes
    EXPECT_FALSE(panel->wavDragArmed);
    // The capture has to end when the drag-out begins, because from then on the system's drag
    // follows the mouse.
    EXPECT_FALSE(window->captured);
    mouse.release();
    mouse.press(600, 600);
    EXPECT_TRUE(panel->midiDragArmed);
    // A release before the mouse has moved disarms the drag, so a plain click on the strip exports
    // nothing.
    mouse.release();
    EXPECT_FALSE(panel->midiDragArmed);
}

}  // namespace
