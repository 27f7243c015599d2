// The two rules that make a kit swap keep the song: a built-in kit's groove moves to the same
// style, variation or feel of the new kit's genre, and a custom note and output mapping stays.
#pragma once

#include "engine/KitRecords.h"

// What remapping asks of the groove table.
struct GrooveLookup {
    bool (*exists)(int id);
    int (*firstIdOfGenre)(int genre);   // -1 when the genre has no groove
};

// The built-in groove table's answers.
const GrooveLookup& grooveTableLookup();

// The id of the same kind of groove (main, variation k or feel k) of the same style slot in
// newGenre; when that is missing the style's main groove, then the genre's first groove.
int remappedGrooveId(int id, int newGenre, const GrooveLookup& table);

// True when pad 0 is not on note 60, or any pad leaves main output or its note does not follow
// pad 0's note by its index.
bool hasCustomNoteMapping(const DrumKit& kit);
