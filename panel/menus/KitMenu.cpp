// The kit menu: built-in kits by kind, the user's library by category, and the commands that
// save, open, share, copy, paste and create kits.
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "library/CategoryBundle.h"
#include "library/FileNames.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "panel/DrumPanelImpl.h"
#include "panel/Utf8Text.h"
#include "panel/menus/MenuBuild.h"
#include "winpanel/Clipboard.h"
#include "winpanel/ShellFolders.h"

#include <cstdio>
#include <mutex>

namespace {

// One category's kit items: those of the listing (within the shown first 2000) in that category.
std::vector<MenuItem> kitItemsOf(const KitMenuView& view, const std::string& category) {
    std::vector<MenuItem> items;
    // The cap keeps entry ids at 1000 to 2999, clear of the folder commands from 5000.
    const std::size_t shown = std::min<std::size_t>(view.listing.size(), kMaxListedKits);
    for (std::size_t i = 0; i < shown; ++i) {
        const LibraryEntry& entry = view.listing[i];
        if (entry.category != category) continue;
        // A built-in kit takes the check for itself; otherwise name and category must both match,
        // since two categories may hold kits of the same name.
        const bool current = view.builtinRow < 0 && entry.name == view.kitName &&
                             entry.category == view.libraryCategory;
        // The id carries the index in the whole listing, not within the category, so showKitMenu
        // can look the entry up directly.
        items.push_back(menuItem(KitMenuId::FirstEntry + static_cast<int>(i), decodeUtf8(entry.name), current));
    }
    return items;
}

// Kits without a category come first, then one submenu per folder, each ending in its two
// commands. A folder without kits still gets its submenu, so that a kit can be saved into it.
std::vector<MenuItem> myKitsItems(const KitMenuView& view) {
    std::vector<MenuItem> items = kitItemsOf(view, "");
    for (std::size_t c = 1; c <= view.folders.size(); ++c) {
        const std::string& folder = view.folders[c - 1];
        std::vector<MenuItem> children = kitItemsOf(view, folder);
        const bool hasKits = !children.empty();
        if (hasKits) children.push_back(menuSeparator());
        // Folder 1 gets 5000 and 5001, folder 2 gets 5002 and 5003: even ids save, odd ones share.
        const int saveHere = saveHereId(static_cast<int>(c));
        children.push_back(menuItem(saveHere, L"Save this kit here"));
        children.push_back(menuItem(saveHere + 1, L"Share this category (one file)", false, !hasKits));
        items.push_back(submenu(decodeUtf8(folder), std::move(children)));
    }
    // Id 0 stands for no command; this disabled line only fills an otherwise empty list.
    if (items.empty()) items.push_back(menuItem(0, L"Save a kit and it appears here", false, true));
    items.push_back(menuSeparator());
    items.push_back(menuItem(KitMenuId::NewCategory, L"New category..."));
    return items;
}



// "Share this category (one file)": every kit of the category, not only those the menu showed.
void shareCategory(DrumPanelImpl& panel, const std::vector<LibraryEntry>& listing, const std::string& category) {
    std::vector<std::string> paths;
    for (const LibraryEntry& entry : listing) {
        if (entry.category == category) paths.push_back(entry.path);
    }
    const std::string documents = getDocumentsFolder();
    // An empty path marks a missing Documents folder and leads to the same message as a failed
    // write.
    const std::string bundle = documents.empty() ? std::string()
        : documents + "/Tumbrello/Shared/" + sanitizeFileName(category.c_str()) + ".tumbrello";
    if (!bundle.empty() && writeCategoryBundle(bundle, category, paths)) {
        showInExplorer(withBackslashes(bundle));
        return;
    }
    panel.runModal([&] { panel.window->showMessage(L"The category could not be written to Documents/Tumbrello/Shared."); });
}

// "Save this kit here": the kit as an own kit in the category folder.
void saveKitHere(DrumPanelImpl& panel, const std::string& category) {
    // The file is written from a copy; the live kit gets category 2 only once the save has
    // succeeded, so a failed save leaves it as it was.
    DrumKit copy = panel.copyEngineKit();
    copy.category = 2;
    if (panel.saveKitToLibrary(copy, category).empty()) {
        // When runModal returns false the command ends at once, without touching the panel again.
        if (!panel.runModal([&] { panel.window->showMessage(L"The kit could not be saved there."); })) return;
    } else {
        {
            std::lock_guard<std::mutex> hold(panel.engine->lock);
            panel.liveKit().setCategory(2);
        }
        // Remembered in its folder form, which is what kitItemsOf compares with the entries to set
        // the check.
        panel.libraryCategory = storedCategory(category);
    }
    panel.onKitChanged();
}

}  // namespace

