// Building the editor's biggest menus: the groove menu (every groove of the table in a submenu
// per style) and the pad menu (every sound of every built-in kit). Reports time per build and the
// tree's size.
#include "engine/BuiltinKits.h"
#include "panel/DrumPanelImpl.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/FakePlatform.h"

#include <benchmark/benchmark.h>

namespace {

void countTree(const std::vector<MenuItem>& items, int& leaves, int& submenus) {
    for (const MenuItem& item : items) {
        if (item.separator) continue;
        if (item.children.empty()) {
            ++leaves;
        } else {
            ++submenus;
            countTree(item.children, leaves, submenus);
        }
    }
}

void reportTree(benchmark::State& state, const std::vector<MenuItem>& menu) {
    int leaves = 0, submenus = 0;
    countTree(menu, leaves, submenus);
    state.counters["items"] = leaves;
    state.counters["submenus"] = submenus;
}

void BM_BuildGrooveMenu(benchmark::State& state) {
    GrooveMenuView view;
    view.builtinRow = static_cast<int>(state.range(0));
    view.grooveId = 4106;
    std::vector<MenuItem> menu;
    for (auto _ : state) {
        menu = buildGrooveMenu(view);
        benchmark::DoNotOptimize(menu.data());
    }
    reportTree(state, menu);
}
BENCHMARK(BM_BuildGrooveMenu)->Arg(0)->Arg(-1)->Unit(benchmark::kMicrosecond);

// The whole opening as the panel does it, dismissed at once by the fake window.
struct MenuPanel {
    FakeDrumHost host;
    DrumPanelImpl* panel;
    FakePanelWindow* window;
    MenuPanel() {
        resetFakePlatform();
        installFakePanelWindows();
        host.engine.applyKit(buildBuiltinKit(0));
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        window = lastFakeWindow();
    }
    ~MenuPanel() {
        panel->close();
        restorePanelWindows();
    }
};

void BM_OpenGrooveMenu(benchmark::State& state) {
    MenuPanel s;
    s.panel->setGroove(4106);
    for (auto _ : state) {
        s.window->menus.clear();
        s.panel->showGrooveMenu();
    }
    reportTree(state, s.window->menus.back().items);
}
BENCHMARK(BM_OpenGrooveMenu)->Unit(benchmark::kMicrosecond);

void BM_OpenPadMenu(benchmark::State& state) {
    MenuPanel s;
    for (auto _ : state) {
        s.window->menus.clear();
        s.panel->showPadMenu(0, 0);
    }
    reportTree(state, s.window->menus.back().items);
}
BENCHMARK(BM_OpenPadMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
