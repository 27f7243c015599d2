// Clicks that open menus: each button, cell and right click shows its menu at its own point.
#include "engine/BuiltinKits.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <cstring>

namespace {

// window->menus collects the shown menus with the newest last, so tests compare its size before
// and after a click.
class ButtonMenus : public PanelFixture {
protected:
    PanelGestures mouse{panel};
    void openOnHouse() {
        // The kit is applied before the panel opens, so the panel starts out on it.
        host.engine.applyKit(buildBuiltinKit(0));
        openPanel();
        tick();
    }
    // The texts of the shown menu's top level.
    std::wstring firstItemOfLastMenu() const {
        // back() needs at least one recorded menu, so callers assert the count first. A menu with
        // nothing but separators gives an empty text.
        const auto& items = window->menus.back().items;
        for (const MenuItem& item : items) {
            if (!item.separator) return item.text;
        }
        return {};
    }
};

TEST_F(ButtonMenus, EachMenuButtonShowsItsMenu) {
    openOnHouse();
    struct Case { int tab; int button; };
    const Case cases[] = {
        {Tab::Quick, Button::KitName}, {Tab::Quick, Button::Settings}, {Tab::Quick, Button::Routing},
        {Tab::Quick, Button::GrooveName}, {Tab::Flair, Button::FlairCell0 + 5},
    };
    for (const Case& c : cases) {
        panel->tab = c.tab;
        // Setting the tab alone moves no buttons; the layout must be rebuilt before a click can
        // find them.
        panel->buildLayout();
        const std::size_t before = window->menus.size();
        const FlairSettings flairBefore = host.engine.flair;
        mouse.clickButton(c.button);
        if (c.button >= Button::FlairCell0) {
            // A Flair cell steps its setting instead of opening a menu.
            EXPECT_EQ(window->menus.size(), before);
            EXPECT_NE(std::memcmp(&flairBefore, &host.engine.flair, sizeof flairBefore), 0);
            continue;
        }
        // This has to be an ASSERT, because the next line reads the newest menu.
        ASSERT_EQ(window->menus.size(), before + 1) << "button " << c.button;
        EXPECT_FALSE(window->menus.back().items.empty()) << "button " << c.button;
    }
    EXPECT_TRUE(host.noCallUnderLock());
}

TEST_F(ButtonMenus, RightClicksOnPadsAndLayersShowTheirMenusAtThePoint) {
    openOnHouse();
    const LogicalRect cell = padCellRect(2);
    mouse.rightClick(cell.x + 10, cell.y + 20);
    ASSERT_EQ(window->menus.size(), 1u);
    EXPECT_EQ(panel->selectedPad, 2);
    // The click is given in logical units but the menu's point is in device pixels, so the
    // expected value is converted and then truncated to int.
    EXPECT_EQ(window->menus[0].x, static_cast<int>(mouse.device(cell.x + 10)));
    EXPECT_EQ(window->menus[0].y, static_cast<int>(mouse.device(cell.y + 20)));
    const std::wstring padMenuStart = firstItemOfLastMenu();

    panel->tab = Tab::Sound;
    panel->buildLayout();
    // Read only after buildLayout, which places the layer buttons of this tab.
    const LogicalRect layer = panel->buttonRects[Button::Layer1 + 2];
    mouse.rightClick(layer.x + 5, layer.y + 5);
    ASSERT_EQ(window->menus.size(), 2u);
    EXPECT_EQ(panel->selectedLayer, 2);
    EXPECT_NE(firstItemOfLastMenu(), padMenuStart);   // the layer's menu, not the pad's
}

}  // namespace
