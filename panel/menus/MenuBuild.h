// Small builders of MenuItem trees and the menu trees that need no window, for the panel's
// popup menus and for tests and benchmarks that look at them.
#pragma once

#include "engine/BuiltinKits.h"
#include "library/LibraryScan.h"
#include "winpanel/MenuItem.h"

#include <cstring>
#include <string>
#include <vector>

// A fixed-size name field of a record as text, never read past the field.
template <std::size_t N>
std::string textOf(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

inline MenuItem menuItem(int id, std::wstring text, bool checked = false, bool disabled = false) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    item.checked = checked;
    item.disabled = disabled;
    return item;
}

inline MenuItem menuSeparator() {
    MenuItem item;
    item.separator = true;
    return item;
}

// A submenu header (id 0), checked when one of its direct items is.
inline MenuItem submenu(std::wstring text, std::vector<MenuItem> children) {
    MenuItem item;
    item.text = std::move(text);
    for (const MenuItem& child : children) item.checked = item.checked || child.checked;
    item.children = std::move(children);
    return item;
}

// The built-in kits in kit-number order (drum kits, then percussion kits): visit(row, newKind),
// newKind true for the first percussion kit, where the menus put a separator.
template <class Visit>
void forEachBuiltinKit(Visit&& visit) {
    for (int m = 0; m < kBuiltinKitCount; ++m) {
        const int row = builtinKitByNumber(m);
        const bool newKind = m > 0 && builtinKits[builtinKitByNumber(m - 1)].category != builtinKits[row].category;
        visit(row, newKind);
    }
}

// The shell takes paths with backslashes only.
std::string withBackslashes(std::string path);

// Creates the folder with all missing parents; a failure is left to whatever writes there next.
void createFolderTree(const std::string& folderUtf8);

// A library category as it is remembered: the folder name it is stored under.
std::string storedCategory(const std::string& category);

namespace KitMenuId {
enum : int {
    SaveAs = 1, OpenFile = 2, OpenFolder = 3, CopyText = 4, PasteText = 5, NewKit = 6,
    ShareKit = 7, NewCategory = 8, FirstBuiltin = 100, FirstEntry = 1000, FirstFolderCommand = 5000,
};
}
constexpr int kMaxListedKits = 2000;
// "Save this kit here" of category folder c (1, 2, ...); its "Share this category" is one more.
constexpr int saveHereId(int folder) { return 4998 + 2 * folder; }

// What the kit menu shows, captured before it opens.
struct KitMenuView {
    int builtinRow = -1;              // the current kit's built-in row, -1 when none
    std::string kitName;              // UTF-8
    std::string libraryCategory;
    std::vector<LibraryEntry> listing;
    std::vector<std::string> folders;
};
std::vector<MenuItem> buildKitMenu(const KitMenuView& view);

namespace GrooveMenuId {
enum : int { NoGroove = 1, FirstSpeed = 10, FirstSwing = 20, FirstFeel = 30, FirstGroove = 100 };
}

// What the groove menu shows: the engine's groove controls, read for display.
struct GrooveMenuView {
    int builtinRow = -1;
    int grooveId = -1;
    int speed = 1;
    float swing = 99.0f;
    float feel = 99.0f;
};
std::vector<MenuItem> buildGrooveMenu(const GrooveMenuView& view);
