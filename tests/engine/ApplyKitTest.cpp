// Swapping kits while a song plays: groove remapping, note and output mapping, the FX state rule,
// and the lock-free request that hands a kit change from audio or MIDI threads to the UI.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <cstring>
#include <thread>

#include "engine/ApplyKit.h"
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"
#include "tests/support/RealtimeProbe.h"

namespace {

// A small groove table: the ids a case says exist; a genre's first groove is its slot-0 main.
std::set<int> gTable;
// Both lookups read gTable at call time, so a test must fill it before it uses kFakeTable.
bool inTable(int id) { return gTable.count(id) != 0; }
// Gives -1 when slot 0 is absent, even if the genre has other grooves: with only 19 in the table,
// genre 1 has no first groove.
int firstOfGenre(int genre) { return inTable(16 * genre) ? 16 * genre : -1; }
const GrooveLookup kFakeTable{inTable, firstOfGenre};

// Main ids are 16 * genre + slot, and derived ids sit in ranges above them. variation(3, 4) is
// 4096 + 24 + 4 = 4124 and k must stay in 0..7; feel(3, 2) is 16384 + 48 + 2 = 16434 with k in
// 0..15. A larger k would run into the next base's ids.
constexpr int variation(int base, int k) { return 4096 + 8 * base + k; }
constexpr int feel(int base, int k) { return 16384 + 16 * base + k; }

// Writes the kit directly instead of through applyKit, so the groove is not remapped while a case
// is being set up.
void setKit(DrumEngine& engine, const DrumKit& kit) {
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.kit = kit;
}

// The genre is passed apart from the id so that a case can claim a groove of another genre. The 16
// steps are set by hand, without the table, and later serve as the sign that this very state was
// kept.
void setGroove(DrumEngine& engine, int id, int genre) {
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.groove = GrooveState();
    engine.groove.id = id;
    engine.groove.genre = genre;
    engine.groove.steps = 16;
}

// A copy of a built-in kit that no longer counts as one, since category 2 matches no built-in row.
// strcpy checks no length, so the name must fit kit.name.
DrumKit ownKit(const char* name) {
    DrumKit kit = buildBuiltinKit(2);
    std::strcpy(kit.name, name);
    kit.category = 2;
    return kit;
}

}  // namespace

TEST(ApplyKit, GrooveIdsRemapToTheSameKindInTheNewGenre) {
    struct Case {
        const char* what;
        int id;
        int newGenre;
        std::set<int> table;
        int expected;
    };
    // Id 3 is slot 3 of genre 0, so in genre 1 it becomes 16 + 3 = 19. The search goes from the
    // same variation or feel on that base, to the base itself, to the genre's first groove, to -1.
    // The last style is 16 * 22 + 15 = 367, whose slot 15 lands on id 15 in genre 0.
    const Case cases[] = {
        {"main groove, present", 3, 1, {16, 19}, 19},
        {"main groove, missing: first of genre", 3, 1, {16}, 16},
        {"variation, present", variation(3, 4), 1, {16, 19, variation(19, 4)}, variation(19, 4)},
        {"variation, missing: its base", variation(3, 4), 1, {16, 19}, 19},
        {"variation and base missing", variation(3, 4), 1, {16}, 16},
        {"feel, present", feel(3, 2), 1, {16, 19, feel(19, 2)}, feel(19, 2)},
        {"feel, missing", feel(3, 7), 1, {16, 19}, 19},
        {"last style of the last genre", 16 * 22 + 15, 0, {0, 15}, 15},
        {"variation of the last style", variation(16 * 22 + 15, 7), 0, {variation(15, 7)}, variation(15, 7)},
        {"feel of genre 12", feel(16 * 12 + 9, 15), 20, {feel(16 * 20 + 9, 15)}, feel(16 * 20 + 9, 15)},
        {"genre without grooves", 3, 5, {}, -1},
    };
    for (const Case& c : cases) {
        gTable = c.table;
        EXPECT_EQ(remappedGrooveId(c.id, c.newGenre, kFakeTable), c.expected) << c.what;
    }
}

