// The Flair generator: part length, repetition, determinism, the default part of "House Main",
// protection, pauses, fills, the 512 cap and invariants over every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "grooves/Flair.h"
#include "grooves/GrooveBuilder.h"
#include "tests/grooves/GrooveCompare.h"

namespace {

// Exercises applyFlair directly on small hand-made grooves, and through buildGroove on grooves
// from the table. The checks tie each part back to its source groove: a written hit at step s is
// looked for at s plus a multiple of the groove's length. Helpers switch rows off so that one row
// can be watched alone. Random choices follow from the seed, so tests about chance run over a
// fixed range of seeds and count outcomes, which gives the same result on each run.
constexpr uint64_t kAllPads = ~uint64_t{0};
constexpr int kHouseMain = 0, kBolero = 262;

// Touches only the switch and the seed, so the rows keep the defaults of FlairSettings and tests
// that use this alone also pin those defaults.
FlairSettings flairOn(uint32_t seed = 1) {
    FlairSettings f;
    f.on = 1;
    f.seed = seed;
    return f;
}

// The loop clears every row, the chosen one included, so the assignment has to come after it.
// Passing settings whose howOften is 0 leaves all rows off, and only the repetition into a part
// remains.
FlairSettings onlyRow(int row, FlairRow settings, uint32_t seed = 1) {
    FlairSettings f = flairOn(seed);
    for (FlairRow& r : f.rows) r.howOften = 0;
    f.rows[row] = settings;
    return f;
}

// A groove of `steps` with a kick every 4 steps, a snare on 4 and 12 of each bar and a hat on
// every odd step.
GrooveState handGroove(int steps, int id = 5, int genre = 0) {
    // Sixteen steps give 14 events: 4 kicks on pad 0, 2 snares on pad 2 and 8 hats on pad 6.
    // Several tests rely on that count per bar. The step is stored in a uint8_t, so steps must
    // stay at 256 or below.
    GrooveState g;
    g.id = id;
    g.genre = genre;
    g.steps = steps;
    for (int s = 0; s < steps; ++s) {
        auto add = [&](int pad, float v) {
            GrooveEvent& e = g.events[g.count++];
            e.time = static_cast<float>(s);
            e.pad = static_cast<uint8_t>(pad);
            e.step = static_cast<uint8_t>(s);
            e.velocity = v;
        };
        if (s % 4 == 0) add(0, 1.0f);
        if (s % 8 == 4) add(2, 0.9f);
        if (s % 2 == 1) add(6, 0.5f);
    }
    // Steps 4 and 12 hold both a kick and a snare. Sorting puts such ties into the order of
    // grooveEventBefore, which tests that compare events by index depend on.
    std::sort(g.events, g.events + g.count, grooveEventBefore);
    return g;
}

// Bit n of mask says whether pad n has sound. The groove is built at normal speed and otherwise as
// written, so differences between two results come from the id, the flair settings or the mask.
GrooveState built(int id, const FlairSettings& flair, uint64_t mask = kAllPads) {
    GrooveState g;
    buildGroove(id, g, GrooveSpeed::Normal, kAsWritten, kAsWritten, &flair, mask);
    return g;
}

// Matches on the stored step rather than on time, so a hit shifted off the grid is still found.
// Returns the first match, or null if there is none. The pointer leads into g, so g must outlive
// it and stay unchanged.
const GrooveEvent* eventAt(const GrooveState& g, int pad, int step) {
    for (int i = 0; i < g.count; ++i) {
        if (g.events[i].pad == pad && g.events[i].step == step) return &g.events[i];
    }
    return nullptr;
}

TEST(Flair, RepeatsTheGrooveIntoAPart) {
    // howOften is 0 here, so no row acts and the part must be a plain copy of the groove,
    // repeated.
    const FlairRow off{0, 4, 2, 1.0f};
    const struct {
        int steps, partSteps;
    } cases[] = {{16, 128}, {32, 128}, {48, 144}, {64, 128}, {24, 24}, {8, 8}};
    // Lengths of 16, 32 and 64 are repeated up to 128 steps. 48 does not divide 128 and goes to
    // 144, three repeats. 24 and 8 are expected to stay as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const GrooveState groove = handGroove(c.steps);
        GrooveState part = groove;
        // The last argument is a swing of 0.1. The exact time checks below show that copied hits
        // keep their written time even on odd steps.
        applyFlair(part, onlyRow(FlairRowId::Fills, off), kAllPads, true, 0.1f);
        ASSERT_EQ(part.steps, c.partSteps);
        const int repeats = c.partSteps / c.steps;
        ASSERT_EQ(part.count, groove.count * repeats);
        for (int i = 0; i < part.count; ++i) {
            // Repeats follow one another in event order, so the index alone finds the source. With
            // 14 events per repeat, event 30 is event 30 % 14 = 2 of repeat 30 / 14 = 2, which
            // starts at step 32 for a 16-step groove.
            const GrooveEvent& source = groove.events[i % groove.count];
            const int r = i / groove.count;
            EXPECT_EQ(part.events[i].time, source.time + static_cast<float>(r * c.steps));
            EXPECT_EQ(part.events[i].step, source.step + r * c.steps);
            EXPECT_EQ(part.events[i].pad, source.pad);
            EXPECT_EQ(part.events[i].velocity, source.velocity);
        }
    }
}

