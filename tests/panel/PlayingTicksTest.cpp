// What a playing groove makes the panel repaint, tick by tick, with the engine rendering it.
#include "grooves/GrooveTable.h"
#include "panel/PaintGeometry.h"
#include "tests/panel/support/PanelFixture.h"

#include <vector>

namespace {

float areaOf(const std::vector<LogicalRect>& rects) {
    float sum = 0.0f;
    for (const LogicalRect& r : rects) sum += r.width * r.height;
    return sum;
}

// "House Main" in "Big" with the engine rendering 50 ms a tick, as the null device of the
// benchmark takes it: flashing cells, hidden pads' bank buttons, the meter and the groove strip.
// Merging never paints what lies between them, and no tick becomes a full repaint.
class PlayingTicks : public PanelFixture {};

TEST_F(PlayingTicks, ScatteredChangesArePaintedApart) {
    host.engine.prepare(48000);
    DrumPanelImpl& p = openPanel();
    {
        std::lock_guard<std::mutex> hold(host.engine.lock);
        host.engine.kit.selectFxState(3, true);
        host.engine.loadGroove(grooveTable()[firstGrooveOfGenre(0)].id);
    }
    host.engine.playing.store(true);
    tick();
    paintDone();
    constexpr int kFramesPerTick = 2400;
    std::vector<float> left(kFramesPerTick), right(kFramesPerTick);
    float* outputs[2] = {left.data(), right.data()};
    int ticksWithSeveral = 0;
    for (int t = 0; t < 200; ++t) {
        host.engine.processBlock(outputs, 1, kFramesPerTick);
        tick();
        ASSERT_FALSE(p.fullRepaint) << "tick " << t;
        const float added = areaOf(p.dirtyRects);
        if (p.dirtyRects.size() >= 7) ++ticksWithSeveral;
        p.coalesceDirtyRects();
        ASSERT_FALSE(p.fullRepaint) << "tick " << t;
        EXPECT_LE(areaOf(p.dirtyRects), added + 1.0f) << "tick " << t;
        paintDone();
    }
    EXPECT_GT(ticksWithSeveral, 20);   // the case that merging into one box made a full repaint
}

}  // namespace