// Works from the view alone, without window or engine. The ids given out here are decoded in
// showKitMenu, so both must change together.
std::vector<MenuItem> buildKitMenu(const KitMenuView& view) {
    std::vector<MenuItem> drumKits;
    std::vector<MenuItem> percussionKits;
    forEachBuiltinKit([&](int row, bool) {
        // The id uses the table row, not the position shown, because showKitMenu passes it on to
        // buildBuiltinKit as the row.
        MenuItem item = menuItem(KitMenuId::FirstBuiltin + row, decodeUtf8(builtinKits[row].name),
                                 row == view.builtinRow);
        (builtinKits[row].category == 0 ? drumKits : percussionKits).push_back(std::move(item));
    });
    // The top level never shows a check: its three headers are plain.
    std::vector<MenuItem> menu(3);
    menu[0].text = L"Drum kits";
    menu[0].children = std::move(drumKits);
    menu[1].text = L"Percussion kits";
    menu[1].children = std::move(percussionKits);
    menu[2].text = L"My kits";
    menu[2].children = myKitsItems(view);
    menu.push_back(menuSeparator());
    menu.push_back(menuItem(KitMenuId::SaveAs, L"Save kit as..."));
    menu.push_back(menuItem(KitMenuId::OpenFile, L"Open a kit file..."));
    menu.push_back(menuItem(KitMenuId::ShareKit, L"Share this kit (shows its file)"));
    menu.push_back(menuSeparator());
    menu.push_back(menuItem(KitMenuId::CopyText, L"Copy kit as text"));
    menu.push_back(menuItem(KitMenuId::PasteText, L"Paste kit from text"));
    menu.push_back(menuSeparator());
    menu.push_back(menuItem(KitMenuId::OpenFolder, L"Open the kits folder"));
    menu.push_back(menuItem(KitMenuId::NewKit, L"New empty kit"));
    return menu;
}

// Gathers the view, shows the menu and decodes the chosen id by range, highest first: folder
// commands, library entries, built-in kits, then the single commands.
void DrumPanelImpl::showKitMenu() {
    if (!window) return;
    KitMenuView view;
    view.builtinRow = currentBuiltinIndex();
    view.kitName = textOf(liveKit().nameField());
    view.libraryCategory = libraryCategory;
    const std::string folder = kitsFolder();
    if (!folder.empty()) {
        view.listing = scanLibrary(folder, ".tumbrello");
        view.folders = listCategoryFolders(folder);
    }
    const std::vector<MenuItem> menu = buildKitMenu(view);
    const LogicalRect button = buttonRects[Button::KitName];
    // 0 lies in no range and matches no case, so it does nothing.
    int chosen = 0;
    if (!runModal([&] {
            // Button rectangles are logical and are scaled for the popup: a left edge of 100 at
            // scale 1.5 opens the menu at 150, just below the button.
            chosen = window->showPopupMenu(menu, static_cast<int>(uiScale * button.x),
                                           static_cast<int>(uiScale * (button.y + button.height)));
        }))
        return;

    // The listing and folders are the ones the menu showed; the engine is read afresh.
    const int g = chosen;
    // Tested first, as a listing of more than 4000 entries would make the entry range below reach
    // these ids.
    if (g >= KitMenuId::FirstFolderCommand) {
        // 5003 gives 3 / 2 + 1 = 2, the second folder, and being odd it shares; 5002 saves into
        // the same folder.
        const std::size_t c = static_cast<std::size_t>(g - KitMenuId::FirstFolderCommand) / 2 + 1;
        if (c > view.folders.size()) return;
        if (g % 2 == 1) shareCategory(*this, view.listing, view.folders[c - 1]);
        else saveKitHere(*this, view.folders[c - 1]);
        return;
    }
    if (g >= KitMenuId::FirstEntry && static_cast<std::size_t>(g - KitMenuId::FirstEntry) < view.listing.size()) {
        const LibraryEntry& entry = view.listing[static_cast<std::size_t>(g - KitMenuId::FirstEntry)];
        DrumKit kit;
        // A file that has gone or become unreadable since the scan leaves the current kit alone.
        if (!readKitFile(entry.path, kit)) return;
        loadKitRecord(kit);
        libraryCategory = storedCategory(entry.category);
        return;
    }
    if (g >= KitMenuId::FirstBuiltin && g < KitMenuId::FirstBuiltin + kBuiltinKitCount) {
        loadKitRecord(buildBuiltinKit(g - KitMenuId::FirstBuiltin));
        return;
    }
    switch (g) {
    case KitMenuId::NewCategory:
        beginTextEntry(TextEntryMode::NewCategory, L"New category", button);
        break;
    case KitMenuId::SaveAs:
        beginTextEntry(TextEntryMode::SaveKitAs, decodeUtf8(textOf(liveKit().nameField())), button);
        break;
    case KitMenuId::OpenFile: {
        std::string path;
        if (!runModal([&] { path = window->openFileDialog({"tumbrello", "tumbpad", "txt"}); })) return;
        // False keeps a single kit or sound from being copied into the library; the kits of a
        // bundle are saved there regardless.
        if (!path.empty()) openFile(path, false);
        break;
    }
    case KitMenuId::OpenFolder: {
        const std::string kits = kitsFolder();
        if (kits.empty()) break;
        // Created first, so that the shell has a folder to show even before a kit was saved.
        createFolderTree(kits);
        shellOpen(withBackslashes(kits));
        break;
    }
    case KitMenuId::CopyText:
        setClipboardText(writeKitText(copyEngineKit()));
        break;
    case KitMenuId::PasteText: {
        DrumKit kit;
        if (readKitText(getClipboardText(), kit)) {
            loadKitRecord(kit);
        } else {
            runModal([&] {
                window->showMessage(L"The clipboard does not hold a Tumbrello kit. Copy the whole text "
                                    L"that starts with TUMBRELLO: and try again.");
            });
        }
        break;
    }
    case KitMenuId::NewKit: {
        DrumKit kit;
        std::snprintf(kit.name, sizeof(kit.name), "%s", "New kit");
        loadKitRecord(kit);
        break;
    }
    case KitMenuId::ShareKit: {
        DrumKit copy = copyEngineKit();
        // Only the shared copy is turned into category 2; the live kit stays the built-in one.
        if (copy.category != 2 && copy.builtinIndex() >= 0) copy.category = 2;
        const std::string path = saveKitToLibrary(copy, libraryCategory);
        if (!path.empty()) showInExplorer(withBackslashes(path));
        break;
    }
    default:
        break;
    }
}
