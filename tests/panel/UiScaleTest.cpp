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
    const std::pair<int, float> cases[] = {{250, 2.0f}, {50, 1.0f}, {125, 1.25f}};
    for (auto [percent, scale] : cases) {
        setUiScalePercent(percent);
        EXPECT_FLOAT_EQ(getUiScale(), scale);
        EXPECT_EQ(fakePlatform().settings["Scale"], static_cast<int>(scale * 100));
    }
    EXPECT_EQ(getPanelWidth(), 1300);
    EXPECT_EQ(getPanelHeight(), 885);
    useUiScalePercent(150);   // what a screen can show: used, not stored
    EXPECT_FLOAT_EQ(getUiScale(), 1.5f);
    EXPECT_EQ(fakePlatform().settings["Scale"], 125);
    setUiScalePercent(100);
}

// The frame of the standalone program around the panel on screens of many sizes: the largest
// window-size step up to the choice that fits the monitor's work area, 100 % at the least.
TEST(UiScale, TheLargestScaleThatFitsTheScreen) {
    struct Case {
        const char* screen;
        WorkArea work;
        int frameWidth, frameHeight;   // what the window's frame adds to the panel
        int chosen, fitting;
    };
    constexpr WorkArea kXvfb1080{0, 0, 1920, 1080};       // no window manager: no taskbar
    constexpr WorkArea kTaskbar1080{0, 0, 1920, 1040};
    constexpr WorkArea kTaskbar1200{0, 0, 1920, 1160};
    const Case cases[] = {
        {"1920 x 1080 under Xvfb", kXvfb1080, 6, 25, 200, 125},
        {"1920 x 1080 under Xvfb, 150 % is a few pixels too tall", kXvfb1080, 6, 25, 150, 125},
        {"1920 x 1080 under Xvfb, 125 % fits", kXvfb1080, 6, 25, 125, 125},
        {"1920 x 1080 under Xvfb, 100 %", kXvfb1080, 6, 25, 100, 100},
        {"1920 x 1080 with a taskbar", kTaskbar1080, 16, 39, 200, 125},
        {"1920 x 1200 with a taskbar", kTaskbar1200, 16, 39, 200, 150},
        {"1920 x 1200, 125 % chosen", kTaskbar1200, 16, 39, 125, 125},
        {"2560 x 1440 with a taskbar", {0, 0, 2560, 1400}, 16, 39, 200, 150},
        {"2560 x 1440, 175 % kept from the registry", {0, 0, 2560, 1400}, 16, 39, 175, 175},
        {"1920 x 1080, 175 % kept from the registry", kTaskbar1080, 16, 39, 175, 125},
        {"3840 x 2160", {0, 0, 3840, 2120}, 16, 39, 200, 200},
        {"a second monitor left of the first", {-1920, 0, 1920, 1200}, 16, 39, 200, 150},
        {"1366 x 768: not even 100 % fits", {0, 0, 1366, 728}, 16, 39, 200, 100},
        {"a choice beyond the steps", kTaskbar1200, 16, 39, 400, 150},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(largestFittingScalePercent(c.chosen, c.work, c.frameWidth, c.frameHeight), c.fitting) << c.screen;
    }
}

TEST(UiScale, AWindowIsMovedWithinTheWorkArea) {
    constexpr WorkArea work{-1920, 0, 1920, 1160};
    const struct {
        int x, y, width, height;
        int keptX, keptY;
    } cases[] = {
        {-1800, 100, 1316, 924, -1800, 100},   // inside: stays
        {-900, 400, 1316, 924, -1316, 236},    // past the right and bottom edges: moved in
        {-2000, -50, 1316, 924, -1920, 0},     // past the left and top
        {-1900, 0, 2500, 1500, -1920, 0},      // larger than the area: its top-left corner shows
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        keepWithin(work, c.width, c.height, x, y);
        EXPECT_EQ(x, c.keptX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.keptY) << c.x << "," << c.y;
    }
}

}  // namespace
