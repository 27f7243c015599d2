// A panel on a recording host and a fake window, with the platform fakes reset: the base of the
// panel tests. Coordinates given to the helpers are logical and converted at the panel's scale.
#pragma once

#include "panel/DrumPanelImpl.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetFakePlatform();
        installFakePanelWindows();
    }
    void TearDown() override {
        closePanel();
        restorePanelWindows();
    }

    // A new panel on the host as configured so far.
    DrumPanelImpl& openPanel() {
        closePanel();
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        window = lastFakeWindow();
        return *panel;
    }
    void closePanel() {
        if (panel) panel->close();
        panel = nullptr;
        window = nullptr;
    }
    // One timer tick; ms advances the fake clock first.
    void tick(uint32_t ms = 33) {
        fakePlatform().tickMs += ms;
        panel->onTimer();
    }
    // What a paint would leave: nothing due.
    void paintDone() { panel->consumeDirtyList(); }
    int controlOf(ControlKind kind, int row) const {
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            if (panel->controls[i].kind == kind && panel->controls[i].row == row) return static_cast<int>(i);
        }
        return -1;
    }

    FakeDrumHost host;
    DrumPanelImpl* panel = nullptr;
    FakePanelWindow* window = nullptr;
};
