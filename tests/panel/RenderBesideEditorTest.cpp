// A host's render thread beside the open editor: the editor's timer, its undo check and knob
// drags take the engine lock for short copies and edits, and the render waits those out instead
// of playing a silent block.
#include "engine/BuiltinKits.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kBlock = 128;
constexpr int kTickMs = 33;
constexpr int kFramesPerTick = kRate * kTickMs / 1000;
constexpr int kMinutes = 3;
constexpr int kTicks = kMinutes * 60 * 1000 / kTickMs;
// A 128-frame block at 48 kHz waits up to an eighth of its 2.67 ms for the lock.
constexpr auto kBlockWait = std::chrono::microseconds(333);
// How far either side may run ahead of the other in simulated time.
constexpr long kSlackFrames = kRate / 10;

struct Span {
    Clock::time_point from, to;
    bool overlaps(const Span& other) const { return from <= other.to && other.from <= to; }
};

class RenderBesideEditor : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    // The QUICK tab's knobs: the pad's own values (host parameters or plain kit values) and the
    // values of every layer at once, which the panel writes under the engine lock.
    std::vector<int> quickKnobs() const {
        std::vector<int> knobs;
        for (std::size_t c = 0; c < panel->controls.size(); ++c) {
            const ControlKind kind = panel->controls[c].kind;
            if (kind == ControlKind::Pad || kind == ControlKind::AllLayers) knobs.push_back(static_cast<int>(c));
        }
        return knobs;
    }
};

TEST_F(RenderBesideEditor, ShortHoldsOfTheEditorCostNoBlock) {
    host.engine.prepare(kRate);
    host.engine.applyKit(buildBuiltinKit(0));
    host.engine.kit.pads[0].values[PadRow::Decay] = 4.0f;   // the kick rings on between its hits
    openPanel();
    panel->selectPad(5);   // the knobs edit another pad than the one that sounds
    const std::vector<int> knobs = quickKnobs();
    ASSERT_GE(knobs.size(), 10u);

    std::atomic<long> editorFrames{0}, renderedFrames{0};
    std::atomic<bool> stop{false};
    std::vector<Span> silentBlocks;
    long blocks = 0;
    std::thread render([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop) {
            if (renderedFrames > editorFrames + kSlackFrames) {
                std::this_thread::yield();
                continue;
            }
            if (blocks % 94 == 0) host.engine.queueHit(0, 1.0f, false);   // twice a second
            const Clock::time_point from = Clock::now();
            host.engine.processBlock(outputs, 1, kBlock);
            const Clock::time_point to = Clock::now();
            bool silent = true;
            for (int i = 0; i < kBlock; ++i) silent = silent && left[i] == 0.0f && right[i] == 0.0f;
            if (silent && blocks > 0) silentBlocks.push_back({from, to});
            ++blocks;
            renderedFrames += kBlock;
        }
    });

    // The editor: a drag of 20 steps on one knob after the other, each followed by ten ticks at
    // rest, in which the undo check records the step and the waveform is drawn anew.
    std::vector<Span> longCalls;   // editor calls that took longer than a block waits
    auto call = [&](auto&& what) {
        const Clock::time_point from = Clock::now();
        what();
        const Clock::time_point to = Clock::now();
        if (to - from >= kBlockWait) longCalls.push_back({from, to});
    };
    int knob = 0, step = 0;
    for (int t = 0; t < kTicks; ++t) {
        while (renderedFrames < editorFrames - kSlackFrames) std::this_thread::yield();
        const LogicalRect& r = panel->controls[knobs[knob]].rect;
        const float x = PanelGestures::midX(r), y = PanelGestures::midY(r);
        if (step == 0) call([&] { mouse.press(x, y); });
        if (step < 20) call([&] { mouse.move(x, y - static_cast<float>(step % 10) * 4.0f); });
        if (step == 20) call([&] { mouse.release(); });
        call([&] { tick(kTickMs); });
        if (++step == 31) {
            step = 0;
            knob = (knob + 1) % static_cast<int>(knobs.size());
            host.clearCalls();
        }
        editorFrames += kFramesPerTick;
    }
    stop = true;
    render.join();

    // A silent block beside an editor call longer than the wait may have met a hold that long (the
    // editor's thread preempted inside it); beside short calls only there is no reason for one.
    int dropouts = 0;
    for (const Span& block : silentBlocks) {
        bool besideLongCall = false;
        for (const Span& c : longCalls) besideLongCall = besideLongCall || c.overlaps(block);
        if (!besideLongCall) ++dropouts;
    }
    EXPECT_GT(blocks, static_cast<long>(kTicks) * kFramesPerTick / kBlock * 9 / 10);
    EXPECT_EQ(dropouts, 0) << silentBlocks.size() << " silent blocks of " << blocks << " in " << kMinutes
                           << " simulated minutes, " << longCalls.size() << " editor calls longer than the wait";
}

}  // namespace
