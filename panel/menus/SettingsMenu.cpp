// The settings menu: the host's own items, undo and redo, pad notes, export, look and window size.
#include "engine/DrumEngine.h"
#include "panel/DrumPanelImpl.h"
#include "panel/PaintGeometry.h"
#include "panel/SkinChoice.h"
#include "panel/UiScale.h"
#include "panel/menus/MenuBuild.h"

#include <array>
#include <cmath>

namespace {

namespace SettingsId {
// These ids share one number space with the window sizes, which use their percentage as id: skins
// start at 10, sizes lie from 100 to 200, the host's items start at 20000. showSettingsMenu()
// sorts a choice by these ranges, so a new single command needs an id below 10.
enum : int {
    Undo = 1, Redo = 2, NotesFromC5 = 3, NotesGeneralMidi = 4, ExportPads = 5, FirstSkin = 10,
    FirstHostItem = 20000,
};
}
// Entry k labels skin k, and the same k is stored in skin when chosen, so the order here decides
// which skin a name selects.
constexpr std::array<const wchar_t*, kSkinCount> kSkinNames = {L"Classic", L"Light", L"Dark"};
// Each percentage doubles as its menu id, so a size must stay from 100 up to below 20000; 75 would
// land in the skin branch and be dropped.
constexpr std::array<int, 4> kWindowSizes = {100, 125, 150, 200};

// The pads' notes as a run from pad 0's note upwards (capped at 127): its base, or -1.
int padNoteLayoutBase(const LiveKit& kit) {
    const int base = truncatedValue(kit.padValue(0, PadRow::Note).load());
    for (int i = 0; i < kPadCount; ++i) {
        // With a base of 120, pad 7 must hold 127 and so must every pad after it. One pad off the
        // run gives -1, which matches neither layout in the menu.
        if (truncatedValue(kit.padValue(i, PadRow::Note).load()) != std::min(base + i, 127)) return -1;
    }
    return base;
}

}  // namespace

void DrumPanelImpl::showSettingsMenu() {
    if (!window) return;
    std::vector<MenuItem> menu;
    if (host->isStandalone()) {
        host->addMenuItems(menu);
        menu.push_back(menuSeparator());
    }
    menu.push_back(menuItem(SettingsId::Undo, L"Undo", false, undoStack.empty()));
    menu.push_back(menuItem(SettingsId::Redo, L"Redo", false, redoStack.empty()));
    menu.push_back(menuSeparator());
    const int base = padNoteLayoutBase(liveKit());
    MenuItem notes = menuItem(0, L"Pad notes");
    notes.children = {
        menuItem(SettingsId::NotesFromC5, L"From C5, where FL Studio's piano roll starts (MIDI 60)", base == 60),
        menuItem(SettingsId::NotesGeneralMidi, L"General MIDI drums: kick on C1 (MIDI 36)", base == 36),
    };
    menu.push_back(std::move(notes));
    menu.push_back(menuItem(SettingsId::ExportPads, L"Export every pad as a WAV file"));
    menu.push_back(menuSeparator());
    MenuItem look = menuItem(0, L"Look");
    for (int k = 0; k < kSkinCount; ++k) {
        look.children.push_back(menuItem(SettingsId::FirstSkin + k, kSkinNames[static_cast<std::size_t>(k)], k == skin));
    }
    menu.push_back(std::move(look));
    MenuItem size = menuItem(0, L"Window size");
    // Rounded so that a float just below a whole percentage still matches its entry; a scale of
    // 1.1 gives 110 and matches none.
    const int percent = static_cast<int>(std::lround(uiScale * 100.0f));
    for (int n : kWindowSizes) size.children.push_back(menuItem(n, std::to_wstring(n) + L" %", n == percent));
    menu.push_back(std::move(size));
    menu.push_back(menuSeparator());
    menu.push_back(menuItem(0, L"Tumbrello 1.0.9", false, true));

    const LogicalRect button = buttonRects[Button::Settings];
    // Stays 0 unless the popup sets it, and 0 matches no branch below.
    int chosen = 0;
    if (!runModal([&] {
            // The menu opens at the button's lower left corner, scaled from logical units: x 20 at
            // scale 1.5 becomes 30.
            chosen = window->showPopupMenu(menu, static_cast<int>(uiScale * button.x),
                                           static_cast<int>(uiScale * (button.y + button.height)));
        }))
        return;

    const int h = chosen;
    // The ranges are tested from the highest down, since each test has only a lower bound.
    if (h >= SettingsId::FirstHostItem) {
        // The host's own commands may open dialogs of their own, during which it may close us.
        if (!runModal([&] { host->runMenuCommand(h); })) return;
        requestFullRepaint();
    } else if (h >= 100) {
        // The scale changes first, so the device sizes handed to the window and the host are read
        // after it.
        setScalePercent(h);
        window->resize(deviceWidth(), deviceHeight());
        host->resizeEditor(deviceWidth(), deviceHeight());
        requestFullRepaint();
    } else if (h >= SettingsId::FirstSkin) {
        // Ids between the last skin and 99 end here without a change.
        if (h - SettingsId::FirstSkin >= kSkinCount) return;
        skin = h - SettingsId::FirstSkin;
        setSkinIndex(skin);
        requestFullRepaint();
    } else if (h == SettingsId::Undo) {
        // Undo and redo are one operation with the two stacks swapped.
        stepUndo(undoStack, redoStack);
    } else if (h == SettingsId::Redo) {
        stepUndo(redoStack, undoStack);
    } else if (h == SettingsId::NotesFromC5) {
        setPadNotes(60);
    } else if (h == SettingsId::NotesGeneralMidi) {
        setPadNotes(36);
    } else if (h == SettingsId::ExportPads) {
        exportAllPads();
    }
}
