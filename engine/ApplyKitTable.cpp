// Applying kits against the built-in groove table; kept apart from the swap itself so that the
// swap can be exercised against any table.
#include "engine/ApplyKit.h"
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"

namespace {

bool grooveInTable(int id) { return findGroove(id) >= 0; }

// The genre's first row is a main or stand-alone groove, whose id is 16 · genre + slot.
int firstGrooveIdOfGenre(int genre) {
    const int row = firstGrooveOfGenre(genre);
    if (row < 0) return -1;
    for (int slot = 0; slot < 16; ++slot) {
        if (findGroove(16 * genre + slot) == row) return 16 * genre + slot;
    }
    return -1;
}

}  // namespace

const GrooveLookup& grooveTableLookup() {
    static constexpr GrooveLookup table{grooveInTable, firstGrooveIdOfGenre};
    return table;
}

void DrumEngine::applyKit(const DrumKit& newKit) { applyKit(newKit, grooveTableLookup()); }

bool DrumEngine::applyRequestedKit() {
    const int row = takeKitRequest();
    if (row < 0) return false;
    applyKit(buildBuiltinKit(row));
    return true;
}
