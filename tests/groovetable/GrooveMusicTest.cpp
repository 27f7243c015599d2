// Musical properties of the groove table: main grooves carry their style at a typical tempo,
// variations and feels change what their names say against their main groove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/groovetable/GrooveGrid.h"

using namespace groovetest;

namespace {

// Looks up a groove by id through findGroove, whose result indexes grooveTable(). An unknown id
// records a failure but does not stop the test: the function falls back to row 0 so that the
// returned reference stays valid, which needs a table with at least one row. Later failures for
// the same id may then come from comparing with the wrong row.
const GrooveInfo& rowOf(int id) {
    const int r = findGroove(id);
    EXPECT_GE(r, 0) << id;
    return grooveTable()[static_cast<size_t>(r < 0 ? 0 : r)];
}

// Only a row that is its own base (id equal to baseId) can match, so a variation or stand-alone
// groove with the same name is passed over. Returns null when no style has the name, so callers
// assert on the result before they dereference it.
const GrooveInfo* styleNamed(const std::string& name) {
    for (const GrooveInfo& row : grooveTable())
        if (row.id == row.baseId && name == row.name) return &row;
    return nullptr;
}

// These helpers build the predicates that countHits takes: the first two choose rows by pad
// category, the next two choose steps.
auto kicks(int g) { return padsOf(g, {"kick"}); }
auto backbeats(int g) { return padsOf(g, {"snare", "clap"}); }
// The step is folded to its place in a 16-step bar, so {4, 12} also matches steps 20 and 28 of a
// two-bar grid. The set is captured by value because the predicate outlives the argument.
auto stepsIn(std::set<int> wanted) { return [wanted](int j, char) { return wanted.count(j % 16) > 0; }; }
// Unlike stepsIn, this matches one absolute step of the whole grid, not the same place in every
// bar.
auto at(int step) { return [step](int j, char) { return j == step; }; }

// Every bar has the kick on all four beats.
bool fourOnTheFloor(const GrooveInfo& row) {
    const Grid g = Grid::of(row);
    // Compares a total: 32 steps need 4 * 32 / 16 = 8 kick cells on the beats. Cells are counted
    // per row, so two kick rows sounding on one beat count twice.
    return countHits(g, kicks(row.genre), stepsIn({0, 4, 8, 12})) == 4 * g.steps / 16;
}

TEST(GrooveMusic, MainGroovesPlayAtATypicalTempoForTheirGenre) {
    struct Range { int low, high; };
    // Indexed by genre number, with both ends allowed. A new genre needs its pair at the matching
    // position; a missing pair at the end would be filled with zeros and fail every groove of that
    // genre.
    const Range ranges[kGrooveGenreCount] = {
        {118, 128}, {122, 145}, {128, 145}, {160, 180}, {155, 175}, {80, 100}, {128, 155}, {80, 130},
        {110, 135}, {70, 140}, {64, 94}, {70, 200}, {70, 140}, {90, 130}, {80, 140}, {70, 130},
        {66, 150}, {88, 124}, {80, 135}, {118, 155}, {70, 155}, {60, 220}, {64, 205}};
    for (const GrooveInfo& row : grooveTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.tempo, ranges[row.genre].low);
        EXPECT_LE(row.tempo, ranges[row.genre].high);
        // Stand-alone grooves have a negative baseId and no style to compare with. Main grooves
        // pass through here too and are compared with themselves.
        if (row.baseId >= 0) {
            EXPECT_EQ(row.tempo, rowOf(row.baseId).tempo) << "a variation plays at its style's tempo";
            EXPECT_EQ(row.swing, rowOf(row.baseId).swing) << "and with its swing";
        }
    }
}

