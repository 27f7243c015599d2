// The groove menu's trees and choices, the first groove of a kit and the Flair grid cells.
#include "engine/BuiltinKits.h"
#include "grooves/GrooveTable.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/menus/MenuFixture.h"

namespace {

// A groove table id, not a table index; the menu tests expect it to be shown checked as Busy
// inside the House Deep submenu.
constexpr int kHouseDeepBusy = 4106;

// Menu ids run from FirstGroove by table index, so a groove id has to pass through findGroove
// before it can be chosen.
int menuIdOfGroove(int grooveId) { return GrooveMenuId::FirstGroove + findGroove(grooveId); }

// Works on a copy, so the recorded menu keeps its submenus for later checks. Dropping the children
// keeps a golden down to the top level instead of the whole groove table.
std::vector<MenuItem> withoutSubmenus(std::vector<MenuItem> items) {
    for (MenuItem& item : items) item.children.clear();
    return items;
}

// Counts the leaves: separators are skipped, and an item with children adds to submenus instead of
// to the result. The recursion keeps adding to the same submenus counter, so the caller has to
// start it at 0.
int countItems(const std::vector<MenuItem>& items, int& submenus) {
    int n = 0;
    for (const MenuItem& item : items) {
        if (item.separator) continue;
        if (item.children.empty()) {
            ++n;
        } else {
            ++submenus;
            n += countItems(item.children, submenus);
        }
    }
    return n;
}

class GrooveMenu : public MenuFixture {
protected:
    // The answer is queued before the menu is shown, because showGrooveMenu asks for it while it
    // runs.
    void choose(int id) {
        window->menuChoices.push_back(id);
        panel->showGrooveMenu();
    }
};

TEST_F(GrooveMenu, TreesOfABuiltinKitWithItsGrooveAndOfAnOwnKit) {
    open();
    load(buildBuiltinKit(0));
    panel->setGroove(kHouseDeepBusy);
    panel->showGrooveMenu();
    expectGolden("groove_menu_house_deep_busy", dumpMenu(lastMenu()));
    const MenuItem* deep = childNamed(lastMenu(), L"House Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->checked);
    EXPECT_TRUE(childNamed(deep->children, L"Busy")->checked);
    EXPECT_EQ(deep->children.front().text, L"Main");
    EXPECT_NE(childNamed(lastMenu(), L"House Fill"), nullptr);
    EXPECT_EQ(childNamed(lastMenu(), L"House"), nullptr);   // its genre is at the top instead

    // Every groove of the table once, in a submenu per style.
    int submenus = 0;
    // The constants make 13 leaves that are not grooves, the same 13 the default-kit test at the
    // end uses; the rest is one leaf per table row. A groove listed twice or left out breaks the
    // equality.
    EXPECT_EQ(countItems(lastMenu(), submenus), 1 + 3 + 5 + 4 + static_cast<int>(grooveTable().size()));
    EXPECT_GT(submenus, 290);

    load(buildBuiltinKit(3));
    DrumKit own = host.engine.kit;
    // Category 2 marks an own kit, so the kit no longer brings a built-in genre to the top level.
    // House then appears as a whole genre, with House Deep one level further down.
    own.category = 2;
    load(own);
    panel->setGroove(kHouseDeepBusy);
    panel->showGrooveMenu();
    expectGolden("groove_menu_own_kit_top", dumpMenu(withoutSubmenus(lastMenu())));
    const MenuItem* house = childNamed(lastMenu(), L"House");
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->checked);
    EXPECT_TRUE(childNamed(house->children, L"House Deep")->checked);
    expectNoLockHeld();
}

TEST_F(GrooveMenu, ChoosingAGrooveAndNoGroove) {
    open();
    load(buildBuiltinKit(0));
    host.clearCalls();
    choose(menuIdOfGroove(kHouseDeepBusy));
    EXPECT_EQ(host.engine.groove.id, kHouseDeepBusy);
    EXPECT_GT(host.engine.groove.count, 0);
    EXPECT_EQ(host.count("markDirty"), 1);
    // Set by hand, so that choosing no groove has a running engine to stop.
    host.engine.playing = true;
    choose(GrooveMenuId::NoGroove);
    EXPECT_EQ(host.engine.groove.id, -1);
    EXPECT_FALSE(host.engine.playing.load());
    // An answer of 0 changes nothing: the groove stays at -1 from the choice before.
    choose(0);
    EXPECT_EQ(host.engine.groove.id, -1);
    expectNoLockHeld();
}

TEST_F(GrooveMenu, SpeedSwingAndFeelAreStoredAndRebuildTheGroove) {
    open();
    load(buildBuiltinKit(0));
    panel->setGroove(kHouseDeepBusy);
    // A copy taken before the choices, since rebuilding overwrites the engine's groove in place.
    const GrooveState before = host.engine.groove;
    host.clearCalls();

    choose(GrooveMenuId::FirstSpeed + 2);
    EXPECT_EQ(host.engine.speed, 2);
    EXPECT_EQ(host.engine.groove.id, kHouseDeepBusy);
    // Must stop the test on an empty groove, or last would be -1 and index before the first event.
    ASSERT_GT(host.engine.groove.count, 0);
    const int last = host.engine.groove.count - 1;
    EXPECT_NE(host.engine.groove.events[last].time, before.events[last].time);   // rebuilt at double speed

    // Speed is stored as the index of the choice, but swing and feel are stored as the values
    // behind it: the fourth swing choice gives 0.22, the fifth one third.
    choose(GrooveMenuId::FirstSwing + 3);
    EXPECT_FLOAT_EQ(host.engine.swing, 0.22f);
    choose(GrooveMenuId::FirstSwing + 4);
    EXPECT_EQ(host.engine.swing, 1.0f / 3.0f);
    choose(GrooveMenuId::FirstFeel + 3);
    EXPECT_FLOAT_EQ(host.engine.feel, 1.3f);
    choose(GrooveMenuId::FirstFeel);
    EXPECT_EQ(host.engine.feel, 99.0f);
    // One mark per choice: one speed, two swings and two feels make 5.
    EXPECT_EQ(host.count("markDirty"), 5);

    panel->showGrooveMenu();
    EXPECT_TRUE(findMenuItem(lastMenu(), GrooveMenuId::FirstSpeed + 2)->checked);
    EXPECT_TRUE(findMenuItem(lastMenu(), GrooveMenuId::FirstSwing + 4)->checked);
    EXPECT_TRUE(findMenuItem(lastMenu(), GrooveMenuId::FirstFeel)->checked);

    // A swing restored from a project that is no choice checks none.
    host.engine.swing = 0.3f;
    panel->showGrooveMenu();
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(findMenuItem(lastMenu(), GrooveMenuId::FirstSwing + k)->checked);
    expectNoLockHeld();
}

// No kit or groove is loaded first, so the new speed is kept for later while the groove stays at
// id -1 with no events.
TEST_F(GrooveMenu, SpeedWithNoGrooveIsStoredAndBuildsNothing) {
    open();
    window->menuChoices.push_back(GrooveMenuId::FirstSpeed + 2);
    panel->showGrooveMenu();
    EXPECT_EQ(host.engine.speed, 2);
    EXPECT_EQ(host.engine.groove.id, -1);
    EXPECT_EQ(host.engine.groove.count, 0);
}

TEST_F(GrooveMenu, FirstGrooveOfAKitIsTheFirstOfItsGenreOrOfHouse) {
    open();
    load(buildBuiltinKit(12));
    // firstGrooveOfGenre gives a table index while findFirstGrooveOfKit gives a groove id, hence
    // the lookup of the row's id.
    EXPECT_EQ(panel->findFirstGrooveOfKit(), grooveTable()[static_cast<std::size_t>(firstGrooveOfGenre(12))].id);
    EXPECT_EQ(grooveGenreOf(panel->findFirstGrooveOfKit()), 12);
    // A default-constructed kit belongs to no genre, so the first row of the table is the
    // fallback.
    load(DrumKit());
    EXPECT_EQ(panel->findFirstGrooveOfKit(), grooveTable()[0].id);
}

class FlairCells : public MenuFixture {
protected:
    // A reference into the engine's own settings: writing through it skips the rebuild and the
    // dirty mark that a click causes.
    FlairRow& row(int r) { return host.engine.flair.rows[r]; }
};

TEST_F(FlairCells, CellTextsFollowTheSettings) {
    open();
    struct Case {
        int cell;
        FlairRow row;
        const wchar_t* text;
    };
    // Cells are numbered row by row, four to a row: how often, how long, where, amount. Cell 13 is
    // row 13 / 4 = 3, column 1, so its how-long value of 2 reads as half a beat. A where of 7 lies
    // beyond the three choices and still reads as End of bar; 0.125 is 12.5 % and rounds up to 13.
    const Case cases[] = {
        {0, {0, 2, 0, 0.5f}, L"Off"},          {0, {1, 2, 0, 0.5f}, L"Every bar"},
        {4, {8, 2, 0, 0.5f}, L"Every 8 bars"}, {1, {4, 32, 0, 0.5f}, L"Whole bar"},
        {5, {4, 8, 0, 0.5f}, L"Half a bar"},   {9, {4, 4, 0, 0.5f}, L"One beat"},
        {13, {4, 2, 0, 0.5f}, L"Half a beat"}, {2, {4, 2, 0, 0.5f}, L"Start of bar"},
        {6, {4, 2, 1, 0.5f}, L"Middle"},       {10, {4, 2, 7, 0.5f}, L"End of bar"},
        {3, {4, 2, 0, 0.5f}, L"50 %"},         {15, {4, 2, 0, 0.125f}, L"13 %"},
    };
    for (const Case& c : cases) {
        row(c.cell / 4) = c.row;
        EXPECT_EQ(panel->flairCellText(c.cell), c.text) << c.cell;
    }
}

TEST_F(FlairCells, ClicksStepTheChoicesAndRebuildTheGroove) {
    open();
    load(buildBuiltinKit(0));
    panel->setGroove(kHouseDeepBusy);
    host.clearCalls();
    row(FlairRowId::Pauses).howOften = 0;
    // Cell 12 is the how-often column of Pauses. Stepping back from Off wraps to the last choice,
    // and the step forward below wraps to Off again.
    panel->cycleFlairCell(12, -1);
    EXPECT_EQ(panel->flairCellText(12), L"Every 8 bars");
    EXPECT_EQ(host.engine.flair.on, 1);
    panel->cycleFlairCell(12, +1);
    EXPECT_EQ(panel->flairCellText(12), L"Off");

    // A how-long click on a row that is off steps it and switches the row to every 4 bars.
    row(FlairRowId::Pauses).howLong = 4;
    panel->cycleFlairCell(13, +1);
    EXPECT_EQ(row(FlairRowId::Pauses).howLong, 8u);
    EXPECT_EQ(row(FlairRowId::Pauses).howOften, 4u);

    row(FlairRowId::Hits).amount = 0.3f;
    panel->cycleFlairCell(11, +1);
    EXPECT_EQ(panel->flairCellText(11), L"50 %");
    // Set again because the click before replaced it with 0.5. From 0.3 a step up gives 50 %,
    // while a step down wraps round to 100 %.
    row(FlairRowId::Hits).amount = 0.3f;
    panel->cycleFlairCell(11, -1);
    EXPECT_EQ(panel->flairCellText(11), L"100 %");
    EXPECT_FLOAT_EQ(row(FlairRowId::Hits).amount, 1.0f);
    panel->cycleFlairCell(10, +1);
    panel->cycleFlairCell(10, +1);
    panel->cycleFlairCell(10, +1);
    EXPECT_EQ(row(FlairRowId::Hits).where, 0u);   // wraps after End of bar

    // Two clicks on cell 12, one on 13, two on 11 and three on 10 make 8; the direct writes to the
    // rows add none.
    EXPECT_EQ(host.count("markDirty"), 8);
    EXPECT_EQ(host.engine.groove.id, kHouseDeepBusy);
    EXPECT_GT(host.engine.groove.count, 0);
    expectNoLockHeld();
}

TEST_F(FlairCells, FlairChangesTheBuiltGroove) {
    open();
    load(buildBuiltinKit(0));
    panel->setGroove(kHouseDeepBusy);
    const int plain = host.engine.groove.count;
    const int steps = host.engine.groove.steps;
    panel->cycleFlairCell(0, +1);   // on: the groove becomes a longer part with fills
    // Either difference is enough, since fills may show in the length or in the number of events.
    EXPECT_TRUE(host.engine.groove.steps != steps || host.engine.groove.count != plain);
}

TEST_F(FlairCells, WithNoGrooveTheFirstClickLoadsTheKitsFirstGroove) {
    open();
    load(buildBuiltinKit(12));
    ASSERT_EQ(host.engine.groove.count, 0);
    // Cell 1 is the how-long column of Fills. This one click has to load a groove, switch Flair on
    // and still step the value.
    panel->cycleFlairCell(1, +1);
    EXPECT_EQ(host.engine.groove.id, panel->findFirstGrooveOfKit());
    EXPECT_GT(host.engine.groove.count, 0);
    EXPECT_EQ(host.engine.flair.on, 1);
    EXPECT_EQ(row(FlairRowId::Fills).howLong, 16u);   // 8 -> 16
    expectNoLockHeld();
}

}  // namespace

namespace {

// The kit, groove and pad menus do not depend on the host: the same trees on every kind.
class MenusOnEveryHost : public MenuFixture {};

TEST_F(MenusOnEveryHost, KitGrooveAndPadMenusOfTheDefaultKit) {
    // All three host kinds are compared with the same golden files, so a tree that differs on one
    // of them fails. When goldens are being rewritten, the last kind's dump is the one that stays.
    for (HostKind kind : {HostKind::Standalone, HostKind::Vst3Like, HostKind::FlLike}) {
        configureHost(host, kind);
        open();
        panel->showKitMenu();
        expectGolden("kit_menu_default", dumpMenu(lastMenu()));
        panel->showGrooveMenu();
        expectGolden("groove_menu_default_top", dumpMenu(withoutSubmenus(lastMenu())));
        EXPECT_TRUE(findMenuItem(lastMenu(), GrooveMenuId::NoGroove)->checked);
        int submenus = 0;
        EXPECT_EQ(countItems(lastMenu(), submenus), 13 + static_cast<int>(grooveTable().size()));
        panel->showPadMenu(0, 0);
        expectGolden("pad_menu_empty_pad", dumpMenu(lastMenu()));
        expectNoLockHeld();
    }
}

}  // namespace
