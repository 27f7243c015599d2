// Coalescing the dirty list before a paint.
#include "panel/PaintGeometry.h"
#include "tests/panel/support/PanelFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of dirty lists through coalesceRects, which edits the list in place and answers
// whether a full paint is due instead. A merge is expected only where the union is itself a
// rectangle, so that nothing undamaged gets painted. The tests below check the bounding box, and
// then that the panel acts on the answer.
TEST(CoalesceRects, MergesOnlyWhatMakesARectangleAndGivesUpOnMostOfThePanel) {
    struct Case {
        const char* what;
        std::vector<LogicalRect> rects;
        std::vector<LogicalRect> left;
        bool full;
    };
    const LogicalRect flash{249, 305, 114, 114};
    const LogicalRect far{489, 581, 534, 42};
    // In the overlapping pair the union has 100 * 100 * 2 - 50 * 100 = 15000 px, just what a 150 x
    // 100 box holds. The crossing pair covers 3600 of its box's 10000. In the chain the first two
    // make no rectangle; the first and third make 20 x 10, and only then does the second fit. The
    // halves cover 624000 of 736320 px.
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"two small ones far apart stay apart", {{10, 10, 20, 20}, {900, 600, 20, 20}},
         {{10, 10, 20, 20}, {900, 600, 20, 20}}, false},
        {"the same one seven times is one", std::vector<LogicalRect>(7, flash), {flash}, false},
        {"seven of one and one far away are two", {flash, flash, flash, flash, flash, flash, flash, far},
         {flash, far}, false},
        {"two that make a rectangle together become it", {{10, 10, 100, 100}, {60, 10, 100, 100}},
         {{10, 10, 150, 100}}, false},
        {"one inside another is dropped", {{0, 0, 200, 200}, {50, 50, 20, 20}}, {{0, 0, 200, 200}}, false},
        {"a chain of them becomes one", {{0, 0, 10, 10}, {0, 10, 20, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 20}}, false},
        // Their box would take in the corner of the panel neither covers.
        {"crossing ones stay apart", {{0, 0, 100, 20}, {0, 0, 20, 100}}, {{0, 0, 100, 20}, {0, 0, 20, 100}}, false},
        // Two flashing pad cells side by side and a bank button under one of them: each box
        // would cut into an element that neither touches.
        {"neighbouring cells and a bank button stay apart",
         {{17, 421, 114, 114}, {133, 421, 114, 114}, {63, 537, 46, 38}},
         {{17, 421, 114, 114}, {133, 421, 114, 114}, {63, 537, 46, 38}}, false},
        {"two halves covering 85 % of the panel", {{0, 0, 1040, 300}, {0, 300, 1040, 300}}, {}, true},
        {"four apart covering 95 %", {{0, 0, 600, 400}, {620, 0, 420, 400}, {0, 420, 600, 288}, {620, 420, 420, 288}},
         {}, true},
        {"one covering all of it", {{0, 0, 1040, 708}}, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<LogicalRect> rects = c.rects;
        const bool full = coalesceRects(rects);
        EXPECT_EQ(full, c.full) << c.what;
        // After a full answer the list's content is not checked; the empty left in those rows is
        // only a filler.
        if (full) continue;
        ASSERT_EQ(rects.size(), c.left.size()) << c.what;
        // Compared index by index, so the order of the remaining rectangles counts too.
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_FLOAT_EQ(rects[i].x, c.left[i].x) << c.what;
            EXPECT_FLOAT_EQ(rects[i].y, c.left[i].y) << c.what;
            EXPECT_FLOAT_EQ(rects[i].width, c.left[i].width) << c.what;
            EXPECT_FLOAT_EQ(rects[i].height, c.left[i].height) << c.what;
        }
    }
    // Left 10 and bottom 25 come from the first rectangle, top 5 and right 110 from the second,
    // hence 100 x 20.
    const LogicalRect box = boundingBox({{10, 20, 5, 5}, {100, 5, 10, 10}});
    EXPECT_FLOAT_EQ(box.x, 10);
    EXPECT_FLOAT_EQ(box.y, 5);
    EXPECT_FLOAT_EQ(box.width, 100);
    EXPECT_FLOAT_EQ(box.height, 20);
}

class CoalescePanel : public PanelFixture {};

TEST_F(CoalescePanel, ListIsMergedOrBecomesAFullRepaint) {
    DrumPanelImpl& p = openPanel();
    // The check further down that fullRepaint stays false needs a start with no full paint due.
    paintDone();
    p.dirtyRects = {{10, 10, 100, 100}, {60, 10, 100, 100}};
    p.coalesceDirtyRects();
    ASSERT_EQ(p.dirtyRects.size(), 1u);
    EXPECT_FLOAT_EQ(p.dirtyRects[0].width, 150);
    EXPECT_FALSE(p.fullRepaint);

    p.dirtyRects = {{10, 10, 20, 20}, {900, 600, 20, 20}};
    p.coalesceDirtyRects();
    EXPECT_EQ(p.dirtyRects.size(), 2u);

    // Comes last because it leaves fullRepaint set, which would spoil the checks above.
    p.dirtyRects.assign(8, LogicalRect{0, 0, 1040, 708});
    p.coalesceDirtyRects();
    EXPECT_TRUE(p.fullRepaint);
    // The full paint covers whatever was listed, so the list is emptied with it.
    EXPECT_TRUE(p.dirtyRects.empty());
}

}  // namespace
