// Native popup menus built from MenuItem trees.
#pragma once

#include "winpanel/MenuItem.h"

#include <windows.h>

#include <vector>

// The caller destroys the menu (DestroyMenu takes the submenus with it).
HMENU buildPopupMenu(const std::vector<MenuItem>& items);
// The label as the menu shows it literally: every '&' doubled, so none marks a mnemonic.
std::wstring menuLabel(const std::wstring& text);
