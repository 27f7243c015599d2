// Building grooves: lookup, swing and feel in use, doubled rows, humanising, speed, malformed
// pattern text and the 512-event cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "grooves/GrooveBuilder.h"
#include "tests/grooves/GrooveCompare.h"

namespace {

// These ids pick rows from the groove table. The humaniser's seed is also derived from the id, so
// changing one changes the expected random draws as well as the pattern.
constexpr int kHouseMain = 0, kHouseFill = 4, kTrapDrill = 99, kBolero = 262;

// The defaults leave the row's own swing and feel in use. For House Main that means swing 0.1 and
// feel 0.25. Tests that need exact grid times pass feel 0, which switches the random offsets off.
GrooveState build(int id, int speed = GrooveSpeed::Normal, float swing = kAsWritten,
                  float feel = kAsWritten) {
    GrooveState g;
    buildGroove(id, g, speed, swing, feel, nullptr, ~uint64_t{0});
    return g;
}

TEST(GrooveBuilder, HeaderOfEachBuild) {
    struct Case {
        int id;
        int speed;
        float swing, feel;
        const char* name;
        int genre, steps, count;
        float tempo, swingInUse, feelInUse;
    };
    // The last two columns hold the values in use, not the values asked for. A swing of 0.5 comes
    // back as 0.45 and -0.2 as 0; a feel of 2.0 comes back as 1.6, and NaN becomes 0 for both. The
    // lower limit applies to a requested swing, not to the row's own, so Bolero keeps its written
    // -0.333333. Speed 0 doubles the steps and 2 halves them, while 7 acts as normal speed; the
    // event count stays the same throughout.
    const Case cases[] = {
        {-1, 1, kAsWritten, kAsWritten, "No groove", -1, 0, 0, 120, 0, 0},
        {12345, 1, kAsWritten, kAsWritten, "No groove", -1, 0, 0, 120, 0, 0},
        {kHouseMain, 1, kAsWritten, 0.0f, "House Main", 0, 32, 76, 124, 0.1f, 0},
        {kHouseMain, 1, 0.45f, 0.0f, "House Main", 0, 32, 76, 124, 0.45f, 0},
        {kHouseMain, 1, 0.5f, 2.0f, "House Main", 0, 32, 76, 124, 0.45f, 1.6f},
        {kHouseMain, 1, -0.2f, -1.0f, "House Main", 0, 32, 76, 124, 0, 0},
        {kHouseMain, 1, NAN, NAN, "House Main", 0, 32, 76, 124, 0, 0},
        {kHouseMain, 0, kAsWritten, kAsWritten, "House Main", 0, 64, 76, 124, 0.1f, 0.25f},
        {kHouseMain, 2, kAsWritten, kAsWritten, "House Main", 0, 16, 76, 124, 0.1f, 0.25f},
        {kHouseMain, 7, kAsWritten, kAsWritten, "House Main", 0, 32, 76, 124, 0.1f, 0.25f},
        {kHouseFill, 2, kAsWritten, kAsWritten, "House Fill", 0, 8, 16, 124, 0.1f, 0.25f},
        {kTrapDrill, 1, kAsWritten, kAsWritten, "Trap Drill", 6, 32, 40, 142, 0, 0.1f},
        {kBolero, 1, kAsWritten, kAsWritten, "Orchestral Bolero", 16, 32, 24, 76, -0.333333f, 0.5f},
        {kBolero, 1, 0.2f, kAsWritten, "Orchestral Bolero", 16, 32, 24, 76, 0.2f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(c.id) + " speed " +
                     std::to_string(c.speed));
        const GrooveState g = build(c.id, c.speed, c.swing, c.feel);
        // An event count of 0 marks the lookups that should fail, and those must report id -1
        // instead of echoing the id asked for, such as 12345.
        EXPECT_EQ(g.id, c.count == 0 ? -1 : c.id);
        EXPECT_STREQ(g.name, c.name);
        EXPECT_EQ(g.genre, c.genre);
        EXPECT_EQ(g.steps, c.steps);
        EXPECT_EQ(g.count, c.count);
        EXPECT_EQ(g.tempo, c.tempo);
        // NaN compares unequal to everything, itself included, so the NaN case passes here only if
        // the builder has really replaced it with 0.
        EXPECT_EQ(g.swing, c.swingInUse);
        EXPECT_EQ(g.feel, c.feelInUse);
    }
}

// Offset of every event from its grid step at feel 0.
void expectOffsets(const GrooveState& g, float oddOffset) {
    for (int i = 0; i < g.count; ++i) {
        const GrooveEvent& e = g.events[i];
        // The step field keeps the written position while the time carries the swing. Step 7 at
        // swing 0.1 is expected at 7.1, and step 3 at -0.333333 at about 2.666667, still with step
        // 3. This holds at normal speed; at the other speeds the step is taken from the scaled
        // time.
        const float expected = static_cast<float>(e.step) + (e.step % 2 == 1 ? oddOffset : 0.0f);
        EXPECT_FLOAT_EQ(e.time, expected) << "pad " << int(e.pad) << " step " << int(e.step);
        // Two steps is the plain length at normal speed. Feel varies it at random and speed scales
        // it.
        EXPECT_EQ(e.length, 2.0f);
    }
}

TEST(GrooveBuilder, SwingMovesOddSteps) {
    expectOffsets(build(kHouseMain, 1, kAsWritten, 0.0f), 0.1f);
    expectOffsets(build(kHouseMain, 1, 0.45f, 0.0f), 0.45f);
    expectOffsets(build(kHouseMain, 1, 0.5f, 0.0f), 0.45f);
    expectOffsets(build(kBolero, 1, kAsWritten, 0.0f), -0.333333f);   // a third of a step early
    expectOffsets(build(kBolero, 1, 0.0f, 0.0f), 0.0f);
    const GrooveState bolero = build(kBolero, 1, kAsWritten, 0.0f);
    // Makes sure Bolero has hits on odd steps. Without them both of its offset checks above would
    // pass without testing a negative swing at all.
    int odd = 0;
    for (int i = 0; i < bolero.count; ++i) odd += bolero.events[i].step % 2;
    EXPECT_GT(odd, 0);
}

TEST(GrooveBuilder, DoubledRowPlaysEachHitTwiceWithoutSwing) {
    // Row 102 is pad 2 doubled: "ooxX" on steps 28-31. Swing 0.3 moves plain odd steps only.
    const GrooveState g = build(kTrapDrill, 1, 0.3f, 0.0f);
    // The cell letters set the velocity: o is 0.6, x is 0.8 and X is 1.0.
    const float written[] = {0.6f, 0.6f, 0.8f, 1.0f};
    for (int step = 28; step < 32; ++step) {
        std::vector<GrooveEvent> hits;
        for (int i = 0; i < g.count; ++i) {
            // Both strokes of a doubled cell carry the same step number, so filtering on the step
            // finds the pair. The events are sorted by time, which puts the main stroke at index 0
            // and its repeat at index 1.
            if (g.events[i].pad == 2 && g.events[i].step == step) hits.push_back(g.events[i]);
        }
        // This has to be an ASSERT: it leaves the test before hits[1] is read from a vector that
        // may be too short.
        ASSERT_EQ(hits.size(), 2u) << step;
        EXPECT_EQ(hits[0].time, static_cast<float>(step));
        EXPECT_EQ(hits[0].velocity, written[step - 28]);
        EXPECT_EQ(hits[1].time, static_cast<float>(step) + 0.5f);
        // The repeat is played at 88 percent of the main stroke, so an x of 0.8 is followed by
        // 0.704.
        EXPECT_FLOAT_EQ(hits[1].velocity, 0.88f * written[step - 28]);
    }
    // The plain hi-hat row's odd steps do carry the swing.
    for (int i = 0; i < g.count; ++i) {
        if (g.events[i].pad == 6 && g.events[i].step == 3) {
            EXPECT_FLOAT_EQ(g.events[i].time, 3.3f);
        }
    }
}

// The humaniser's generator written out from its other seed form, B = 2654435769 * (id + 1).
struct Reference {
    // The generator's whole state. It must stay an unsigned 32-bit value, because the sequence
    // relies on the multiplication wrapping modulo 2 to the power 32.
    uint32_t x;
    // Advances the state, then maps 16 of its middle bits onto -1 to 1: a value of 0 gives -1, and
    // 65535 / 32767.5 - 1 gives 1.
    float draw() {
        x = 1664525u * x + 1013904223u;
        return static_cast<float>((x >> 9) % 65536u) / 32767.5f - 1.0f;
    }
};

// Returns the first match in event order, so for a doubled cell in a built groove that is the
// earlier stroke. The pointer leads into g, so g must outlive it and stay unchanged while it is
// used.
const GrooveEvent* eventAt(const GrooveState& g, int pad, int step) {
    for (int i = 0; i < g.count; ++i) {
        if (g.events[i].pad == pad && g.events[i].step == step) return &g.events[i];
    }
    return nullptr;
}

TEST(GrooveBuilder, HumanisingFollowsTheSeededGenerator) {
    // House Main in text order: 8 kicks, then the clap (pad 3) on steps 4, 12, 20, 28, then the
    // closed hat (pad 6) on steps 0, 2, 4, 6, 7, ... Checked: the first kick, the first clap
    // (a backbeat, which plays late) and the hat on odd step 7 (swing 0.1, softer).
    const float feel = 0.9f;
    const GrooveState g = build(kHouseMain, 1, kAsWritten, feel);
    Reference ref{2654435769u * 1u};
    // Each event uses three draws, in the order time, velocity, length. Draws are handed out in
    // text order, before sorting: kicks take rows 0 to 7, claps 8 to 11, and the hats on steps 0,
    // 2, 4 and 6 take 12 to 15, which leaves row 16 for the hat on step 7. That is also why the
    // events are looked up by pad and step and not by index.
    float u[17][3];
    for (auto& draws : u) {
        for (float& d : draws) d = ref.draw();
    }
    const GrooveEvent* kick = eventAt(g, 0, 0);
    const GrooveEvent* clap = eventAt(g, 3, 4);
    const GrooveEvent* hat = eventAt(g, 6, 7);
    ASSERT_TRUE(kick && clap && hat);
    // A hit on step 0 that draws a negative offset is held at 0, since no event may start before
    // the groove does.
    EXPECT_FLOAT_EQ(kick->time, std::max(0.0f, 0.09f * u[0][0] * feel));
    EXPECT_FLOAT_EQ(kick->velocity, std::min(1.0f, 1.0f + 0.14f * feel * u[0][1]));
    EXPECT_FLOAT_EQ(kick->length, 2.0f * (1.0f + 0.35f * feel * u[0][2]));
    // The backbeat delay grows with feel: 0.06 * 0.9 puts the clap 0.054 steps late, and the
    // random part then moves it by up to 0.081 either way.
    EXPECT_FLOAT_EQ(clap->time, 4.0f + (0.06f + 0.09f * u[8][0]) * feel);
    // Feel scales the random offset but not the swing, so the centre stays at 7.1 whatever the
    // feel.
    EXPECT_FLOAT_EQ(hat->time, 7.1f + 0.09f * u[16][0] * feel);
    // Odd steps lose 6 percent of velocity at feel 1. Here 0.8 * (1 - 0.054) gives about 0.757
    // before the random part is applied.
    EXPECT_FLOAT_EQ(hat->velocity, 0.8f * (1.0f - 0.06f * feel) * (1.0f + 0.14f * feel * u[16][1]));

    // Another id seeds another sequence: House Fill (id 4) starts from 2654435769 * 5.
    const GrooveState fill = build(kHouseFill, 1, kAsWritten, feel);
    Reference other{2654435769u * 5u};
    const float first = other.draw();
    ASSERT_NE(eventAt(fill, 0, 0), nullptr);
    EXPECT_FLOAT_EQ(eventAt(fill, 0, 0)->time, std::max(0.0f, 0.09f * first * feel));
}

// Times of the hits of `first` and `second` written on one step, as pairs.
std::vector<std::pair<float, float>> stackedTimes(const GrooveState& g, int first, int second) {
    std::vector<std::pair<float, float>> pairs;
    for (int i = 0; i < g.count; ++i) {
        const GrooveEvent* other = g.events[i].pad == first ? eventAt(g, second, g.events[i].step) : nullptr;
        if (other != nullptr) pairs.push_back({g.events[i].time, other->time});
    }
    return pairs;
}

// Equal times don't count as later, because such a pair has not been put out of order.
int laterFirst(const std::vector<std::pair<float, float>>& pairs) {
    return static_cast<int>(std::count_if(pairs.begin(), pairs.end(), [](auto p) { return p.first > p.second; }));
}

TEST(GrooveBuilder, ChokePartnersWrittenAtOneTimeKeepTheirWrittenOrder) {
    PadChokeGroups hats;
    // Puts the four pads in one choke group, so the builder treats them as partners whose order
    // matters.
    for (int pad : {6, 8, 10, 26}) hats.group[pad] = 1;
    // House Main writes a closed-hat ghost under each of its open hats, the closed hat first.
    for (float feel : {kAsWritten, 1.6f}) {
        SCOPED_TRACE(feel);
        GrooveState free, kept;
        buildGroove(kHouseMain, free, GrooveSpeed::Normal, kAsWritten, feel, nullptr, ~uint64_t{0});
        buildGroove(kHouseMain, kept, GrooveSpeed::Normal, kAsWritten, feel, nullptr, ~uint64_t{0}, &hats);
        ASSERT_EQ(stackedTimes(free, 6, 10).size(), 8u);
        // The unordered build must contain at least one reversed pair; otherwise the zero expected
        // of the ordered build would prove nothing.
        EXPECT_GT(laterFirst(stackedTimes(free, 6, 10)), 0) << "humanising alone lets closed hats land after";
        EXPECT_EQ(laterFirst(stackedTimes(kept, 6, 10)), 0);
        // Only which of the two lands first changes: the same times, every other field in place.
        ASSERT_EQ(kept.count, free.count);
        // Partners trade times and nothing else. If a closed hat lands at 6.03 and its open hat at
        // 5.98, the ordered build gives 5.98 to the closed one and 6.03 to the open one, while
        // velocity and length stay with their pads.
        std::vector<float> freeTimes, keptTimes;
        for (int i = 0; i < free.count; ++i) {
            freeTimes.push_back(free.events[i].time);
            keptTimes.push_back(kept.events[i].time);
            const GrooveEvent& e = free.events[i];
            const GrooveEvent* same = eventAt(kept, e.pad, e.step);
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(same->velocity, e.velocity);
            EXPECT_EQ(same->length, e.length);
            if (e.pad != 6 && e.pad != 10) {
                EXPECT_EQ(same->time, e.time) << "pad " << int(e.pad);
            }
        }
        std::sort(freeTimes.begin(), freeTimes.end());
        // Only the free times were sorted by hand, so equality shows two things: the set of times
        // is unchanged, and the ordered build is still sorted after the trades.
        EXPECT_EQ(keptTimes, freeTimes);
    }
    // Written order, not pad order; a hit written at another time (a doubled stroke half a step
    // later) and pads of another group are not reordered.
    const GrooveInfo openFirst{7, 0, 7, "Open first", "Main", 120, 0.0f, 1.6f, 16u,
                               "10:x-x-x-x-x-x-x-x-;6:x-x-x-x-x-x-x-x-;108:-x---x---x---x--;3:x-x-x-x-x-x-x-x-"};
    PadChokeGroups withClap = hats;
    // Pad 3 shares its steps with pads 10 and 6 but sits in another group. Pad 8 is in their group
    // but is written on steps 1, 5, 9 and 13, where they are silent. Neither may be moved.
    withClap.group[3] = 2;
    GrooveState free, kept;
    buildGrooveFromRow(openFirst, free, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0);
    buildGrooveFromRow(openFirst, kept, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0, &withClap);
    // Pad 10 goes first here because its row comes first in the text, although its number is
    // higher than 6.
    const auto freePairs = stackedTimes(free, 10, 6), keptPairs = stackedTimes(kept, 10, 6);
    ASSERT_EQ(keptPairs.size(), 8u);
    EXPECT_GT(laterFirst(freePairs), 0);
    EXPECT_EQ(laterFirst(keptPairs), 0);
    auto timesOf = [](const GrooveState& g, int pad) {
        std::vector<float> times;
        for (int i = 0; i < g.count; ++i) {
            if (g.events[i].pad == pad) times.push_back(g.events[i].time);
        }
        return times;
    };
    for (int pad : {8, 3}) EXPECT_EQ(timesOf(kept, pad), timesOf(free, pad)) << "pad " << pad;
}

TEST(GrooveBuilder, HumanisedBoundsHoldForEveryRowSpeedAndFeel) {
    for (const GrooveInfo& row : grooveTable()) {
        for (int speed : {0, 1, 2}) {
            // A feel of 50 lies far outside the range and is limited to 1.6, so the bounds must
            // hold for it too.
            for (float feel : {kAsWritten, 0.3f, 1.0f, 1.6f, 50.0f}) {
                SCOPED_TRACE(std::string(row.name) + " speed " + std::to_string(speed) + " feel " +
                             std::to_string(feel));
                const GrooveState g = build(row.id, speed, kAsWritten, feel);
                // The factor is read from the resulting step count, not from the requested speed,
                // because double speed leaves some grooves at their normal length. A 32-step row
                // gives 2.0 when it comes back with 64 steps and 0.5 with 16.
                const float factor = g.steps == static_cast<int>(row.steps) ? 1.0f
                                     : g.steps > static_cast<int>(row.steps) ? 2.0f : 0.5f;
                ASSERT_GT(g.count, 0);
                ASSERT_LE(g.count, kMaxGrooveEvents);
                bool moved = false;
                for (int i = 0; i < g.count; ++i) {
                    const GrooveEvent& e = g.events[i];
                    ASSERT_GE(e.time, 0.0f);
                    // The limit of 0.01 steps before the end applies before scaling, so a 32-step
                    // row at half speed may reach 63.98 of its 64 steps.
                    ASSERT_LE(e.time, (static_cast<float>(row.steps) - 0.01f) * factor);
                    ASSERT_LT(e.time, static_cast<float>(g.steps));
                    ASSERT_GE(e.velocity, 0.05f);
                    ASSERT_LE(e.velocity, 1.0f);
                    ASSERT_GT(e.length, 0.0f);
                    ASSERT_LT(e.pad, 64);
                    // Scaled events take their step from the scaled time. At normal speed the two
                    // can differ, since an early hit keeps its written step.
                    if (factor != 1.0f) {
                        ASSERT_EQ(e.step, static_cast<int>(e.time));
                    }
                    if (i > 0) {
                        // Neighbours may tie; the check fails only when a later entry strictly
                        // belongs before the one ahead of it.
                        ASSERT_FALSE(grooveEventBefore(e, g.events[i - 1]));
                    }
                    // A changed length is the sign of humanising, because swing and speed alone
                    // leave it at exactly 2 times the factor.
                    moved = moved || e.length != 2.0f * factor;
                }
                EXPECT_EQ(moved, g.feel > 0.0f);
            }
        }
    }
}

TEST(GrooveBuilder, SpeedScalesTimesAndLengths) {
    const GrooveState normal = build(kHouseMain);
    const GrooveState half = build(kHouseMain, GrooveSpeed::Half);
    const GrooveState fast = build(kHouseMain, GrooveSpeed::Double);
    ASSERT_EQ(half.count, normal.count);
    ASSERT_EQ(fast.count, normal.count);
    EXPECT_EQ(half.steps, 64);
    EXPECT_EQ(fast.steps, 16);
    for (int i = 0; i < normal.count; ++i) {
        // Scaling by 2 or 0.5 is exact in binary floating point, so plain equality is right here.
        // Comparing index by index also requires that scaling keeps the event order.
        EXPECT_EQ(half.events[i].time, 2.0f * normal.events[i].time);
        EXPECT_EQ(half.events[i].length, 2.0f * normal.events[i].length);
        EXPECT_EQ(fast.events[i].time, 0.5f * normal.events[i].time);
        EXPECT_EQ(fast.events[i].length, 0.5f * normal.events[i].length);
        EXPECT_EQ(half.events[i].velocity, normal.events[i].velocity);
    }
    EXPECT_EQ(build(kHouseFill, GrooveSpeed::Double).steps, 8);
}

TEST(GrooveBuilder, DoubleSpeedLeavesOddOrShortGroovesAlone) {
    // 15 steps cannot be halved evenly, and 6 would shrink to 3. Both must come back as at normal
    // speed, while half speed still works and gives 30 and 12. With 6 steps the remaining cells of
    // the pattern are ignored.
    for (uint32_t steps : {15u, 6u}) {
        const char* pattern = "0:X-x-X-x-X-x-X-x;6:xxxxxxxxxxxxxxx";
        const GrooveInfo row{7, 0, 7, "Odd", "Main", 120, 0.1f, 0.5f, steps, pattern};
        GrooveState normal, fast, half;
        buildGrooveFromRow(row, normal, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0);
        buildGrooveFromRow(row, fast, GrooveSpeed::Double, kAsWritten, kAsWritten, nullptr, 0);
        buildGrooveFromRow(row, half, GrooveSpeed::Half, kAsWritten, kAsWritten, nullptr, 0);
        EXPECT_TRUE(sameGroove(normal, fast)) << steps;
        EXPECT_EQ(half.steps, static_cast<int>(2 * steps));
    }
}

TEST(GrooveBuilder, SameIdAndFeelGiveIdenticalEvents) {
    for (const GrooveInfo& row : grooveTable()) {
        const GrooveState first = build(row.id, 1, kAsWritten, 1.2f);
        // Uses a different id, speed, swing and feel, so any generator state carried from one
        // build to the next would show up in the second result.
        build(kBolero, 0, 0.3f, 0.4f);   // something else in between
        const GrooveState again = build(row.id, 1, kAsWritten, 1.2f);
        EXPECT_TRUE(sameGroove(first, again)) << row.name;
    }
}

TEST(GrooveBuilder, ARebuildReplacesEverythingOfTheOldGroove) {
    GrooveState g;
    buildGroove(kHouseMain, g, 1, kAsWritten, kAsWritten, nullptr, 0);
    // Rebuilding with an id that finds nothing is the strictest case: the House Main events and
    // header must give way to the default state.
    buildGroove(-1, g, 1, kAsWritten, kAsWritten, nullptr, 0);
    EXPECT_TRUE(sameGroove(g, GrooveState()));
}

struct PatternCase {
    std::string text;
    int steps;
    // The expected return value: false means reading stopped early. Rows read before that point
    // still keep their hits.
    bool complete;
    std::vector<std::pair<int, float>> padAndTime;   // events in text order
};

TEST(GroovePattern, MalformedTextStopsOrSkipsSafely) {
    // The last two digits of a row number name the pad, and 100 or more doubles the row: 163 is
    // pad 63 doubled and 2147483648 is pad 48 doubled. Digits beyond the integer range must not
    // upset this, and leading zeros don't count as doubling. An unusable pad skips its row,
    // whereas broken syntax ends the reading. A dot is a hit, but an unknown letter such as q is a
    // rest.
    const PatternCase cases[] = {
        {"", 16, true, {}},
        {"0:X", 16, true, {{0, 0}}},
        {"0:X;", 16, true, {{0, 0}}},
        {"0:", 16, true, {}},
        {" \t+7:-x", 16, true, {{7, 1.25f}}},
        {"-0:X", 16, true, {{0, 0}}},
        {"0X--;1:X", 16, false, {}},            // no ":" after the number
        {":X", 16, false, {}},                   // no number
        {"abc", 16, false, {}},
        {"-", 16, false, {}},
        {"12", 16, false, {}},                   // the number runs into the end of the text
        {"0:X;;1:X", 16, false, {{0, 0}}},       // an empty row stops reading
        {"0:X;x", 16, false, {{0, 0}}},
        {"0:XXXX", 2, true, {{0, 0}, {0, 1.25f}}},   // cells past the steps are ignored
        {"3:-X-x-o-.-q-", 16, true, {{3, 1.25f}, {3, 3.25f}, {3, 5.25f}, {3, 7.25f}}},
        {"-5:X;1:X", 16, true, {{1, 0}}},        // a negative row names no pad
        {"64:X;99:X;63:X", 16, true, {{63, 0}}},   // pads past 63 add nothing
        {"163:-X", 16, true, {{63, 1}, {63, 1.5f}}},   // doubled, no swing
        {"99999999999999999999999999999902:X-", 16, true, {{2, 0}, {2, 0.5f}}},
        {"0000000000000000000000000000000002:-X", 16, true, {{2, 1.25f}}},
        {"2147483648:X", 16, true, {{48, 0}, {48, 0.5f}}},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.text);
        GrooveState g;
        g.count = 0;
        EXPECT_EQ(parseGroovePattern(c.text, c.steps, 0.25f, g), c.complete);
        ASSERT_EQ(g.count, static_cast<int>(c.padAndTime.size()));
        for (int i = 0; i < g.count; ++i) {
            EXPECT_EQ(g.events[i].pad, c.padAndTime[i].first);
            // Parsing alone does not sort, so events are compared in text order. Swing 0.25 is
            // exact in binary, which makes times such as 1.25 safe to compare with plain equality.
            EXPECT_EQ(g.events[i].time, c.padAndTime[i].second);
        }
    }
}

