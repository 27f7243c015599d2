// Coalescing the dirty list before a paint.
#include "panel/PaintGeometry.h"
#include "tests/panel/support/PanelFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(CoalesceDecision, KeepsMergesOrGivesUp) {
    struct Case {
        std::vector<LogicalRect> rects;
        CoalesceResult result;
    };
    const std::vector<LogicalRect> seven(7, LogicalRect{100, 100, 20, 20});
    std::vector<LogicalRect> sevenWide = seven;
    sevenWide.push_back({1000, 680, 20, 20});
    const Case cases[] = {
        {{}, CoalesceResult::Keep},
        {{{0, 0, 1040, 708}}, CoalesceResult::Keep},
        // Two small ones far apart cover under two thirds of their box: painted separately.
        {{{10, 10, 20, 20}, {900, 600, 20, 20}}, CoalesceResult::Keep},
        // Two that cover most of their box merge into it...
        {{{10, 10, 100, 100}, {60, 10, 100, 100}}, CoalesceResult::Merge},
        // ...and become a full repaint when that box exceeds 85 % of the panel.
        {{{0, 0, 1040, 400}, {0, 300, 1040, 400}}, CoalesceResult::Full},
        {{{0, 0, 1040, 300}, {0, 300, 1040, 300}}, CoalesceResult::Merge},
        // Seven or more merge in any case, and give up past 60 %.
        {seven, CoalesceResult::Merge},
        {sevenWide, CoalesceResult::Full},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(coalesceDecision(cases[i].rects), cases[i].result) << "case " << i;
    }
    const LogicalRect box = boundingBox({{10, 20, 5, 5}, {100, 5, 10, 10}});
    EXPECT_FLOAT_EQ(box.x, 10);
    EXPECT_FLOAT_EQ(box.y, 5);
    EXPECT_FLOAT_EQ(box.width, 100);
    EXPECT_FLOAT_EQ(box.height, 20);
}

class CoalescePanel : public PanelFixture {};

TEST_F(CoalescePanel, ListBecomesItsBoxOrAFullRepaint) {
    DrumPanelImpl& p = openPanel();
    paintDone();
    p.dirtyRects = {{10, 10, 100, 100}, {60, 10, 100, 100}};
    p.coalesceDirtyRects();
    ASSERT_EQ(p.dirtyRects.size(), 1u);
    EXPECT_FLOAT_EQ(p.dirtyRects[0].width, 150);
    EXPECT_FALSE(p.fullRepaint);

    p.dirtyRects = {{10, 10, 20, 20}, {900, 600, 20, 20}};
    p.coalesceDirtyRects();
    EXPECT_EQ(p.dirtyRects.size(), 2u);

    p.dirtyRects.assign(8, LogicalRect{0, 0, 1040, 708});
    p.coalesceDirtyRects();
    EXPECT_TRUE(p.fullRepaint);
    EXPECT_TRUE(p.dirtyRects.empty());
}

}  // namespace
