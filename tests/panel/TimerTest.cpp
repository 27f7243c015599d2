// The timer's decisions from a scripted engine: only what changed is repainted.
#include "tests/panel/support/PanelFixture.h"

#include <cmath>

namespace {

// Runs the panel's timer by hand against a fake engine and checks which areas a tick marks for
// repainting. A test changes the engine's meters, hit bits, play position or kit, calls tick(),
// then reads the panel's dirtyRects and fullRepaint and what the fake window was told to
// invalidate. paintDone() plays the part of a finished paint, so it belongs between two ticks
// whose rectangles are counted separately. Waveform tests pass milliseconds to tick(), because
// that work waits for a rest after the last change. Most tests start from openSettled(), so that
// what they count comes from their own change.
class Timer : public PanelFixture {
protected:
    // A panel past its first full repaint, with nothing due.
    void openSettled() {
        // The first tick after opening asks for a full repaint, and a full repaint swallows single
        // rectangles. It has to be ticked and painted away before the window's records are
        // cleared, or the first change of a test would not show up as a rectangle.
        openPanel();
        tick();
        paintDone();
        window->invalidated.clear();
        window->invalidateAllCount = 0;
    }
    // Looks for an exact match, not for overlap: the stored rectangle must be r grown by 3 px on
    // all four sides. A rectangle that was merged with another or is merely larger does not count,
    // so a test also notices when too much is repainted.
    bool dirtyCovers(const LogicalRect& r) const {
        for (const LogicalRect& d : panel->dirtyRects) {
            if (d.x == r.x - 3 && d.y == r.y - 3 && d.width == r.width + 6 && d.height == r.height + 6) return true;
        }
        return false;
    }
};

TEST_F(Timer, FirstTickRepaintsFullyAndRendersTheWaveform) {
    openPanel();
    EXPECT_TRUE(panel->fullRepaint);
    EXPECT_TRUE(panel->waveformDue);
    tick();
    EXPECT_EQ(window->invalidateAllCount, 1);
    EXPECT_FALSE(panel->waveformDue);
    // The counter is remembered with the first tick, so the next tick doesn't take the kit for
    // changed and repaint fully again.
    EXPECT_EQ(panel->cachedChangeCounter, host.engine.changeCounter.load());
}

TEST_F(Timer, NothingChangingPaintsNothing) {
    openSettled();
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_TRUE(panel->dirtyRects.empty());
    EXPECT_FALSE(panel->fullRepaint);
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_EQ(window->invalidateAllCount, 0);
}

TEST_F(Timer, AHitFlashesItsCellOnlyAndFadesIn13Ticks) {
    openSettled();
    // Hits arrive as one bit for each pad, 32 pads to a word. The tick has to clear the bit it has
    // read, or the same hit would flash again on the next tick.
    host.engine.padHitBits[0] |= 1u << 5;
    tick();
    ASSERT_EQ(panel->dirtyRects.size(), 1u);
    EXPECT_TRUE(dirtyCovers(padCellRect(5)));
    EXPECT_EQ(host.engine.padHitBits[0].load(), 0u);
    EXPECT_FLOAT_EQ(panel->padFlash[5], 0.78f);
    int ticksLit = 1;
    // The tick that brings the flash to zero still repaints the cell, otherwise its last faint
    // light would stay on screen. That tick is counted too: the hit's own tick and twelve more
    // make 13. The limit of 100 ends the loop if the flash never fades.
    while (panel->padFlash[5] > 0.0f && ticksLit < 100) {
        paintDone();
        tick();
        EXPECT_EQ(panel->dirtyRects.size(), 1u);
        ++ticksLit;
    }
    EXPECT_EQ(ticksLit, 13);
    paintDone();
    tick();
    EXPECT_TRUE(panel->dirtyRects.empty());
}

TEST_F(Timer, AHiddenPadLightsItsBankButton) {
    openSettled();
    // Pad 40 is bit 8 of the second word. With 16 pads to a bank it lies in bank 40 / 16 = 2,
    // counted from 0, so the third bank button lights up while bank A's cells are on show.
    host.engine.padHitBits[1] |= 1u << (40 - 32);
    tick();
    ASSERT_EQ(panel->dirtyRects.size(), 1u);
    EXPECT_TRUE(dirtyCovers(fixedButtonRect(Button::BankA + 2)));
}

TEST_F(Timer, MeterRepaintsOnlyPastItsStep) {
    openSettled();
    struct Case { float peak, gain; bool repaint; };
    // The order matters, as a case is judged against what the ones before it left behind. Going
    // from 0.006 to 0.008 is too small a step for the peak, but at the same peak a gain falling
    // from 1 to 0.999 repaints, and repeating those values does not.
    const Case cases[] = {
        {0.002f, 1.0f, false}, {0.006f, 1.0f, true}, {0.008f, 1.0f, false},
        {0.008f, 0.999f, true}, {0.008f, 0.999f, false}, {0.5f, 0.5f, true},
    };
    for (const Case& c : cases) {
        host.engine.masterPeaks[0] = c.peak * 0.5f;
        host.engine.masterPeaks[1] = c.peak;
        host.engine.limiterMeter = c.gain;
        tick();
        EXPECT_EQ(!panel->dirtyRects.empty(), c.repaint) << c.peak << " " << c.gain;
        if (c.repaint) {
            EXPECT_EQ(panel->dirtyRects.size(), 1u);
            EXPECT_TRUE(dirtyCovers(fixedButtonRect(Button::Meter)));
        }
        paintDone();
    }
}

TEST_F(Timer, AMovedChangeCounterRepaintsFully) {
    openSettled();
    panel->waveformDue = false;
    host.engine.changeCounter.fetch_add(1);
    host.engine.padHitBits[0] |= 1;   // a flash in the same tick adds nothing to a full repaint
    tick();
    EXPECT_TRUE(panel->fullRepaint);
    EXPECT_TRUE(panel->dirtyRects.empty());
    EXPECT_EQ(window->invalidateAllCount, 1);
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_FALSE(panel->waveformDue);   // due at once, rendered in the same tick
}

TEST_F(Timer, HostAutomationRepaintsTheKnobAndRendersTheWaveformAgain) {
    openSettled();
    tick();
    paintDone();
    const int volume = controlOf(ControlKind::Pad, PadRow::Level);
    // Written straight into the kit, past the panel, as a host's automation would be. The tick
    // finds it by comparing values, not through the change counter.
    host.engine.kit.pads[0].values[PadRow::Level] = -3.0f;
    tick();
    EXPECT_TRUE(dirtyCovers(panel->controls[volume].cell));
    EXPECT_EQ(panel->dirtyRects.size(), 1u);
    EXPECT_TRUE(panel->waveformDue);
    tick(100);
    EXPECT_TRUE(panel->waveformDue);   // waits until the value has rested for 140 ms
    tick(41);
    EXPECT_FALSE(panel->waveformDue);
    // Master values do not touch the waveform.
    paintDone();
    // Setting the tab doesn't rebuild the controls, so the layout is built by hand. The tick and
    // paint after it use up whatever the switch made due, which leaves the Glue knob as the one
    // rectangle counted below.
    panel->tab = Tab::Master;
    panel->buildLayout();
    tick();
    paintDone();
    host.engine.kit.master[MasterRow::Glue] = 0.9f;
    tick();
    EXPECT_FALSE(panel->waveformDue);
    EXPECT_EQ(panel->dirtyRects.size(), 1u);
}

TEST_F(Timer, TheDraggedKnobIsLeftToItsOwnEdits) {
    openSettled();
    tick();
    paintDone();
    panel->dragControl = 0;
    host.engine.kit.pads[0].values[PadRow::Tune] = 5;
    tick();
    EXPECT_TRUE(panel->dirtyRects.empty());
    // The cache takes the new value although nothing is repainted, so a comparison on a later tick
    // finds no leftover difference.
    EXPECT_FLOAT_EQ(panel->valueCache[0], 5);
}

TEST_F(Timer, WaveformWaitsUntilEditsRest) {
    openSettled();
    panel->setControlValue(controlOf(ControlKind::Pad, PadRow::Punch), 0.5f);
    tick(100);
    EXPECT_TRUE(panel->waveformDue);
    tick(41);   // 141 ms after the edit
    EXPECT_FALSE(panel->waveformDue);
}

TEST_F(Timer, FxStateAndPlayPositionRepaintTheirAreas) {
    openSettled();
    // The state must differ from 0 beforehand, or setting it to 0 below would be no change and
    // mark nothing.
    ASSERT_EQ(host.engine.kit.fxStateIndex(), 2);   // a new kit starts on "Mix"
    host.engine.kit.fxState = 0;
    tick();
    EXPECT_EQ(panel->dirtyRects.size(), 5u);
    EXPECT_TRUE(dirtyCovers(kFxStateNote));
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(dirtyCovers(fixedButtonRect(Button::FxDry + b)));
    paintDone();

    host.engine.playPosition = 0.2f;   // half step 0: started
    tick();
    EXPECT_EQ(panel->dirtyRects.size(), 2u);
    EXPECT_TRUE(dirtyCovers(fixedButtonRect(Button::Play)));
    EXPECT_TRUE(dirtyCovers(panel->grooveStripRect));
    paintDone();
    host.engine.playPosition = 0.4f;   // same half step
    tick();
    EXPECT_TRUE(panel->dirtyRects.empty());
    // 3.6 lies in half step 7 (3.6 * 2, rounded down). Playing goes on, so one rectangle is
    // enough, where starting and stopping also repaint the Play button.
    host.engine.playPosition = 3.6f;
    tick();
    EXPECT_EQ(panel->dirtyRects.size(), 1u);
    paintDone();
    host.engine.playPosition = -1.0f;   // stopped
    tick();
    EXPECT_EQ(panel->dirtyRects.size(), 2u);
}

TEST_F(Timer, TenThousandTicksWithoutPaintsStayBounded) {
    openSettled();
    host.engine.playPosition = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        // Keeps many areas changing at once: all cells of bank A, the button of bank D (bits 16 to
        // 31 of the second word are pads 48 to 63), the meter and the groove strip. As paintDone()
        // is never called, the list can't empty itself that way and has to end up as a full
        // repaint.
        host.engine.padHitBits[0] |= 0xFFFFu;
        host.engine.padHitBits[1] |= 0xFFFF0000u;
        host.engine.masterPeaks[0] = (i % 2) ? 0.9f : 0.1f;
        host.engine.playPosition = static_cast<float>(i % 64);
        tick();
        ASSERT_LE(panel->dirtyRects.size(), kMaxDirtyRects);
    }
    EXPECT_TRUE(panel->fullRepaint);
    EXPECT_TRUE(panel->dirtyRects.empty());
    // A window that never paints is handed each rectangle once, not again on every flush.
    EXPECT_LE(window->invalidated.size(), kMaxDirtyRects);
}