TEST(ApplyKit, GrooveFollowsOnlyBetweenBuiltinKitsOfItsGenre) {
    // Holds id 3 and its Techno counterpart 19, so a groove that stays put does so by the rule and
    // not because its target is missing.
    gTable = {0, 3, 16, 19};
    struct Case {
        const char* what;
        DrumKit current;
        int grooveGenre;
        DrumKit next;
        bool reloaded;
    };
    // The groove moves only if both kits are built in, they differ, and the groove's genre is that
    // of the current kit. Each case after the first breaks one of these conditions.
    const Case cases[] = {
        {"House groove, House to Techno", buildBuiltinKit(0), 0, buildBuiltinKit(1), true},
        {"Jazz groove on House", buildBuiltinKit(0), 21, buildBuiltinKit(1), false},
        {"from an own kit", ownKit("Mine"), 0, buildBuiltinKit(1), false},
        {"to a renamed built-in kit", buildBuiltinKit(0), 0, ownKit("Techno 2"), false},
        {"House to House keeps the id", buildBuiltinKit(0), 0, buildBuiltinKit(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrumEngine engine;
        setKit(engine, c.current);
        setGroove(engine, 3, c.grooveGenre);
        engine.applyKit(c.next, kFakeTable);
        // A reload rebuilds the groove from the table; a kept groove is the very same state.
        EXPECT_EQ(engine.groove.id == 3 && engine.groove.steps == 16, !c.reloaded);
    }
}

TEST(ApplyKit, CustomNoteAndOutputMappingIsKept) {
    DrumKit incoming = buildBuiltinKit(2);
    incoming.pads[5].values[PadRow::Output] = 2.0f;
    // Notes run from 40 to 103, so on each pad the incoming note differs from both the default 60
    // + p and the shifted 36 + p. That makes it plain which kit a note came from.
    for (int p = 0; p < kPadCount; ++p) incoming.pads[p].values[PadRow::Note] = static_cast<float>((40 + p) % 128);

    enum Mapping { Default, ShiftedTo36, OneOutput, OneNoteOff, NanOutput };
    struct Case {
        const char* what;
        Mapping mapping;
        bool keepsCurrent;
    };
    // One differing pad is enough to keep the current notes and outputs of the whole kit; they are
    // not merged pad by pad.
    const Case cases[] = {
        {"default notes 60..123, main outputs", Default, false},
        {"pad 0 on note 36, the rest following", ShiftedTo36, true},
        {"pad 9 routed to output 3", OneOutput, true},
        {"pad 10 on note 80", OneNoteOff, true},
        {"a NaN output", NanOutput, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrumKit current = buildBuiltinKit(0);
        for (int p = 0; p < kPadCount; ++p) {
            current.pads[p].values[PadRow::Note] = static_cast<float>((c.mapping == ShiftedTo36 ? 36 : 60) + p);
        }
        if (c.mapping == OneOutput) current.pads[9].values[PadRow::Output] = 3.0f;
        // Pad 10 would have note 70 by default; 80 is also pad 20's note, so a custom mapping may
        // hold duplicates.
        if (c.mapping == OneNoteOff) current.pads[10].values[PadRow::Note] = 80.0f;
        // NaN equals nothing, not even the main output's value, so it counts as a custom setting
        // and must be carried over unchanged.
        if (c.mapping == NanOutput) current.pads[0].values[PadRow::Output] = std::numeric_limits<float>::quiet_NaN();
        DrumEngine engine;
        setKit(engine, current);
        engine.applyKit(incoming, kFakeTable);
        const DrumKit& source = c.keepsCurrent ? current : incoming;
        for (int p = 0; p < kPadCount; ++p) {
            for (int row : {PadRow::Note, PadRow::Output}) {
                const float expected = source.pads[p].values[row];
                const float got = engine.kit.pads[p].values[row];
                // The isnan branch is needed because a NaN that was kept correctly still compares
                // unequal to itself.
                ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << p << " row " << row;
            }
            // Only the Note and Output rows may come from the old kit; Level stands for the sound,
            // which follows the incoming kit.
            ASSERT_EQ(engine.kit.pads[p].values[PadRow::Level], incoming.pads[p].values[PadRow::Level]);
        }
    }
}

TEST(ApplyKit, BuiltinKitsArriveInTheCurrentFxStateOwnKitsInTheirOwn) {
    DrumEngine engine;
    DrumKit current = buildBuiltinKit(0);
    current.selectFxState(3, false);
    setKit(engine, current);

    const DrumKit techno = buildBuiltinKit(1);   // built with "Dry" selected
    engine.applyKit(techno, kFakeTable);
    EXPECT_EQ(engine.kit.fxStateIndex(), 3);
    // An FX state has no entry for master row 0, the volume, so its index is the master row minus
    // one.
    EXPECT_EQ(engine.kit.master[MasterRow::ReverbSize], techno.fxStates[3].master[MasterRow::ReverbSize - 1]);
    EXPECT_EQ(engine.kit.pads[2].values[PadRow::Reverb], techno.fxStates[3].sends[2].reverb);
    EXPECT_EQ(engine.kit.fxStates[0].master[0], techno.fxStates[0].master[0]) << "no state is overwritten";

    // The engine stands at state 3 here, so finding 1 afterwards shows that the own kit's
    // selection won.
    DrumKit mine = ownKit("Mine");
    mine.selectFxState(1, false);
    engine.applyKit(mine, kFakeTable);
    EXPECT_EQ(engine.kit.fxStateIndex(), 1);
    EXPECT_EQ(engine.kit.master[MasterRow::ReverbSize], mine.master[MasterRow::ReverbSize]);
}

TEST(ApplyKit, EachApplyMovesTheChangeCounterByOne) {
    DrumEngine engine;
    const int before = engine.changeCounter.load();
    engine.applyKit(buildBuiltinKit(0), kFakeTable);
    EXPECT_EQ(engine.changeCounter.load(), before + 1);
    // Applying the same kit again still counts as a change.
    engine.applyKit(buildBuiltinKit(0), kFakeTable);
    EXPECT_EQ(engine.changeCounter.load(), before + 2);
}

// The same against the built-in groove table and the real groove builder, from grooves that the
// table holds: the new kit gets the same kind of groove on the same style when the table has it,
// else that style's main groove, else the genre's first groove.
TEST(ApplyKit, GroovesMoveAlongTheBuiltinGrooveTable) {
    auto exists = [](int id) { return findGroove(id) >= 0; };
    // Turns the table row into an id and passes "no grooves" on as -1, as the lookup in kFakeTable
    // does.
    auto firstId = [](int genre) {
        const int row = firstGrooveOfGenre(genre);
        return row >= 0 ? grooveTable()[row].id : -1;
    };
    struct Case {
        const char* what;
        int fromKit, id, toKit;
    };
    const Case cases[] = {
        {"House Main to Trap", 0, grooveBaseId(0, 0), 6},
        {"House Main Fill to Trap", 0, grooveVariationId(grooveBaseId(0, 0), 5), 6},
        {"House Fill (stand-alone) to Techno", 0, grooveBaseId(0, 4), 1},
        {"Trap Drill to House", 6, grooveBaseId(6, 3), 0},
        {"Orchestral Bolero to Afro", 16, grooveBaseId(16, 6), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(exists(c.id));
        DrumEngine engine;
        engine.applyKit(buildBuiltinKit(c.fromKit));
        {
            // The inner block releases the lock before applyKit runs; in these tests loadGroove is
            // called with the lock held and applyKit without it.
            std::lock_guard<std::mutex> hold(engine.lock);
            engine.loadGroove(c.id);
        }
        // Without this match the groove would not follow the kit and the case would test nothing.
        ASSERT_EQ(engine.groove.genre, c.fromKit);
        const int base = grooveBaseId(c.toKit, grooveSlotOf(c.id));
        const int sameKind = grooveIdOnBase(c.id, base);
        // Derived from the table instead of written down, so the test holds when grooves are added
        // or removed.
        const int expected = exists(sameKind) ? sameKind : exists(base) ? base : firstId(c.toKit);
        engine.applyKit(buildBuiltinKit(c.toKit));
        EXPECT_EQ(engine.groove.id, expected);
        // When the new genre has no groove, the engine ends up with an empty one: genre -1 and no
        // notes.
        EXPECT_EQ(engine.groove.genre, expected >= 0 ? c.toKit : -1);
        EXPECT_EQ(engine.groove.count > 0, expected >= 0);
    }
}

TEST(KitRequest, AudioAndMidiThreadsHandOffWithoutLockingOrAllocating) {
    DrumEngine engine;
    EXPECT_EQ(engine.takeKitRequest(), -1);
    RealtimeCounts counts;
    {
        // Held until the thread has been joined, so a request that waited for this lock would
        // never return.
        std::lock_guard<std::mutex> busy(engine.lock);   // the UI holds the lock meanwhile
        std::thread midi([&] {
            // The probe lives on the requesting thread and its counts are copied out before that
            // thread ends. The join makes them readable here.
            RealtimeProbe probe;
            engine.requestBuiltinKit(4);
            engine.requestBuiltinKit(23);   // not a row: ignored
            engine.requestBuiltinKit(-1);
            // There is room for one request, not a queue: 4 is overwritten and never applied.
            engine.requestBuiltinKit(12);   // the latest request wins
            counts = probe.counts();
        });
        midi.join();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
    EXPECT_EQ(engine.kit.builtinIndex(), -1) << "the requesting thread applies nothing";

    const int counter = engine.changeCounter.load();
    // This is the receiving side: it takes the number, builds the kit and applies it, which moves
    // the counter once.
    EXPECT_TRUE(engine.applyRequestedKit());
    EXPECT_EQ(engine.kit.builtinIndex(), 12);
    EXPECT_EQ(engine.changeCounter.load(), counter + 1);
    EXPECT_FALSE(engine.applyRequestedKit()) << "taking clears the request";
    EXPECT_EQ(engine.takeKitRequest(), -1);
    engine.requestBuiltinKit(3);
    // takeKitRequest only hands out the number and clears it; the kit stays as it is.
    EXPECT_EQ(engine.takeKitRequest(), 3);
    EXPECT_EQ(engine.takeKitRequest(), -1);
}