TEST(Flair, DoesNothingWhenOffOrEmpty) {
    const GrooveState groove = handGroove(32);
    GrooveState off = groove;
    applyFlair(off, FlairSettings(), kAllPads, true, 0.0f);
    EXPECT_TRUE(sameGroove(off, groove));
    GrooveState empty;
    empty.steps = 32;
    applyFlair(empty, flairOn(), kAllPads, true, 0.0f);
    EXPECT_TRUE(sameGroove(empty, GrooveState{empty}));
    // With no events there is nothing to repeat, so the length stays at 32 instead of growing to
    // 128.
    EXPECT_EQ(empty.steps, 32);
    EXPECT_EQ(empty.count, 0);
}

TEST(Flair, SameSeedSamePartOtherSeedOtherPart) {
    const GrooveState first = built(kHouseMain, flairOn(1));
    EXPECT_TRUE(sameGroove(first, built(kHouseMain, flairOn(1))));
    int differing = 0;
    for (uint32_t seed : {2u, 3u, 1013904223u + 1664525u}) {
        differing += sameGroove(first, built(kHouseMain, flairOn(seed))) ? 0 : 1;
    }
    EXPECT_EQ(differing, 3);
    // The id seeds it too.
    FlairSettings f = flairOn(1);
    GrooveState a = handGroove(32, 5), b = handGroove(32, 6);
    applyFlair(a, f, kAllPads, true, 0.0f);
    applyFlair(b, f, kAllPads, true, 0.0f);
    // The two grooves differ in id by construction. Making the ids equal leaves the events as the
    // only thing that can tell them apart.
    b.id = a.id;
    EXPECT_FALSE(sameGroove(a, b));
}

bool isTom(int pad) { return pad == 14 || pad == 11 || pad == 9 || pad == 7 || pad == 5; }