TEST(GrooveMusic, MainGroovesCarryTheirStyle) {
    for (const GrooveInfo& row : grooveTable()) {
        if (row.id != row.baseId) continue;
        SCOPED_TRACE(row.name);
        const std::string name = row.name;
        const Grid g = Grid::of(row);
        EXPECT_GT(countHits(g, kicks(row.genre), anyStep()), 0) << "every main groove has its low drum";
        if (row.genre == 0) {
            EXPECT_TRUE(fourOnTheFloor(row));
        }
        // The exceptions are matched by exact name, so renaming one of these three rows puts it
        // under the four-on-the-floor check.
        if ((row.genre == 1 || row.genre == 2) && name != "Techno Broken" && name != "Trance Breakdown" &&
            name != "Trance Half Break") {
            EXPECT_TRUE(fourOnTheFloor(row));
        }
        if (row.genre == 6) {   // trap sits on a half-time backbeat: three of every bar, never two or four
            // countHits passes the pad (key % 100) and the raw row key. Testing n < 100 leaves out
            // the doubled rows, so a roll on the snare or clap neither breaks the rule nor
            // satisfies it.
            auto plainBackbeat = [](int pad, int n, const std::string&) {
                const std::string_view c = categoryOf(6, pad);
                return n < 100 && (c == "snare" || c == "clap");
            };
            // Ghost strokes written '.' are tolerated on beats two and four; any louder stroke
            // there fails.
            EXPECT_EQ(countHits(g, plainBackbeat, [](int j, char c) { return (j % 16 == 4 || j % 16 == 12) && c != '.'; }), 0);
            for (int bar = 0; bar < g.steps / 16; ++bar)
                EXPECT_GT(countHits(g, plainBackbeat, at(16 * bar + 8)), 0) << "bar " << bar;
        }
    }

    // From here on single styles are looked up by name. A failed ASSERT_TRUE leaves the whole
    // test, so one missing style also skips the checks on the styles after it.
    const GrooveInfo* twoStep = styleNamed("DnB Two Step");
    ASSERT_TRUE(twoStep);
    const Grid dnb = Grid::of(*twoStep);
    EXPECT_EQ(dnb.at(0, 0), 'X');
    EXPECT_NE(dnb.at(0, 10), '-');
    EXPECT_EQ(countHits(dnb, kicks(3), stepsIn({4, 12})), 0);
    EXPECT_EQ(countHits(dnb, padsOf(3, {"snare"}), stepsIn({4, 12})), 2 * dnb.steps / 16);

    const GrooveInfo* trap = styleNamed("Trap Main");
    ASSERT_TRUE(trap);
    const Grid t = Grid::of(*trap);
    EXPECT_GE(countHits(t, [](int pad, int n, const std::string&) { return n >= 100 && categoryOf(6, pad) == "hat"; }, anyStep()), 2)
        << "hat rolls";
    // Counts cells over all hat rows, doubled ones included: a 32-step groove needs at least 16,
    // wherever they fall.
    EXPECT_GE(countHits(t, padsOf(6, {"hat"}), anyStep()), t.steps / 2) << "hats on every eighth";

    const GrooveInfo* son = styleNamed("Latin Son Clave");
    ASSERT_TRUE(son);
    // The clave is read from pad 23. map::at throws if that row is absent, which fails the test.
    // The expected text has hits on steps 0, 6 and 12 in the first bar, then 20 and 24 in the
    // second.
    std::string clave = Grid::of(*son).rows.at(23);
    EXPECT_EQ(clave, "x-----x-----x-------x---x-------") << "three-two son clave";

    const GrooveInfo* maqsum = styleNamed("Maqsum");
    ASSERT_TRUE(maqsum);
    const Grid m = Grid::of(*maqsum);
    EXPECT_EQ(countHits(m, [](int p, int, const std::string&) { return p == 0; }, stepsIn({0, 8})), m.steps / 8) << "doum";
    EXPECT_EQ(countHits(m, [](int p, int, const std::string&) { return p == 2; }, stepsIn({2, 6, 12})), 3 * m.steps / 16) << "tek";

    const GrooveInfo* rock = styleNamed("Rock Main");
    ASSERT_TRUE(rock);
    const Grid r = Grid::of(*rock);
    EXPECT_EQ(countHits(r, [](int p, int, const std::string&) { return p == 2; }, stepsIn({4, 12})), 2 * r.steps / 16);
    EXPECT_EQ(countHits(r, [](int p, int, const std::string&) { return p == 0; }, stepsIn({0})), r.steps / 16);

    const GrooveInfo* swing = styleNamed("Jazz Swing");
    ASSERT_TRUE(swing);
    // An exact float comparison, so the table has to hold this very literal; a third written with
    // more digits would differ.
    EXPECT_EQ(swing->swing, -0.333333f);
    // Spang-a-lang on the ride: the quarter notes and the skip notes before two and four, two
    // and four the loudest, the skip notes the lightest.
    std::string ride = Grid::of(*swing).rows.at(15).substr(0, 16);
    // Keeps the original cells before the next line flattens every hit to 'x'. The rhythm is
    // compared on the flattened text, the loudness on this copy.
    const std::string played = ride;
    std::replace_if(ride.begin(), ride.end(), [](char c) { return c != '-'; }, 'x');
    EXPECT_EQ(ride, "x---x--xx---x--x") << "spang-a-lang on the ride";
    auto loud = [&](int j) { return velocityOf(played[static_cast<size_t>(j)]); };
    EXPECT_GT(loud(4), loud(0));
    EXPECT_EQ(loud(12), loud(4));
    EXPECT_LT(loud(7), loud(8));
    EXPECT_LT(loud(15), loud(0));
    EXPECT_EQ(Grid::of(*swing).rows.at(8).substr(0, 16), "----x-------x---") << "hat foot on two and four";
}

