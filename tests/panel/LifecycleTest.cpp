// A panel's life: its window, its initial state, closing, and a close that arrives while one of
// the panel's modal calls runs.
#include "engine/BuiltinKits.h"
#include "panel/UiScale.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <functional>
#include <new>

namespace {

// Drives a panel against the fixture's fake window and host through opening, closing, modal calls
// and events that throw. A close outside a modal call frees the window at once; one that arrives
// inside runModal is only noted, and the window goes when the outermost runModal ends, by return
// or by exception. The tests follow this through a copy of the window's shared alive flag, which
// can still be read after the window is gone. Where the panel closes itself, the fixture's pointer
// is cleared first and a local one used, which must not be touched after the outermost call.
class Lifecycle : public PanelFixture {};

TEST_F(Lifecycle, OpensItsWindowAtTheScaleAndStartsOnQuick) {
    fakePlatform().settings["Scale"] = 125;
    setUiScalePercent(125);
    openPanel();
    ASSERT_NE(window, nullptr);
    // At 125 percent, 1300 by 885 corresponds to 1040 by 708 at 100 percent.
    EXPECT_EQ(window->width, 1300);
    EXPECT_EQ(window->height, 885);
    EXPECT_EQ(panel->getNativeHandle(), window);
    EXPECT_EQ(panel->tab, Tab::Quick);
    EXPECT_EQ(panel->selectedPad, 0);
    EXPECT_TRUE(panel->fullRepaint);
    EXPECT_TRUE(panel->undoStack.empty());
    EXPECT_EQ(panel->engine, &host.engine);
    EXPECT_FLOAT_EQ(panel->layerClipboard.values[LayerRow::On], 1.0f);
    // The scale is set through a free function, not on the panel, so it would outlast this test if
    // it were not put back.
    setUiScalePercent(100);
}

TEST_F(Lifecycle, ClosingDiscardsAnOpenTextEntryAndFreesTheWindow) {
    openPanel();
    panel->textEditMode = TextEntryMode::RenamePad;
    window->beginTextEdit(L"Typed", 0, 0, 10, 10);
    const std::shared_ptr<bool> alive = window->alive;
    const DrumPad before = host.engine.kit.pads[0];
    // Calls recorded while opening are dropped, so a markDirty counted below can only come from
    // the close.
    host.clearCalls();
    closePanel();
    EXPECT_FALSE(*alive);
    EXPECT_STREQ(host.engine.kit.pads[0].name, before.name);
    EXPECT_EQ(host.count("markDirty"), 0);
}

TEST_F(Lifecycle, ACloseDuringAModalCallWaitsForTheCallToReturn) {
    openPanel();
    const std::shared_ptr<bool> alive = window->alive;
    bool windowAliveInsideCall = false;
    DrumPanelImpl* p = panel;
    panel = nullptr;   // the host lets go of it when it calls close
    window->duringModal = [&] {
        p->close();
        // Messages keep flowing inside the modal call: they must find the panel quiet.
        p->onTimer();
        p->onMouseMove(10, 10, false);
        windowAliveInsideCall = *alive;
    };
    // Starting at -1 tells a menu that returned 0 from one that never ran.
    int choice = -1;
    const bool stillOpen = p->runModal([&] { choice = lastFakeWindow()->showPopupMenu({}, 0, 0); });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(windowAliveInsideCall);
    EXPECT_FALSE(*alive);   // freed once the call returned
}

TEST_F(Lifecycle, NestedModalCallsCloseOnlyWhenTheOutermostReturns) {
    openPanel();
    const std::shared_ptr<bool> alive = window->alive;
    DrumPanelImpl* p = panel;
    panel = nullptr;
    // Both results start opposite to what is expected, so the checks cannot pass unless the outer
    // call's body ran.
    bool innerResult = true;
    bool aliveAfterInner = false;
    const bool outer = p->runModal([&] {
        // The inner call already reports the close by returning false, but the outer one is still
        // on the stack and using the panel, so the window has to stay.
        innerResult = p->runModal([&] { p->close(); });
        aliveAfterInner = *alive;
    });
    EXPECT_FALSE(innerResult);
    EXPECT_TRUE(aliveAfterInner);
    EXPECT_FALSE(outer);
    EXPECT_FALSE(*alive);
}

TEST_F(Lifecycle, AModalCallWithoutACloseLeavesThePanelOpen) {
    openPanel();
    window->menuChoices.push_back(7);
    int choice = 0;
    EXPECT_TRUE(panel->runModal([&] { choice = window->showPopupMenu({}, 3, 4); }));
    EXPECT_EQ(choice, 7);
    EXPECT_FALSE(panel->isClosing());
}

TEST_F(Lifecycle, EachPanelStartsFreshWhenReopened) {
    openPanel();
    // Each value is moved off its starting one, so anything carried into the reopened panel would
    // show.
    panel->tab = Tab::Sound;
    panel->bank = 2;
    panel->selectedPad = 40;
    panel->undoStack.push_back(buildBuiltinKit(0));
    openPanel();
    EXPECT_EQ(panel->tab, Tab::Quick);
    EXPECT_EQ(panel->bank, 0);
    EXPECT_EQ(panel->selectedPad, 0);
    EXPECT_TRUE(panel->undoStack.empty());
}

// No exception unwinds out of an event into the window's message loop: the event's work stops
// where it threw and the next paint covers the whole panel.
TEST_F(Lifecycle, AnEventWhoseWorkThrowsEndsThereAndTheNextPaintIsFull) {
    struct Case {
        const char* hostCall;
        std::function<void(DrumPanelImpl&)> event;
    };
    PanelGestures mouse{panel};
    const Case cases[] = {
        {"beginEdit",
         [&](DrumPanelImpl& p) {
             p.tab = Tab::Pad;
             p.buildLayout();
             mouse.pressControl(controlOf(ControlKind::Pad, PadRow::Level));
         }},
        {"setParameter",
         [&](DrumPanelImpl& p) {
             p.tab = Tab::Pad;
             p.buildLayout();
             // Looked up after buildLayout, which lays out the controls for the tab just chosen.
             const LogicalRect& r = p.controls[controlOf(ControlKind::Pad, PadRow::Level)].rect;
             mouse.wheel(PanelGestures::midX(r), PanelGestures::midY(r), 1.0f);
         }},
        {"refreshAllParameters",
         [&](DrumPanelImpl& p) {
             host.engine.requestBuiltinKit(4);   // applied by the timer, then the host refreshes
             p.onTimer();
         }},
        {"markDirty",
         [&](DrumPanelImpl& p) {
             p.textEditMode = TextEntryMode::RenamePad;
             window->beginTextEdit(L"Snap", 0, 0, 10, 10);
             p.onTextEditDone(true);
         }},
    };
    for (const Case& c : cases) {
        openPanel();
        // A new panel starts with fullRepaint set; unless a paint is finished first, the check
        // below would hold without the throw.
        paintDone();
        const int invalidations = window->invalidateAllCount;
        // Armed only once the panel is open, so that the event, not the opening, meets the throw.
        // The count of exactly 1 then also shows that the call was not tried again.
        host.throwOn = c.hostCall;
        host.clearCalls();
        EXPECT_NO_THROW(c.event(*panel)) << c.hostCall;
        EXPECT_EQ(host.count(c.hostCall), 1) << c.hostCall << " was reached";
        EXPECT_TRUE(panel->fullRepaint) << c.hostCall;
        EXPECT_GT(window->invalidateAllCount, invalidations) << c.hostCall;
        // With the throw disarmed, a timer tick shows that the panel still runs after the failed
        // event.
        host.throwOn.clear();
        EXPECT_NO_THROW(panel->onTimer());
    }
}

// The host closes the panel inside a modal call that then fails: the close is still finished.
TEST_F(Lifecycle, ACloseInsideAModalCallThatThrowsIsFinished) {
    openPanel();
    const std::shared_ptr<bool> alive = window->alive;
    DrumPanelImpl* p = panel;
    panel = nullptr;
    window->duringModal = [&] {
        p->close();
        throw std::bad_alloc();
    };
    const LogicalRect& pad = p->padRect(0);
    // The rectangle is in logical units and the event takes scaled ones, hence the factor. The
    // exception must be caught inside onRightClick, and the pending close carried out on that path
    // too.
    EXPECT_NO_THROW(p->onRightClick(PanelGestures::midX(pad) * p->scale(), PanelGestures::midY(pad) * p->scale()));
    EXPECT_FALSE(*alive) << "the panel went once the modal call had ended";
}

}  // namespace