TEST(Flair, DefaultPartOfHouseMain) {
    GrooveState groove;
    // Built without flair, this is the reference for the written hits. It is 32 steps long, so the
    // part holds it four times.
    buildGroove(kHouseMain, groove, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0);
    const GrooveState part = built(kHouseMain, flairOn());
    ASSERT_EQ(part.steps, 128);

    // Landing after the end-of-bar fills on 56-63 and 120-127: crash and kick on 64 and on 0.
    for (int step : {64, 0}) {
        const GrooveEvent* crash = eventAt(part, 13, step);
        const GrooveEvent* kick = eventAt(part, 0, step);
        ASSERT_TRUE(crash && kick) << step;
        EXPECT_EQ(crash->velocity, 0.9f);
        EXPECT_EQ(crash->time, static_cast<float>(step));
        EXPECT_EQ(kick->velocity, 1.0f);
    }
    // Each fill ends on a full-velocity fill pad; toms play only inside the fills.
    for (int step : {63, 127}) {
        bool loudEnd = false;
        // Pad 2 and the pads that isTom accepts. One of them at exactly full velocity on the last
        // step is enough.
        for (int pad : {2, 14, 11, 9, 7, 5}) {
            const GrooveEvent* e = eventAt(part, pad, step);
            loudEnd = loudEnd || (e != nullptr && e->velocity == 1.0f);
        }
        EXPECT_TRUE(loudEnd) << step;
    }
    int toms = 0;
    for (int i = 0; i < part.count; ++i) {
        const GrooveEvent& e = part.events[i];
        if (!isTom(e.pad)) continue;
        ++toms;
        EXPECT_TRUE((e.step >= 56 && e.step < 64) || e.step >= 120) << int(e.step);
    }
    EXPECT_GT(toms, 0);
    // Bars 1, 3, 5 and 7 only gain hits: each written hit is still there, at least as loud.
    // Variations change bars 2, 4, 6 and 8.
    int changedInVariationBars = 0;
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < groove.count; ++i) {
            const GrooveEvent& source = groove.events[i];
            const int step = source.step + 32 * r;
            const GrooveEvent* e = eventAt(part, source.pad, step);
            // True for the last 8 steps of every 64, that is 56-63 and 120-127. Fills replace hits
            // there, so a missing hit would say nothing about variations.
            const bool fillWindow = step % 64 >= 56;
            // Bars count from 0 here, so an even result means bars 1, 3, 5 and 7. A source step of
            // 20 in repeat 1 becomes step 52, which lies in bar index 3 and so counts as a
            // variation bar.
            if ((step / 16) % 2 == 0) {
                ASSERT_NE(e, nullptr) << "pad " << int(source.pad) << " step " << step;
                EXPECT_EQ(e->time, source.time + 32.0f * r);
                EXPECT_GE(e->velocity, source.velocity);
            } else if (!fillWindow) {
                // The conditional takes the whole chain of || as its test. A hit counts as changed
                // when it is gone, moved in time or quieter; a hit that only got louder does not
                // count.
                changedInVariationBars += e == nullptr || e->time != source.time + 32.0f * r ||
                                                  e->velocity < source.velocity ? 1 : 0;
            }
        }
    }
    EXPECT_GT(changedInVariationBars, 0);
    // Pad 13 without sound: no crash anywhere.
    const GrooveState noCrash = built(kHouseMain, flairOn(), kAllPads & ~(uint64_t{1} << 13));
    for (int i = 0; i < noCrash.count; ++i) EXPECT_NE(noCrash.events[i].pad, 13);
}

TEST(Flair, VariationsLeaveProtectedHitsAlone) {
    // Every bar, over the whole bar, at full amount: the strongest setting, so protection is the
    // only thing that can keep a hit unchanged for all 40 seeds.
    const FlairRow everything{1, 16, 0, 1.0f};
    int drumChanged = 0, otherKicksChanged = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const GrooveState groove = handGroove(16, 9);
        GrooveState drum = groove;
        applyFlair(drum, onlyRow(FlairRowId::Variations, everything, seed), kAllPads, true, 0.0f);
        GrooveState other = groove;
        applyFlair(other, onlyRow(FlairRowId::Variations, everything, seed), kAllPads, false, 0.0f);
        for (int r = 0; r < 8; ++r) {
            for (int i = 0; i < groove.count; ++i) {
                const GrooveEvent& e = groove.events[i];
                const int step = e.step + 16 * r;
                const GrooveEvent* d = eventAt(drum, e.pad, step);
                const GrooveEvent* o = eventAt(other, e.pad, step);
                // In handGroove all snares lie on steps 4 and 12, so in the drum case only hats
                // are left to be changed. In the other case only the kick on step 0 of each bar is
                // protected, and the kicks on 4, 8 and 12 must change at least once.
                const bool drumProtected = e.pad == 0 || (e.pad == 2 && e.step % 8 == 4);
                const bool sameInDrum = d != nullptr && d->velocity == e.velocity && d->time == step;
                const bool sameInOther = o != nullptr && o->velocity == e.velocity && o->time == step;
                if (drumProtected) {
                    EXPECT_TRUE(sameInDrum) << "seed " << seed << " pad " << int(e.pad) << " step " << step;
                } else {
                    drumChanged += sameInDrum ? 0 : 1;
                }
                if (e.pad == 0 && e.step == 0) {
                    EXPECT_TRUE(sameInOther) << "seed " << seed << " bar " << r;
                } else if (e.pad == 0) {
                    otherKicksChanged += sameInOther ? 0 : 1;
                }
            }
        }
    }
    EXPECT_GT(drumChanged, 0);
    EXPECT_GT(otherKicksChanged, 0);
}