TEST(GroovePattern, NeverReadsPastTheText) {
    // A view that ends inside the text: the cells after its end are not part of it.
    const std::string text = "0:XXXXXXXX";
    GrooveState g;
    // The five characters "0:XXX" hold three cells, though the string behind the view goes on with
    // more hits.
    EXPECT_TRUE(parseGroovePattern(std::string_view(text).substr(0, 5), 16, 0.0f, g));
    EXPECT_EQ(g.count, 3);
    GrooveState cut;
    // The view holds just "0". The colon that would make the row valid is the next character in
    // memory, so reading one too far would turn the expected false into true.
    EXPECT_FALSE(parseGroovePattern(std::string_view(text).substr(0, 1), 16, 0.0f, cut));
    EXPECT_EQ(cut.count, 0);
}

TEST(GroovePattern, KeepsTheFirst512Hits) {
    std::string text;
    // Ten rows of 64 hits make 640, which is 128 over the cap.
    for (int row = 0; row < 10; ++row) text += std::to_string(row) + ":" + std::string(64, 'x') + ";";
    GrooveState g;
    parseGroovePattern(text, 64, 0.0f, g);
    ASSERT_EQ(g.count, 512);
    EXPECT_EQ(g.events[511].pad, 7);   // rows 0-7 fill the 512 slots
    EXPECT_EQ(g.events[511].step, 63);

    // Doubled rows: the 512th slot takes a plain hit; its double is dropped.
    std::string doubled = "0:" + std::string(63, '-') + "X;";
    // The single plain hit makes the count odd, so the cap falls inside a pair. After 1 + 3 * 128
    // = 385 events, 127 slots remain: 63 full pairs and the main stroke of step 63.
    for (int row = 0; row < 5; ++row) doubled += "101:" + std::string(64, 'o') + ";";
    GrooveState d;
    parseGroovePattern(doubled, 64, 0.0f, d);
    ASSERT_EQ(d.count, 512);
    EXPECT_EQ(d.events[511].time, 63.0f);
    EXPECT_EQ(d.events[510].time, 62.5f);
    // The full 0.6 of an o shows that the last slot holds the main stroke; its repeat would have
    // 0.528.
    EXPECT_EQ(d.events[511].velocity, 0.6f);

    const GrooveInfo busy{1, 0, 1, "Busy", "Main", 120, 0.0f, 0.0f, 64, text.c_str()};
    GrooveState built;
    buildGrooveFromRow(busy, built, GrooveSpeed::Normal, kAsWritten, kAsWritten, nullptr, 0);
    EXPECT_EQ(built.count, 512);
    // In text order the steps start again at 0 after every 64 hits, so this passes only if the
    // build sorts the capped events.
    for (int i = 1; i < built.count; ++i) {
        EXPECT_FALSE(grooveEventBefore(built.events[i], built.events[i - 1]));
    }
}

}  // namespace
