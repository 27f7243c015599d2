// One line per menu node, for golden comparisons of menu trees:
// "path | text | id | flags" with flags from "checked", "disabled", "separator", "break".
#pragma once

#include "winpanel/MenuItem.h"

#include <string>
#include <vector>

std::string dumpMenu(const std::vector<MenuItem>& items);
