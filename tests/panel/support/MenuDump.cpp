// The menu-tree dumper of the panel tests.
#include "tests/panel/support/MenuDump.h"

#include "panel/Utf8Text.h"

namespace {

// Walks a menu tree depth first and writes a parent's line before those of its children. Paths are
// built from zero-based positions, so the second child of the first item is /0/1.
void dumpLevel(const std::vector<MenuItem>& items, const std::string& path, std::string& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        const std::string here = path + "/" + std::to_string(i);
        out += here + " | ";
        if (item.separator) {
            // A separator ends its turn here, so its own id, its other flags and its children stay
            // out of the dump.
            out += "-- | 0 | separator\n";
            continue;
        }
        out += encodeUtf8(item.text) + " | " + std::to_string(item.id) + " |";
        if (item.checked) out += " checked";
        if (item.disabled) out += " disabled";
        if (item.columnBreak) out += " break";
        out += "\n";
        dumpLevel(item.children, here, out);
    }
}

}  // namespace

std::string dumpMenu(const std::vector<MenuItem>& items) {
    std::string out;
    dumpLevel(items, "", out);
    return out;
}