TEST_F(Timer, FullRepaintIgnoresLaterRectangles) {
    openSettled();
    panel->requestFullRepaint();
    panel->addDirtyRect({10, 10, 10, 10});
    panel->flushDirtyRects();
    EXPECT_TRUE(panel->dirtyRects.empty());
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_TRUE(panel->needsPaint({500, 500, 1, 1}));
    paintDone();
    panel->addDirtyRect({10, 10, 10, 10});
    EXPECT_TRUE(panel->needsPaint({22, 22, 5, 5}));    // the rectangle grew by 3
    // An element's outline reaches half a pixel beyond it: touching the edge inks inside.
    EXPECT_TRUE(panel->needsPaint({23, 10, 5, 5}));
    // The rectangle ends at 10 + 10 + 3 = 23. An element at 23.5 has its outline start at 23, and
    // merely meeting that edge is not an overlap.
    EXPECT_FALSE(panel->needsPaint({23.5f, 10, 5, 5}));
}

TEST_F(Timer, AKitAskedForByAnotherThreadIsAppliedOnTheTimer) {
    openSettled();
    // Opening the panel may already have called the host. Clearing the record lets the counts
    // below stand for the kit change alone.
    host.clearCalls();
    host.engine.requestBuiltinKit(4);
    tick();
    EXPECT_EQ(host.engine.kit.builtinIndex(), 4);
    EXPECT_EQ(host.count("refreshAllParameters"), 1);
    EXPECT_EQ(host.count("markDirty"), 1);
    EXPECT_TRUE(panel->fullRepaint);
    // The host must not be called while the lock is held, since it may call back into code that
    // wants the same lock.
    EXPECT_TRUE(host.noCallUnderLock());
}

}  // namespace
