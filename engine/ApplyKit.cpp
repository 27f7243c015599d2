// Applying a kit to the running engine, and the hand-off that lets audio and MIDI threads ask for
// a built-in kit without doing the swap themselves.
#include "engine/ApplyKit.h"

#include <memory>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/KitCopy.h"
#include "engine/Numeric.h"

namespace {

// Id ranges of the groove id scheme: main grooves, then variations, then feels.
constexpr int kFirstVariationId = 4096;
constexpr int kFirstFeelId = 16384;
constexpr int kStylesPerGenre = 16;

int noteOf(const DrumPad& pad) { return truncClamp(loadRelaxed(pad.values[PadRow::Note]), -1, 1000); }

}  // namespace

int remappedGrooveId(int id, int newGenre, const GrooveLookup& table) {
    int style = 0;
    if (id < kFirstVariationId) {
        style = id % kStylesPerGenre;
    } else if (id < kFirstFeelId) {
        style = ((id - kFirstVariationId) / 8) % kStylesPerGenre;
    } else {
        style = ((id - kFirstFeelId) / 16) % kStylesPerGenre;
    }
    const int base = newGenre * kStylesPerGenre + style;
    int candidate = base;
    if (id >= kFirstFeelId) {
        candidate = kFirstFeelId + 16 * base + (id - kFirstFeelId) % 16;
    } else if (id >= kFirstVariationId) {
        candidate = kFirstVariationId + 8 * base + (id - kFirstVariationId) % 8;
    }
    if (table.exists(candidate)) return candidate;
    if (table.exists(base)) return base;
    return table.firstIdOfGenre(newGenre);
}

bool hasCustomNoteMapping(const DrumKit& kit) {
    const int first = noteOf(kit.pads[0]);
    if (first != 60) return true;
    for (int p = 0; p < kPadCount; ++p) {
        if (!(loadRelaxed(kit.pads[p].values[PadRow::Output]) == 0.0f)) return true;   // NaN too
        if (noteOf(kit.pads[p]) != first + p) return true;
    }
    return false;
}

void DrumEngine::applyKit(const DrumKit& newKit, const GrooveLookup& table) {
    auto copy = std::make_unique<DrumKit>(newKit);   // allocated before the lock is taken
    std::lock_guard<std::mutex> hold(lock);
    const int current = kit.builtinIndex();
    const int incoming = copy->builtinIndex();
    int id = groove.id;
    if (id >= 0 && current >= 0 && incoming >= 0 && groove.genre == current) {
        id = remappedGrooveId(id, incoming, table);
    }

    const int selected = kit.fxStateIndex();
    if (incoming >= 0 && copy->fxStateIndex() != selected) copy->selectFxState(selected, false);
    if (hasCustomNoteMapping(kit)) {
        for (int p = 0; p < kPadCount; ++p) {
            for (int row : {PadRow::Output, PadRow::Note}) {
                copy->pads[p].values[row] = loadRelaxed(kit.pads[p].values[row]);
            }
        }
    }
    copyKitRelaxed(kit, *copy);
    if (id != groove.id) loadGroove(id);
    changeCounter.fetch_add(1, std::memory_order_acq_rel);
}

void DrumEngine::requestBuiltinKit(int row) {
    if (row < 0 || row >= kBuiltinKitCount) return;
    pendingKitRequest.store(row, std::memory_order_release);
}

int DrumEngine::takeKitRequest() { return pendingKitRequest.exchange(-1, std::memory_order_acq_rel); }