TEST(Flair, PausesEmptyTheirWindow) {
    // Last bar of every 2, the whole bar.
    for (float amount : {0.99f, 1.0f}) {
        GrooveState part = handGroove(16);
        applyFlair(part, onlyRow(FlairRowId::Pauses, {2, 16, 0, amount}), kAllPads, true, 0.0f);
        int kicksInPauses = 0, inPlayedBars = 0;
        for (int i = 0; i < part.count; ++i) {
            const GrooveEvent& e = part.events[i];
            if ((e.step / 16) % 2 == 1) {
                EXPECT_EQ(e.pad, 0) << amount;
                ++kicksInPauses;
            } else {
                ++inPlayedBars;
            }
        }
        // Four of the eight bars are paused, with four kicks each. In a drum genre those 16 kicks
        // outlast an amount of 0.99, while 1.0 removes them too.
        EXPECT_EQ(kicksInPauses, amount < 1.0f ? 4 * 4 : 0);
        EXPECT_EQ(inPlayedBars, 4 * handGroove(16).count);
    }
    // Other genres: each hit stays with probability 0.5 * (1 - amount), the kick unprotected.
    int kept = 0, total = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        GrooveState part = handGroove(16);
        applyFlair(part, onlyRow(FlairRowId::Pauses, {1, 16, 0, 0.5f}, seed), kAllPads, false, 0.0f);
        kept += part.count;
        total += 8 * handGroove(16).count;
    }
    // 60 seeds with 8 bars of 14 hits make 6720 trials. At a chance of 0.5 * (1 - 0.5) = 0.25 the
    // standard deviation is about 0.005, so a tolerance of 0.03 leaves ample room yet still
    // notices a wrong probability.
    EXPECT_NEAR(static_cast<double>(kept) / total, 0.25, 0.03);
}

TEST(Flair, RowsRunInTheirOrder) {
    // Hits, then Fills (which clear their window first), then Pauses (which clear theirs last):
    // no extra hi-hat survives in a fill window, and paused bars stay empty.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        FlairSettings f = flairOn(seed);
        f.rows[FlairRowId::Variations].howOften = 0;
        f.rows[FlairRowId::Hits] = {1, 16, 0, 1.0f};
        f.rows[FlairRowId::Fills] = {1, 8, 2, 1.0f};
        f.rows[FlairRowId::Pauses] = {4, 16, 0, 1.0f};
        GrooveState part = handGroove(16);
        applyFlair(part, f, kAllPads, true, 0.0f);
        for (int i = 0; i < part.count; ++i) {
            const GrooveEvent& e = part.events[i];
            // The division runs first: step 118 is in bar index 7, and 7 % 4 = 3, a paused bar.
            // The paused bars are the fourth and the eighth.
            EXPECT_NE(e.step / 16 % 4, 3) << "paused bar, seed " << seed;
            // The fill window is the second half of each bar. It holds written hats on steps 9,
            // 11, 13 and 15 as well, and these must go along with the extra ones.
            if (e.step % 16 >= 8) {
                EXPECT_NE(e.pad, 6) << "hat in a fill, seed " << seed << " step " << int(e.step);
            }
        }
    }
}

TEST(Flair, FillsKeepTheFirstKickOfTheirWindow) {
    // Kicks on 8 and 12 of each filled bar: a strong fill keeps only the first, others keep both.
    for (float amount : {1.0f, 0.8f}) {
        GrooveState part = handGroove(16);
        applyFlair(part, onlyRow(FlairRowId::Fills, {2, 8, 2, amount}), kAllPads, true, 0.0f);
        for (int bar : {1, 3, 5, 7}) {
            EXPECT_NE(eventAt(part, 0, 16 * bar + 8), nullptr) << amount;
            // In bar index 3 the two kicks are on steps 56 and 60. The limit uses the same float
            // literal as the loop, so 0.8f itself falls on the side that keeps both.
            EXPECT_EQ(eventAt(part, 0, 16 * bar + 12) != nullptr, amount <= 0.8f) << amount;
        }
    }
}

