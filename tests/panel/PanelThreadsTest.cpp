// The panel edits kit values, polls them, copies and replaces whole records while the audio thread
// renders and a host stores parameters from its own thread: under ThreadSanitizer no access of
// one races with another.
#include "engine/BuiltinKits.h"
#include "engine/HostParams.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

class PanelThreads : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    // Every control of the tab moved once, through the panel's own writer.
    void editEveryControl(int round) {
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            const float n = static_cast<float>((round + static_cast<int>(i)) % 10) / 9.0f;
            panel->setControlNormalized(static_cast<int>(i), n);
            panel->hoverId = static_cast<int>(i);
            hints += panel->getHoverText().size();
        }
    }
    std::size_t hints = 0;
};

TEST_F(PanelThreads, PanelEditsRaceWithNoRenderOrHostAccess) {
    host.engine.applyKit(buildBuiltinKit(0));
    openPanel();
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; !stop; ++block) {
            host.engine.queueHit(block % 16, 0.9f, false);
            host.engine.processBlock(outputs, 1, 128);
            for (float v : left) finite = finite && std::isfinite(v);
            // A host's automation arrives in its render call.
            host.engine.setHostParameter(block % kHostParamCount, static_cast<float>(block % 7) / 6.0f);
            blocks.fetch_add(1);
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop; ++i) {
            host.engine.setHostParameter((i * 7) % kHostParamCount, static_cast<float>(i % 5) / 4.0f);
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 3; ++round) {
        for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master}) {
            panel->tab = t;
            panel->buildLayout();
            panel->selectPad(round % 16);
            editEveryControl(round);
            tick();
        }
        // Switches, whole pads and layers, notes, a swap, FX states, undo and redo, a new kit.
        panel->tab = Tab::Sound;
        panel->buildLayout();
        panel->clickButton(Button::LayerOnOff);
        panel->clickButton(Button::LayerOnOff);
        panel->tab = Tab::Pad;
        panel->buildLayout();
        panel->clickButton(Button::Mute);
        panel->clickButton(Button::Solo);
        panel->setPadNotes(round % 2 == 0 ? 36 : 60);
        panel->applySound(buildBuiltinKit(round).pads[round]);
        mouse.press(padCellRect(0).x + 50, padCellRect(0).y + 50);
        mouse.move(padCellRect(5).x + 50, padCellRect(5).y + 50);
        mouse.release();
        panel->tab = Tab::Quick;
        panel->buildLayout();
        panel->clickButton(Button::FxDry + round % kFxStateCount);
        for (int i = 0; i < 12; ++i) tick();   // timer polls, undo steps, waveform renders
        panel->clickButton(Button::Undo);
        panel->clickButton(Button::Redo);
        panel->loadKitRecord(buildBuiltinKit((round * 5) % kBuiltinKitCount));
        tick();
    }
    stop = true;
    audio.join();
    automation.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(hints, 0u);
    EXPECT_GT(panel->waveformRenders, 1);
}

}  // namespace
