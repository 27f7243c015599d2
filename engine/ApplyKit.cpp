// Applying a kit to the running engine, and the hand-off that lets audio and MIDI threads ask for
// a built-in kit without doing the swap themselves.
#include "engine/ApplyKit.h"

#include <memory>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/KitCopy.h"
#include "engine/Numeric.h"
#include "grooves/GrooveTable.h"

namespace {

// Truncates, so a stored 60.7 counts as note 60 when mappings are compared.
int noteOf(const DrumPad& pad) { return truncClamp(loadRelaxed(pad.values[PadRow::Note]), -1, 1000); }

bool grooveInTable(int id) { return findGroove(id) >= 0; }

int firstGrooveIdOfGenre(int genre) {
    const int row = firstGrooveOfGenre(genre);
    return row >= 0 ? grooveTable()[row].id : -1;
}

}  // namespace

const GrooveLookup& grooveTableLookup() {
    static constexpr GrooveLookup table{grooveInTable, firstGrooveIdOfGenre};
    return table;
}

// The last fallback is -1 when the new genre has no groove, and applyKit passes that on to
// loadGroove.
int remappedGrooveId(int id, int newGenre, const GrooveLookup& table) {
    const int base = grooveBaseId(newGenre, grooveSlotOf(id));
    const int candidate = grooveIdOnBase(id, base);
    if (table.exists(candidate)) return candidate;
    if (table.exists(base)) return base;
    return table.firstIdOfGenre(newGenre);
}

// With pad 0 fixed at 60, the standard mapping is exactly 60 + p: pad 5 on note 65.
bool hasCustomNoteMapping(const DrumKit& kit) {
    const int first = noteOf(kit.pads[0]);
    if (first != 60) return true;
    for (int p = 0; p < kPadCount; ++p) {
        if (!(loadRelaxed(kit.pads[p].values[PadRow::Output]) == 0.0f)) return true;   // NaN too
        if (noteOf(kit.pads[p]) != first + p) return true;
    }
    return false;
}

void DrumEngine::applyKit(const DrumKit& newKit) { applyKit(newKit, grooveTableLookup()); }

// Takes the engine lock itself, and std::mutex is not recursive, so the caller must not hold it.
void DrumEngine::applyKit(const DrumKit& newKit, const GrooveLookup& table) {
    auto copy = std::make_unique<DrumKit>(newKit);   // allocated before the lock is taken
    std::lock_guard<std::mutex> hold(lock);
    const int current = kit.builtinIndex();
    const int incoming = copy->builtinIndex();
    int id = groove.id;
    // A built-in kit's row doubles as its genre. A groove picked from another genre, or a custom
    // kit on either side, leaves the groove alone.
    if (id >= 0 && current >= 0 && incoming >= 0 && groove.genre == current) {
        id = remappedGrooveId(id, incoming, table);
    }

    const int selected = kit.fxStateIndex();
    // A custom kit keeps the FX state it came with.
    if (incoming >= 0 && copy->fxStateIndex() != selected) copy->selectFxState(selected, false);
    // Tests the running kit, so this must come before the copy below overwrites it.
    if (hasCustomNoteMapping(kit)) {
        for (int p = 0; p < kPadCount; ++p) {
            for (int row : {PadRow::Output, PadRow::Note}) {
                copy->pads[p].values[row] = loadRelaxed(kit.pads[p].values[row]);
            }
        }
    }
    // Host parameter calls access these values without the lock, hence the relaxed copy.
    copyKitRelaxed(kit, *copy);
    snapRamps = true;   // a new kit starts at its own levels
    pendingFxState.store(-1, std::memory_order_relaxed);   // a host's switch was meant for the old kit
    if (id != groove.id) loadGroove(id);
    // Raised last, so whoever acquires the new count also sees the new kit.
    changeCounter.fetch_add(1, std::memory_order_acq_rel);
}

// One slot: a newer request replaces one not yet taken.
void DrumEngine::requestBuiltinKit(int row) {
    if (row < 0 || row >= kBuiltinKitCount) return;
    pendingKitRequest.store(row, std::memory_order_release);
}

// Reads and clears in one step, so no request is applied twice.
int DrumEngine::takeKitRequest() { return pendingKitRequest.exchange(-1, std::memory_order_acq_rel); }

// Allocates and waits for the lock, so it belongs on neither audio nor MIDI threads.
bool DrumEngine::applyRequestedKit() {
    const int row = takeKitRequest();
    if (row < 0) return false;
    applyKit(buildBuiltinKit(row));
    return true;
}