TEST(Flair, ExtraHitsAvoidKickStepsInDrumGenres) {
    const GrooveState groove = handGroove(16);
    int added = 0, addedOnKicksElsewhere = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        for (bool drum : {true, false}) {
            GrooveState part = groove;
            applyFlair(part, onlyRow(FlairRowId::Hits, {1, 16, 0, 1.0f}, seed), kAllPads, drum, 0.2f);
            for (int i = 0; i < part.count; ++i) {
                const GrooveEvent& e = part.events[i];
                const GrooveEvent* source = eventAt(groove, e.pad, e.step % 16);
                // Folds the step back into the 16-step groove to find its source. A hit with its
                // written velocity is an untouched copy; what passes is either new or a written
                // hit whose velocity was altered, and both count as extra hits below.
                if (source != nullptr && source->velocity == e.velocity) continue;
                if (source == nullptr) {   // a new hit: swing on odd steps
                    EXPECT_FLOAT_EQ(e.time, e.step + (e.step % 2 == 1 ? 0.2f : 0.0f));
                    EXPECT_GE(e.velocity, 0.3f);
                    EXPECT_LT(e.velocity, 0.55f);
                }
                if (drum) ++added;
                // handGroove puts its kicks on multiples of 4. A drum genre must never gain a hit
                // there, while the other genres must do so at least once over the 20 seeds.
                if (e.step % 4 != 0) continue;
                EXPECT_FALSE(drum) << "extra hit on a kick step " << int(e.step);
                ++addedOnKicksElsewhere;
            }
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_GT(addedOnKicksElsewhere, 0);
}

TEST(Flair, FortyEightStepsMakeNineBars) {
    // Every 8 bars touches only the eighth bar (steps 112-127) of the nine.
    GrooveState part = handGroove(48);
    applyFlair(part, onlyRow(FlairRowId::Pauses, {8, 16, 0, 1.0f}), kAllPads, true, 0.0f);
    EXPECT_EQ(part.steps, 144);
    int lastBar = 0;
    for (int i = 0; i < part.count; ++i) {
        EXPECT_FALSE(part.events[i].step >= 112 && part.events[i].step < 128);
        lastBar += part.events[i].step >= 128 ? 1 : 0;
    }
    // The ninth bar, steps 128-143, starts no complete group of eight and must keep all 14 of its
    // hits.
    EXPECT_EQ(lastBar, handGroove(16).count);
}

TEST(Flair, PadsWithoutSoundGetNoExtraHits) {
    // Nothing has sound: no extra hits, no crash or kick landing; fills use the groove's own pads.
    const GrooveState groove = handGroove(16);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        GrooveState part = groove;
        FlairSettings f = flairOn(seed);
        f.rows[FlairRowId::Fills] = {2, 8, 2, 1.0f};
        // A mask of 0 marks every pad as silent, so whatever plays in the part has to come from
        // pads 0, 2 and 6 of the groove.
        applyFlair(part, f, 0, true, 0.0f);
        for (int i = 0; i < part.count; ++i) {
            const int pad = part.events[i].pad;
            EXPECT_TRUE(pad == 0 || pad == 2 || pad == 6) << pad;
        }
        // Each fill ends with a full-velocity hit on the last step of its bar.
        for (int bar : {1, 3, 5, 7}) {
            bool loudEnd = false;
            for (int pad : {0, 2, 6}) {
                const GrooveEvent* e = eventAt(part, pad, 16 * bar + 15);
                loudEnd = loudEnd || (e != nullptr && e->velocity == 1.0f);
            }
            EXPECT_TRUE(loudEnd) << "seed " << seed << " bar " << bar;
        }
    }
}

