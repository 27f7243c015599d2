// The settings menu on each kind of host, and what its items change.
#include "engine/BuiltinKits.h"
#include "panel/UiScale.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/menus/MenuFixture.h"

namespace {

// Tests drive the panel by scripted choices and read back the menu it builds, so each needs open()
// before the first choose() or showSettingsMenu().
class SettingsMenu : public MenuFixture {
protected:
    // The UI scale outlives a panel, and the window size test leaves it at 200 %. Setting it back
    // to 100 keeps later tests from opening their panels at that size.
    void TearDown() override {
        MenuFixture::TearDown();
        setUiScalePercent(100);
    }
    // The fake window answers menus from a queue, so the id has to be queued before the menu is
    // shown. The dump of that menu also lands in lastMenu().
    void choose(int id) {
        window->menuChoices.push_back(id);
        panel->showSettingsMenu();
    }
};

TEST_F(SettingsMenu, TreesOfEachKindOfHost) {
    const struct {
        HostKind kind;
        const char* golden;
    } hosts[] = {{HostKind::Standalone, "settings_menu_standalone"},
                 {HostKind::Vst3Like, "settings_menu_vst3"},
                 {HostKind::FlLike, "settings_menu_fl"}};
    for (const auto& h : hosts) {
        // The host kind and its items are set before open(), which closes the panel of the
        // previous pass and makes a new one on the host as it now stands.
        configureHost(host, h.kind);
        host.hostItems = {menuItem(20000, L"Audio output"), menuItem(20001, L"Keyboard plays pads", true)};
        open();
        panel->showSettingsMenu();
        expectGolden(h.golden, dumpMenu(lastMenu()));
        // All three hosts offer items, but only the standalone one is asked for them.
        EXPECT_EQ(host.count("addMenuItems"), h.kind == HostKind::Standalone ? 1 : 0);
        host.clearCalls();
    }
}

TEST_F(SettingsMenu, ChecksFollowTheNotesTheSkinAndTheScale) {
    open();
    panel->setScalePercent(125);
    panel->skin = 2;
    // One pad off the run is enough to clear both layout checks, items 3 and 4.
    host.engine.kit.pads[5].values[PadRow::Note] = 70;
    panel->undoStack.push_back(DrumKit());
    panel->showSettingsMenu();
    EXPECT_FALSE(findMenuItem(lastMenu(), 1)->disabled);
    EXPECT_TRUE(findMenuItem(lastMenu(), 2)->disabled);
    EXPECT_FALSE(findMenuItem(lastMenu(), 3)->checked);
    EXPECT_FALSE(findMenuItem(lastMenu(), 4)->checked);
    // Skin items are numbered from 10, so skin 2 is item 12; scale items use the percent itself as
    // id.
    EXPECT_TRUE(findMenuItem(lastMenu(), 12)->checked);
    EXPECT_FALSE(findMenuItem(lastMenu(), 10)->checked);
    EXPECT_TRUE(findMenuItem(lastMenu(), 125)->checked);
    EXPECT_FALSE(findMenuItem(lastMenu(), 100)->checked);

    // A run from 100 capped at 127 is a layout, but neither of the two.
    for (int i = 0; i < kPadCount; ++i) host.engine.kit.pads[i].values[PadRow::Note] = static_cast<float>(std::min(100 + i, 127));
    panel->showSettingsMenu();
    EXPECT_FALSE(findMenuItem(lastMenu(), 3)->checked);
    EXPECT_FALSE(findMenuItem(lastMenu(), 4)->checked);

    choose(4);
    // Item 4 lays the notes out upwards from 36, so pad 63 gets 36 + 63 = 99.
    for (int i = 0; i < kPadCount; ++i) EXPECT_EQ(host.engine.kit.pads[i].values[PadRow::Note], static_cast<float>(std::min(36 + i, 127)));
    panel->showSettingsMenu();
    EXPECT_TRUE(findMenuItem(lastMenu(), 4)->checked);
    choose(3);
    // Pad 63 tells the layouts apart: 123 here against 99 after item 4.
    EXPECT_EQ(host.engine.kit.pads[63].values[PadRow::Note], 123.0f);
}

// The choice is stored; the panel takes the largest size up to it that the host can show (its
// screen may be smaller), and the menu's check shows the size in use.
TEST_F(SettingsMenu, WindowSizeResizesThisPanelAndAsksTheHost) {
    struct Case {
        HostKind kind;
        int largestScale;
        float scale;
        int width, height;
    } const cases[] = {
        {HostKind::Vst3Like, 200, 2.0f, 2080, 1416},
        {HostKind::Standalone, 125, 1.25f, 1300, 885},   // a screen 200 % does not fit
    };
    for (const Case& c : cases) {
        configureHost(host, c.kind);
        // The fake host answers the smaller of the percent asked for and this limit, so 200
        // becomes 125 in the second case.
        host.largestScale = c.largestScale;
        open();
        host.clearCalls();
        choose(200);
        EXPECT_FLOAT_EQ(panel->scale(), c.scale);
        // Both sizes come from a 1040 x 708 layout: times 2 is 2080 x 1416, times 1.25 is 1300 x
        // 885.
        EXPECT_EQ(window->resizes, (std::vector<std::pair<int, int>>{{c.width, c.height}}));
        const auto resized = host.callsNamed("resizeEditor");
        ASSERT_EQ(resized.size(), 1u);
        // The recording host keeps the width in id and the height in value.
        EXPECT_EQ(resized[0].id, c.width);
        EXPECT_EQ(resized[0].value, static_cast<float>(c.height));
        EXPECT_EQ(fakePlatform().settings["Scale"], 200);
        EXPECT_FLOAT_EQ(getUiScale(), 2.0f);   // the next panel starts from the choice too
        EXPECT_TRUE(panel->fullRepaint);
        panel->showSettingsMenu();
        EXPECT_EQ(findMenuItem(lastMenu(), static_cast<int>(c.scale * 100))->checked, true);
        EXPECT_EQ(findMenuItem(lastMenu(), 200)->checked, c.scale == 2.0f);
        // Checked in each pass, because clearCalls() in the next one drops the recorded host calls
        // and their lock results.
        expectNoLockHeld();
    }
}

TEST_F(SettingsMenu, LookChangesThisPanelsSkinAndTheNextPanels) {
    open();
    choose(11);
    EXPECT_EQ(panel->skin, 1);
    EXPECT_EQ(fakePlatform().settings["Skin"], 1);
    EXPECT_TRUE(panel->fullRepaint);
    choose(10);
    EXPECT_EQ(panel->skin, 0);
}

TEST_F(SettingsMenu, HostItemsGoToTheHostAndExportRunsFromHere) {
    configureHost(host, HostKind::Standalone);
    host.hostItems = {menuItem(20003, L"Groove tempo")};
    open();
    // Drops the calls made while opening, so the count below covers only the chosen item.
    host.clearCalls();
    choose(20003);
    ASSERT_EQ(host.callsNamed("runMenuCommand").size(), 1u);
    EXPECT_EQ(host.callsNamed("runMenuCommand")[0].id, 20003);

    load(buildBuiltinKit(0));
    choose(5);
    // The path holds the kit's name as a folder and the pad and sound in the file name, under the
    // scratch Documents folder.
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Exports/House/A01 Kick.wav")));
    expectNoLockHeld();
}

}  // namespace
