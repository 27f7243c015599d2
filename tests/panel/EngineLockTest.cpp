// Edits of several kit values at once wait for the engine lock: while another thread holds it,
// none of their values lands, and all of them do once it is free.
#include "engine/BuiltinKits.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

class EngineLock : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    // Runs the edit on another thread while this one holds the lock; whether it had landed
    // before the lock was given back, and whether it has landed after.
    std::pair<bool, bool> runWhileLocked(const std::function<void()>& edit,
                                         const std::function<bool()>& landed) {
        std::unique_lock<std::mutex> hold(host.engine.lock);
        std::thread worker(edit);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool early = landed();
        hold.unlock();
        worker.join();
        return {early, landed()};
    }
    DrumKit& kit() { return host.engine.kit; }
};

TEST_F(EngineLock, SeveralValuesAtOnceAreWrittenUnderTheLock) {
    host.engine.applyKit(buildBuiltinKit(0));
    openPanel();
    mouse.clickButton(Button::TabSound);
    int empty = 0;
    while (empty < kPadCount && !kit().pads[empty].isEmpty()) ++empty;
    ASSERT_LT(empty, kPadCount);
    panel->selectPad(empty);
    const auto layerOn = runWhileLocked([&] { panel->clickButton(Button::LayerOnOff); },
                                        [&] { return kit().pads[empty].name[0] != '\0'; });
    EXPECT_FALSE(layerOn.first);
    EXPECT_TRUE(layerOn.second);

    panel->selectPad(7);
    ASSERT_NE(empty, 7);
    panel->beginTextEntry(TextEntryMode::RenamePad, L"", fixedButtonRect(Button::PadName));
    window->textBoxText = L"Locked";
    const auto rename = runWhileLocked([&] { panel->onTextEditDone(true); },
                                       [&] { return std::strcmp(kit().pads[7].name, "Locked") == 0; });
    EXPECT_FALSE(rename.first);
    EXPECT_TRUE(rename.second);

    const std::string first = kit().pads[0].name;
    const auto swap = runWhileLocked(
        [&] {
            mouse.press(padCellRect(0).x + 50, padCellRect(0).y + 50);
            mouse.move(padCellRect(1).x + 50, padCellRect(1).y + 50);
            mouse.release();
        },
        [&] { return first != kit().pads[0].name; });
    EXPECT_FALSE(swap.first);
    EXPECT_TRUE(swap.second);

    mouse.clickButton(Button::TabFlair);
    const auto flair = runWhileLocked([&] { panel->clickButton(Button::FlairOnOff); },
                                      [&] { return host.engine.flair.on == 1; });
    EXPECT_FALSE(flair.first);
    EXPECT_TRUE(flair.second);
}

}  // namespace