TEST(Flair, KeepsThe512EarliestEvents) {
    GrooveState g;
    g.id = 3;
    g.steps = 64;
    // 300 events spread evenly over 64 steps become 600 once the groove is repeated to 128 steps,
    // which is more than the cap of 512.
    for (int i = 0; i < 300; ++i) {
        GrooveEvent& e = g.events[g.count++];
        e.time = static_cast<float>(i) * 64.0f / 300.0f;
        e.pad = static_cast<uint8_t>(i % 7);
        e.step = static_cast<uint8_t>(e.time);
        e.velocity = 0.7f;
    }
    const GrooveState groove = g;
    FlairSettings f = flairOn();
    for (FlairRow& r : f.rows) r.howOften = 0;
    applyFlair(g, f, kAllPads, true, 0.0f);
    ASSERT_EQ(g.count, 512);
    EXPECT_EQ(g.steps, 128);
    EXPECT_EQ(g.events[299].time, groove.events[299].time);
    // The first repeat takes indexes 0-299, so the last event kept is number 511 - 300 = 211 of
    // the second repeat. The 88 latest events are dropped.
    EXPECT_EQ(g.events[511].time, groove.events[211].time + 64.0f);
}

TEST(Flair, InvariantsHoldForEveryRow) {
    FlairSettings full = flairOn(7);
    for (FlairRow& r : full.rows) r.amount = 1.0f;
    const FlairSettings settings[] = {flairOn(1), full};
    // Pads 0-31 have sound and the upper 32 do not, a case between all pads and none.
    const uint64_t kitLike = 0x00000000ffffffffull;
    for (const GrooveInfo& row : grooveTable()) {
        GrooveState plain;
        buildGroove(row.id, plain, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0);
        // The pads the groove plays by itself. Flair may use these even without their mask bit,
        // but any other pad needs it.
        std::set<int> used;
        for (int i = 0; i < plain.count; ++i) used.insert(plain.events[i].pad);
        for (const FlairSettings& f : settings) {
            for (uint64_t mask : {kAllPads, kitLike, uint64_t{0}}) {
                SCOPED_TRACE(std::string(row.name) + " seed " + std::to_string(f.seed));
                const GrooveState g = built(row.id, f, mask);
                const int expectedSteps = row.steps == 48 ? 144 : 128;
                ASSERT_EQ(g.steps, expectedSteps);
                ASSERT_GT(g.count, 0);
                ASSERT_LE(g.count, kMaxGrooveEvents);
                for (int i = 0; i < g.count; ++i) {
                    const GrooveEvent& e = g.events[i];
                    ASSERT_GE(e.time, 0.0f);
                    // Staying below the end keeps each hit inside the loop, so none falls on or
                    // past the point where the part starts again.
                    ASSERT_LE(e.time, expectedSteps - 0.01f);
                    ASSERT_LT(e.step, expectedSteps);
                    ASSERT_GT(e.time - e.step, -1.0f);
                    ASSERT_LT(e.time - e.step, 1.0f);
                    ASSERT_GE(e.velocity, 0.05f);
                    ASSERT_LE(e.velocity, 1.0f);
                    ASSERT_GT(e.length, 0.0f);
                    // The shift binds tighter than &, so this tests bit e.pad of the mask.
                    ASSERT_TRUE(used.count(e.pad) || (mask >> e.pad & 1u)) << int(e.pad);
                    if (i > 0) {
                        // Asks only that no event sorts before its predecessor, so ties are
                        // allowed.
                        ASSERT_FALSE(grooveEventBefore(e, g.events[i - 1]));
                    }
                }
            }
        }
    }
}

TEST(Flair, SpeedAppliesToThePart) {
    const GrooveState normal = built(kBolero, flairOn());
    GrooveState half;
    const FlairSettings f = flairOn();
    buildGroove(kBolero, half, GrooveSpeed::Half, kAsWritten, kAsWritten, &f, kAllPads);
    EXPECT_EQ(half.steps, 256);
    ASSERT_EQ(half.count, normal.count);
    for (int i = 0; i < half.count; ++i) {
        // Doubling each event of the normal part exactly shows that speed stretches the finished
        // part and does not alter the random choices.
        EXPECT_EQ(half.events[i].time, 2.0f * normal.events[i].time);
        // The step is cut from the doubled time, not doubled itself: a hit at time 2.9 with step 3
        // moves to 5.8 and gets step 5. The limit of 255 is the most a uint8_t holds and the last
        // step of 256.
        EXPECT_EQ(half.events[i].step, std::min(255, static_cast<int>(half.events[i].time)));
    }
}

}  // namespace