double velocitySpread(const Grid& g) {
    std::vector<double> v;
    for (const auto& [n, cells] : g.rows)
        for (char c : cells)
            if (velocityOf(c) > 0.0) v.push_back(velocityOf(c));
    double mean = 0.0, var = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    for (double x : v) var += (x - mean) * (x - mean);
    return std::sqrt(var / static_cast<double>(v.size()));
}

// Share of all hits that miss a quarter-note step: "x---x--x" gives one in three. The cast comes
// before the division, which would otherwise be done in integers and drop the fraction.
double offBeatShare(const Grid& g) {
    const int all = countHits(g, anyPad(), anyStep());
    return static_cast<double>(countHits(g, anyPad(), [](int j, char) { return j % 4 != 0; })) / all;
}

// One variation or feel against its main groove, cut or repeated to the same length.
void checkAgainstMain(const GrooveInfo& row) {
    SCOPED_TRACE(row.name);
    const GrooveInfo& mainRow = rowOf(row.baseId);
    const int gen = row.genre;
    const Grid v = Grid::of(row);
    // The main groove is tiled to the variation's length so that totals and cells line up step by
    // step. Closed hats under open ones are removed because variations do not carry them; left in,
    // they would show up as differences.
    const Grid m = withoutHatsUnderOpenOnes(Grid::of(mainRow).tiled(v.steps), gen);
    const std::string kind = row.variationName;
    const int hits = countHits(v, anyPad(), anyStep()), mainHits = countHits(m, anyPad(), anyStep());
    auto count = [&](const Grid& g, auto pick, auto when) { return countHits(g, pick, when); };
    if (kind == "Variation") {
        // Integer arithmetic: a main groove of 40 hits allows a difference of 40 / 4 + 4 = 14, so
        // 26 to 54 hits pass.
        EXPECT_LE(std::abs(hits - mainHits), mainHits / 4 + 4) << "keeps the groove's density";
    } else if (kind == "Busy") {
        EXPECT_GT(hits, mainHits);
    } else if (kind == "Intro" || kind == "Sparse") {
        EXPECT_LT(hits, mainHits);
    } else if (kind == "Break") {
        EXPECT_LT(count(v, kicks(gen), anyStep()), count(m, kicks(gen), anyStep()));
    } else if (kind == "Fill") {
        // The last eight steps of the grid, for example steps 24 to 31 of a two-bar fill.
        auto lastHalfBar = [&](int j, char) { return j >= v.steps - 8; };
        if (isDrumGenre(gen)) {
            const int fill = count(v, padsOf(gen, {"snare", "tom"}), lastHalfBar);
            EXPECT_GE(fill, 3);
            EXPECT_GT(fill, count(m, padsOf(gen, {"snare", "tom"}), lastHalfBar));
        } else {
            // A percussion fill runs through the last half bar on the groove's own drums and lands
            // on an accent; it brings in no instrument the groove does not play.
            for (const auto& [n, cells] : v.rows) EXPECT_TRUE(m.rows.count(n)) << "pad " << n;
            auto drums = padsOf(gen, {"snare", "clap", "perc", "tom", "kick"});
            for (int j = v.steps - 8; j < v.steps; ++j) EXPECT_GT(count(v, drums, at(j)), 0) << "step " << j;
            EXPECT_GT(count(v, drums, [&](int j, char c) { return j == v.steps - 1 && c == 'X'; }), 0);
        }
    } else if (kind == "Crash in") {
        EXPECT_GT(count(v, padsOf(gen, {"cym"}), at(0)), count(m, padsOf(gen, {"cym"}), at(0)));
    } else if (kind == "Half time") {
        EXPECT_EQ(count(v, backbeats(gen), [](int j, char c) { return (j % 16 == 4 || j % 16 == 12) && c != '.'; }), 0);
        EXPECT_GE(count(v, backbeats(gen), stepsIn({8})), v.steps / 16);
        // Checks the main groove, not the variation: without a backbeat on two or four there, the
        // half-time feel would change nothing.
        EXPECT_GT(count(m, backbeats(gen), stepsIn({4, 12})), 0);
    } else if (kind == "Tight") {
        // The limit is the smaller of the two: a main feel of 1.6 allows up to 0.1, while one of
        // 0.05 allows only 0.05.
        EXPECT_LE(row.feel, std::min(mainRow.feel, 0.1f));
    } else if (kind == "Loose") {
        EXPECT_GT(row.feel, mainRow.feel);
    } else if (kind == "Ghost notes") {
        // Quiet strokes join where the groove leaves room, on its own voices (a drum kit's snare
        // or hi-hat foot may join them); nothing else changes.
        auto quiet = [](int, char c) { return c == '.'; };
        EXPECT_GT(count(v, anyPad(), quiet), count(m, anyPad(), quiet));
        for (const auto& [n, cells] : v.rows) {
            const bool joins = isDrumGenre(gen) && (categoryOf(gen, n % 100) == "snare" || n == 8);
            EXPECT_TRUE(m.rows.count(n) || joins) << "pad " << n;
            for (int j = 0; j < v.steps; ++j) {
                // Grid::at returns '-' for a row the main groove lacks, so a joining row may hold
                // nothing but rests and '.' cells.
                if (cells[static_cast<size_t>(j)] != m.at(n, j)) {
                    EXPECT_TRUE(m.at(n, j) == '-' && cells[static_cast<size_t>(j)] == '.') << n << " " << j;
                }
            }
        }
    } else if (kind == "Open hats") {
        EXPECT_GT(count(v, padsOf(gen, {"ohat"}), anyStep()), count(m, padsOf(gen, {"ohat"}), anyStep()));
    } else if (kind == "Ride") {
        // The time leaves the hat (or a bell) for the ride; a hi-hat foot on two and four stays.
        auto hat = [&](const Grid& g) { return count(g, padsOf(gen, {"hat"}), anyStep()); };
        // True when every hat cell is pad 8 on beat two or four, found by comparing the two
        // totals. A groove with no hats also qualifies (0 equals 0), and its ride variation must
        // then stay without hats.
        auto footChick = [&](const Grid& g) {
            return count(g, padsOf(gen, {"hat"}), anyStep()) == count(g, [](int pad, int, const std::string&) { return pad == 8; }, stepsIn({4, 12}));
        };
        EXPECT_GT(count(v, padsOf(gen, {"ride"}), anyStep()), count(m, padsOf(gen, {"ride"}), anyStep()));
        if (footChick(m)) {
            EXPECT_EQ(hat(v), hat(m));
        } else {
            EXPECT_LT(hat(v), hat(m));
        }
    } else if (kind == "Syncopated") {
        // Compares shares rather than counts, so merely adding hits in the same proportion does
        // not pass as syncopation.
        EXPECT_GT(offBeatShare(v), offBeatShare(m));
    } else if (kind == "Accents") {
        EXPECT_GT(velocitySpread(v), velocitySpread(m));
    }
    // Only these two kinds may change the feel. A variation name that matches no branch above gets
    // this check alone.
    if (kind != "Tight" && kind != "Loose") {
        EXPECT_EQ(row.feel, mainRow.feel);
    }
}

