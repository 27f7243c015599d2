// MenuItem trees to native popup menus.
#include "winpanel/PopupMenu.h"

#include <cstdint>

// Appends each unit and a second one after an ampersand: "Cut & Paste" becomes "Cut && Paste".
std::wstring menuLabel(const std::wstring& text) {
    std::wstring label;
    label.reserve(text.size());
    for (wchar_t c : text) {
        label += c;
        if (c == L'&') label += L'&';
    }
    return label;
}

HMENU buildPopupMenu(const std::vector<MenuItem>& items) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    for (const MenuItem& item : items) {
        if (item.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (item.columnBreak) flags |= MF_MENUBARBREAK;
        if (item.checked) flags |= MF_CHECKED;
        if (item.disabled) flags |= MF_GRAYED;
        UINT_PTR idOrSubmenu = static_cast<UINT_PTR>(static_cast<intptr_t>(item.id));
        if (!item.children.empty()) {
            // Children are built first, depth first; when a submenu cannot be made, its item is
            // left out and the rest of the menu still appears.
            HMENU submenu = buildPopupMenu(item.children);
            if (submenu == nullptr) continue;
            flags |= MF_POPUP;
            idOrSubmenu = reinterpret_cast<UINT_PTR>(submenu);
        }
        const std::wstring label = menuLabel(item.text);
        // AppendMenuW hands the submenu to its parent only on success; after a failure DestroyMenu
        // on the parent would miss it, so it is freed here.
        if (!AppendMenuW(menu, flags, idOrSubmenu, label.c_str()) && (flags & MF_POPUP))
            DestroyMenu(reinterpret_cast<HMENU>(idOrSubmenu));
    }
    return menu;
}
