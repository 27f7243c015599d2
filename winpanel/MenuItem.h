// One node of a popup menu; a menu is a list of these (its top level).
#pragma once

#include <string>
#include <vector>

// Interface text is UTF-16: std::wstring holds UTF-16 units on Windows.
struct MenuItem {
    int id = 0;                       // returned when chosen; 0 is never a command
    std::wstring text;                // shown literally: '&' is an ampersand, not a mnemonic
    bool checked = false;
    bool disabled = false;            // greyed; a greyed submenu does not open
    bool separator = false;           // every other field is then ignored
    bool columnBreak = false;         // starts a new column, after a vertical line
    std::vector<MenuItem> children;   // not empty: the item opens this submenu
};