TEST(GrooveMusic, VariationsAndFeelsDoWhatTheirNamesSay) {
    for (const GrooveInfo& row : grooveTable()) {
        if (row.baseId >= 0 && row.id != row.baseId) checkAgainstMain(row);
    }
}

TEST(GrooveMusic, StandAloneGroovesDoTheirJob) {
    for (const GrooveInfo& row : grooveTable()) {
        if (row.baseId >= 0) continue;
        SCOPED_TRACE(row.name);
        const std::string name = row.name;
        const Grid g = Grid::of(row);
        // The ending of the name picks the rule. A stand-alone groove ending in neither "Fill" nor
        // "Waltz" is held to the roller rule below, including its 32 steps.
        if (name.ends_with("Fill")) {
            // The second half of a fill is busier on snare and toms than its first half.
            auto drums = padsOf(row.genre, {"snare", "tom"});
            EXPECT_GT(countHits(g, drums, [&](int j, char) { return j >= g.steps / 2; }),
                      countHits(g, drums, [&](int j, char) { return j < g.steps / 2; }));
        } else if (name.ends_with("Waltz")) {
            EXPECT_EQ(row.steps, 48u);
            // Three beats in a bar of twelve steps: nothing lands on a four-four beat grid alone.
            EXPECT_EQ(countHits(g, kicks(row.genre), [](int j, char) { return j % 12 != 0; }), 0);
        } else {
            // Rollers and rolls run over two bars and keep one sound rolling: a double-stroke row,
            // or a pad on at least every eighth.
            EXPECT_EQ(row.steps, 32u);
            bool rolling = false;
            for (const auto& [n, cells] : g.rows) {
                // Matching on the raw key counts one row at a time, so hits spread over several
                // pads do not add up to a roll. In 32 steps a plain row needs 16 hits; a doubled
                // row qualifies by its key.
                const int hits = countHits(g, [n](int, int key, const std::string&) { return key == n; }, anyStep());
                rolling = rolling || n >= 100 || hits >= g.steps / 2;
            }
            EXPECT_TRUE(rolling);
        }
    }
}

}  // namespace
