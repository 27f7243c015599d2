// Which built-in kit the current kit is, and the groove a kit starts with.
#include "panel/DrumPanelImpl.h"

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"

#include <cstring>

// Reads only the kit's name and category, without the lock, like every display read.
int DrumPanelImpl::currentBuiltinIndex() const {
    const DrumKit& kit = engine->kit;
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        if (builtinKits[row].category == kit.category &&
            std::strncmp(builtinKits[row].name, kit.name, sizeof(kit.name)) == 0) {
            return row;
        }
    }
    return -1;
}

// A kit that is not built in counts as genre 0.
int DrumPanelImpl::findFirstGrooveOfKit() const {
    const int row = currentBuiltinIndex();
    const int genre = row < 0 ? 0 : row;
    const auto table = grooveTable();
    for (const GrooveInfo& groove : table) {
        if (groove.genre == genre) return groove.id;
    }
    return table.empty() ? -1 : table[0].id;
}
