// Times the groove menu on Windows: the MenuItem tree and the native popup menu built from it,
// the two steps before the menu shows. Prints milliseconds per build; run under Wine or Windows.
#include "panel/menus/MenuBuild.h"
#include "winpanel/PopupMenu.h"

#include <windows.h>

#include <cstdio>

namespace {

double nowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
    constexpr int kRuns = 50;
    GrooveMenuView view;
    view.builtinRow = 0;
    view.grooveId = 4106;
    double treeMs = 0.0, nativeMs = 0.0;
    for (int i = 0; i < kRuns; ++i) {
        const double start = nowMs();
        const std::vector<MenuItem> menu = buildGrooveMenu(view);
        const double built = nowMs();
        HMENU native = buildPopupMenu(menu);
        const double done = nowMs();
        DestroyMenu(native);
        treeMs += built - start;
        nativeMs += done - built;
    }
    std::printf("groove menu: tree %.3f ms, native menu %.3f ms, per opening (mean of %d)\n",
                treeMs / kRuns, nativeMs / kRuns, kRuns);
    return 0;
}
