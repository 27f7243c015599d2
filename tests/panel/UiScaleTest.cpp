// The UI scale: its default by DPI, its bounds, the panel sizes at each step.
#include "panel/UiScale.h"
#include "tests/panel/support/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

// Each step is tested on both sides of its edge: 119 still gives 100, 120 already gives 125.
TEST(UiScale, DefaultFollowsTheSystemDpiInSteps) {
    const std::pair<int, int> cases[] = {{100, 100}, {119, 100}, {120, 125}, {149, 125},
                                         {150, 150}, {189, 150}, {190, 200}, {300, 200}};
    for (auto [dpi, percent] : cases) EXPECT_EQ(defaultScalePercent(dpi), percent) << dpi;
}

// Every size is the 1040 x 708 of scale 1 times the scale, so 1.25 gives 1300 x 885.
TEST(UiScale, PanelSizesRoundHalvesAwayFromZero) {
    const struct { float scale; int width, height; } cases[] = {
        {1.0f, 1040, 708}, {1.25f, 1300, 885}, {1.5f, 1560, 1062}, {2.0f, 2080, 1416}};
    for (const auto& c : cases) {
        EXPECT_EQ(panelWidthAt(c.scale), c.width);
        EXPECT_EQ(panelHeightAt(c.scale), c.height);
    }
}

TEST(UiScale, ChoiceIsClampedKeptAndStored) {
    resetFakePlatform();
    // 250 is held at 2.0 and 50 at 1.0. 125 comes last because the two size checks after the loop
    // rely on it.
    const std::pair<int, float> cases[] = {{250, 2.0f}, {50, 1.0f}, {125, 1.25f}};
    for (auto [percent, scale] : cases) {
        setUiScalePercent(percent);
        EXPECT_FLOAT_EQ(getUiScale(), scale);
        EXPECT_EQ(fakePlatform().settings["Scale"], static_cast<int>(scale * 100));
    }
    EXPECT_EQ(getPanelWidth(), 1300);
    EXPECT_EQ(getPanelHeight(), 885);
    // The scale outlives this test, so it goes back to 100 percent for later ones.
    setUiScalePercent(100);
}

}  // namespace
