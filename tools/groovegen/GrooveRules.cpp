// Variation and feel rules. Each rule changes what its name says and nothing it does not need to.
#include "tools/groovegen/GrooveRules.h"

#include "engine/BuiltinPadLayouts.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace groovegen {
namespace {

std::string_view categoryOf(int genre, int pad) {
    if (genre < 0 || genre >= kBuiltinLayoutKits || pad < 0 || pad >= kBuiltinLayoutPads) return {};
    return kBuiltinPadLayouts[genre][pad].category;
}

bool isOffBeat(int step) { return step % 4 != 0; }

char softer(char c) {
    switch (c) {
        case 'X': return 'x';
        case 'x': return 'o';
        case 'o': return '.';
        default: return c;
    }
}

std::vector<int> keysWhere(const PatternGrid& grid, auto&& pred) {
    std::vector<int> keys;
    for (const auto& entry : grid.rows)
        if (grid.hitsOf(entry.first) > 0 && pred(entry.first)) keys.push_back(entry.first);
    return keys;
}

// Fill phrases over the last eight steps: key and cells. Doubled snare rows are rolls.
struct FillPhrase {
    std::array<std::pair<int, const char*>, 5> rows;
};
constexpr FillPhrase kFills[] = {
    {{{{2, "xo-----X"}, {14, "--xx----"}, {11, "----xx--"}, {7, "------X-"}, {-1, ""}}}},
    {{{{2, "x.x.xxXX"}, {-1, ""}, {-1, ""}, {-1, ""}, {-1, ""}}}},
    {{{{2, "x-x-----"}, {14, "----x---"}, {11, "-----x--"}, {7, "------x-"}, {5, "-------X"}}}},
    {{{{2, "x-x-----"}, {102, "----o-xX"}, {-1, ""}, {-1, ""}, {-1, ""}}}},
    {{{{14, "xx------"}, {11, "--xx----"}, {9, "----xx--"}, {7, "------xX"}, {-1, ""}}}},
    {{{{2, "X--x--x-"}, {14, "-x------"}, {7, "----x--X"}, {11, "-------x"}, {-1, ""}}}},
    {{{{2, "x---x-xx"}, {105, "--o-----"}, {7, "-----x--"}, {-1, ""}, {-1, ""}}}},
};
constexpr int kFillCount = static_cast<int>(std::size(kFills));
// Triplet feel: the fill sits on the beat and the last triplet of each beat.
constexpr FillPhrase kTripletFill = {{{{2, "x--xx---"}, {14, "---x----"}, {11, "----x--x"}, {7, "-------X"}, {-1, ""}}}};
// For grooves already thick with snare and toms: a roll with the toms answering it.
constexpr FillPhrase kDenseFill = {{{{2, "x.x.xxXX"}, {14, "-x-x----"}, {11, "----x-x-"}, {7, "------xX"}, {5, "-------x"}}}};
constexpr FillPhrase kDenseTripletFill = {{{{2, "x--xx--x"}, {14, "x--x----"}, {11, "----x--x"}, {7, "-------X"}, {5, "---x----"}}}};

void clearWindow(PatternGrid& grid, int from, int to, int genre);

int fillHits(const PatternGrid& grid, int from, int genre) {
    int n = 0;
    for (const auto& [key, cells] : grid.rows)
        if (isFillPad(genre, key % 100))
            for (int j = from; j < grid.steps; ++j) n += cells[static_cast<size_t>(j)] != '-' ? 1 : 0;
    return n;
}

void playFill(PatternGrid& grid, int from, const FillPhrase& phrase, int genre) {
    clearWindow(grid, from, grid.steps, genre);
    for (const auto& [key, cells] : phrase.rows) {
        if (key < 0) continue;
        for (int j = 0; j < 8; ++j)
            if (cellVelocity(cells[j]) > 0.0) grid.set(key, from + j, cells[j]);
    }
}

double velocitySpread(const PatternGrid& grid) {
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (const auto& entry : grid.rows)
        for (char c : entry.second)
            if (cellVelocity(c) > 0.0) { sum += cellVelocity(c); squares += cellVelocity(c) * cellVelocity(c); ++n; }
    if (n == 0) return 0.0;
    const double mean = sum / n;
    return squares / n - mean * mean;
}

// The clave and the bells that carry a Latin or West African groove's timeline never stop.
bool isTimelinePad(int genre, int pad) {
    return (genre == 12 && (pad == 23 || pad == 15 || pad == 22)) || (genre == 13 && pad == 15);
}

void clearWindow(PatternGrid& grid, int from, int to, int genre) {
    const int kick = kickKey(grid, genre);
    for (auto& [key, cells] : grid.rows) {
        if (isTimelinePad(genre, key)) continue;
        for (int j = from; j < to; ++j)
            if (!(key == kick && j == from)) cells[static_cast<size_t>(j)] = '-';
    }
}

void moveHit(PatternGrid& grid, int key, int from, int to) {
    const char c = grid.get(key, from);
    grid.set(key, from, '-');
    grid.set(key, to, c);
}

PatternGrid withoutGhosts(const PatternGrid& main, int genre) {
    PatternGrid r = main;
    for (auto& [key, cells] : r.rows)
        if (!isKickPad(genre, key % 100))
            std::replace(cells.begin(), cells.end(), '.', '-');
    return r;
}

// Doubled rows played as single strokes.
void singleStrokes(PatternGrid& r) {
    std::vector<int> doubled;
    for (const auto& entry : r.rows)
        if (entry.first >= 100) doubled.push_back(entry.first);
    for (int key : doubled) {
        for (int j = 0; j < r.steps; ++j)
            if (r.has(key, j) && !r.has(key % 100, j)) r.set(key % 100, j, r.get(key, j));
        r.clearRow(key);
    }
}

}  // namespace

bool isKickPad(int genre, int pad) { return categoryOf(genre, pad) == "kick"; }
bool isBackbeatPad(int genre, int pad) {
    const auto c = categoryOf(genre, pad);
    return c == "snare" || c == "clap";
}
bool isHatPad(int genre, int pad) { return categoryOf(genre, pad) == "hat"; }
bool isFillPad(int genre, int pad) {
    const auto c = categoryOf(genre, pad);
    return c == "snare" || c == "tom";
}

int timeKeeperKey(const PatternGrid& grid, int genre) {
    int best = -1, bestHits = 0;
    for (const auto& entry : grid.rows) {
        const int key = entry.first;
        if (key >= 100 || !(isHatPad(genre, key) || categoryOf(genre, key) == "ride")) continue;
        const int h = grid.hitsOf(key);
        if (h > bestHits) { best = key; bestHits = h; }
    }
    return best;
}

int backbeatKey(const PatternGrid& grid, int genre) {
    int best = -1, bestScore = 0;
    for (const auto& entry : grid.rows) {
        const int key = entry.first;
        if (key >= 100 || !isBackbeatPad(genre, key)) continue;
        int score = 0;
        for (int j = 0; j < grid.steps; ++j)
            if (grid.has(key, j)) score += (j % 8 == 4) ? 16 : (grid.get(key, j) == '.' ? 0 : 1);
        if (score > bestScore) { best = key; bestScore = score; }
    }
    return best;
}

int kickKey(const PatternGrid& grid, int genre) {
    int best = -1, bestHits = 0;
    for (const auto& entry : grid.rows) {
        const int key = entry.first;
        if (key >= 100 || !isKickPad(genre, key)) continue;
        const int h = grid.hitsOf(key);
        if (h > bestHits) { best = key; bestHits = h; }
    }
    return best;
}

bool hasBackbeatOnTwoAndFour(const PatternGrid& grid, int genre) {
    const int bb = backbeatKey(grid, genre);
    return bb >= 0 && grid.has(bb, 4) && grid.has(bb, 12) && !grid.has(bb, 8);
}

PatternGrid tileTo(const PatternGrid& grid, int steps) {
    PatternGrid r;
    r.steps = steps;
    for (const auto& [key, cells] : grid.rows)
        for (int j = 0; j < steps; ++j) r.set(key, j, cells[static_cast<size_t>(j % grid.steps)]);
    return r;
}

PatternGrid deriveVariation(const PatternGrid& main, int k, const RuleContext& ctx) {
    PatternGrid r = main;
    const int g = ctx.genre;
    const int n = main.steps;
    const int last = n - 16;
    const int kick = kickKey(main, g);
    const int bb = backbeatKey(main, g);
    const int hat = timeKeeperKey(main, g);
    switch (k) {
        case 1: {  // Variation: a kick pickup, an open hat and a drag in the last bar
            const int pickA = ctx.triplet ? 11 : 10, pickB = ctx.triplet ? 15 : 14;
            if (kick >= 0) {
                if (!r.has(kick, last + pickA)) r.set(kick, last + pickA, 'o');
                else if (!r.has(kick, last + pickB)) r.set(kick, last + pickB, 'o');
                else r.set(kick, last + pickA, '-');
            }
            const int open = last + (ctx.triplet ? 15 : 14);
            if (hat >= 0 && r.has(hat, open)) r.set(hat, open, '-');
            if (!r.has(kOpenHatPad, open)) r.set(kOpenHatPad, open, 'o');
            if (bb >= 0 && !r.has(bb, last + 15 - (ctx.triplet ? 8 : 0)))
                r.set(bb, last + 15 - (ctx.triplet ? 8 : 0), '.');
            break;
        }
        case 2: {  // Busy: the time keeper in 16ths, an extra kick and snare ghost in every bar
            if (hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (!r.has(hat, j) && (!ctx.triplet || j % 4 == 3 || j % 4 == 0)) r.set(hat, j, '.');
            for (int b = 0; b < n; b += 16) {
                const int kStep = b + (ctx.triplet ? 11 : 14), gStep = b + (ctx.triplet ? 7 : 10);
                if (kick >= 0 && !r.has(kick, kStep)) r.set(kick, kStep, 'o');
                if (bb >= 0 && !r.has(bb, gStep)) r.set(bb, gStep, '.');
            }
            break;
        }
        case 3: {  // Intro: kick and time keeper alone, the rest comes in with the last bar
            const int until = n >= 32 ? last : 12;
            for (auto& [key, cells] : r.rows) {
                const int pad = key % 100;
                if (isKickPad(g, pad) || key == hat || isTimelinePad(g, key)) continue;
                for (int j = 0; j < until; ++j) cells[static_cast<size_t>(j)] = '-';
            }
            if (hat >= 0)
                for (int j = 0; j < until; ++j)
                    if (j % 4 != 0) r.set(hat, j, '-');
            if (r.hits() >= main.hits())
                for (auto& [key, cells] : r.rows)
                    if (!isKickPad(g, key % 100) && !isTimelinePad(g, key))
                        for (int j = 0; j < until; ++j) cells[static_cast<size_t>(j)] = '-';
            break;
        }
        case 4: {  // Break: the kicks drop out but for the downbeat, a lone downbeat goes too
            for (auto& [key, cells] : r.rows)
                if (isKickPad(g, key % 100))
                    for (int j = 1; j < n; ++j) cells[static_cast<size_t>(j)] = '-';
            if (r.rows == main.rows)
                for (auto& [key, cells] : r.rows)
                    if (isKickPad(g, key % 100)) cells[0] = '-';
            break;
        }
        case 5: {  // Fill: the last half bar becomes a fill down the drums
            const int from = n - 8;
            const int index = ctx.fill >= 0 ? ctx.fill : (g * 7 + ctx.slot * 3) % kFillCount;
            playFill(r, from, ctx.triplet ? kTripletFill : kFills[index % kFillCount], g);
            if (fillHits(r, from, g) <= fillHits(main, from, g))
                playFill(r, from, ctx.triplet ? kDenseTripletFill : kDenseFill, g);
            break;
        }
        case 6: {  // Crash in: crash and kick together on the downbeat
            r.set(kCrashPad, 0, 'X');
            if (hat >= 0) r.set(hat, 0, '-');
            if (main.has(kRidePad, 0)) r.set(kRidePad, 0, '-');
            if (kick >= 0) r.set(kick, 0, 'X');
            break;
        }
        case 7: {  // Half time: one backbeat per bar on beat three, the kicks make room
            for (int b = 0; b < n; b += 16) {
                for (const int key : keysWhere(main, [&](int key) { return key < 100 && isBackbeatPad(g, key); })) {
                    if (!main.has(key, b + 4) && !main.has(key, b + 12)) continue;
                    r.set(key, b + 4, '-');
                    r.set(key, b + 12, '-');
                    r.set(key, b + 8, 'X');
                }
                if (kick >= 0) {
                    bool moved = false;
                    for (const int s : {4, 8, 12})
                        if (r.has(kick, b + s)) { r.set(kick, b + s, '-'); moved = true; }
                    if (moved) r.set(kick, b + (ctx.triplet ? 11 : 10), 'x');
                }
            }
            break;
        }
        default: break;
    }
    return r;
}

PatternGrid deriveFeel(const PatternGrid& main, int k, const RuleContext& ctx) {
    const int g = ctx.genre;
    const int n = main.steps;
    const int kick = kickKey(main, g);
    const int bb = backbeatKey(main, g);
    const int hat = timeKeeperKey(main, g);
    PatternGrid r = main;
    switch (k) {
        case 0: {  // Tight: ghosts and double strokes go, the time keeper plays even
            r = withoutGhosts(main, g);
            singleStrokes(r);
            if (r.rows == main.rows && hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (r.get(hat, j) == 'o' || r.get(hat, j) == 'X') r.set(hat, j, 'x');
            break;
        }
        case 1: {  // Loose: the off-beats of the time keeper lean back and soften
            if (hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (isOffBeat(j) && r.has(hat, j)) r.set(hat, j, softer(r.get(hat, j)));
            if (r.rows == main.rows)
                for (auto& [key, cells] : r.rows)
                    if (!isKickPad(g, key % 100))
                        for (int j = 0; j < n; ++j)
                            if (isOffBeat(j) && cells[static_cast<size_t>(j)] != '.') cells[static_cast<size_t>(j)] = softer(cells[static_cast<size_t>(j)]);
            break;
        }
        case 2: {  // Ghost notes: quiet backbeat strokes between the accents
            const int key = bb >= 0 && categoryOf(g, bb) == "snare" ? bb : 2;
            static constexpr int kPlaces[3][4] = {{7, 9, 15, -1}, {3, 6, 10, 14}, {2, 7, 11, 15}};
            static constexpr int kTripletPlaces[4] = {3, 7, 11, 15};
            const int* places = ctx.triplet ? kTripletPlaces : kPlaces[ctx.slot % 3];
            for (int b = 0; b < n; b += 16)
                for (int i = 0; i < 4; ++i)
                    if (places[i] >= 0 && !r.has(key, b + places[i])) r.set(key, b + places[i], '.');
            break;
        }
        case 3: {  // Sparse: off-beat sixteenths of everything but kick and backbeat go
            for (auto& [key, cells] : r.rows) {
                const int pad = key % 100;
                if (isKickPad(g, pad) || key == bb) continue;
                for (int j = 0; j < n; ++j)
                    if (j % 2 == 1 && !(ctx.triplet && j % 4 == 3 && key == hat)) cells[static_cast<size_t>(j)] = '-';
            }
            // Then the time keeper thins to the beat, a triplet one keeps its last triplet per half bar.
            if (r.hits() >= main.hits() && hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (ctx.triplet ? j % 8 == 3 || j % 16 == 7 : j % 4 != 0) r.set(hat, j, '-');
            if (r.hits() >= main.hits())
                for (auto& [key, cells] : r.rows)
                    if (!isKickPad(g, key % 100) && key != bb)
                        for (int j = 0; j < n; ++j)
                            if (j % 8 != 0) cells[static_cast<size_t>(j)] = '-';
            // A groove of kicks and backbeats alone keeps only the kicks on one and three.
            for (const int keep : {2, 8})
                if (r.hits() >= main.hits() && kick >= 0)
                    for (int j = 0; j < n; ++j)
                        if (j % keep != 0) r.set(kick, j, '-');
            break;
        }
        case 4: {  // Open hats: the time keeper opens on the off-beat eighths
            if (hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (j % 4 == 2 && r.has(hat, j) && !r.has(kOpenHatPad, j)) {
                        const char c = r.get(hat, j);
                        r.set(hat, j, '-');
                        r.set(kOpenHatPad, j, c == '.' ? 'o' : c);
                    }
            // Off-beats already open: a drum kit's second open hat swells into every bar line, other
            // kits open the sixteenth before beats two and four as well.
            constexpr int kSecondOpenHatPad = 26;
            if (r.hitsOf(kOpenHatPad) <= main.hitsOf(kOpenHatPad) && categoryOf(g, kSecondOpenHatPad) == "ohat" &&
                main.hitsOf(kSecondOpenHatPad) == 0) {
                for (int b = 0; b < n; b += 16) r.set(kSecondOpenHatPad, b + (ctx.triplet ? 15 : 14), 'o');
            } else if (r.hitsOf(kOpenHatPad) <= main.hitsOf(kOpenHatPad))
                for (int j = 0; j < n; ++j)
                    if (j % 8 == 3 && !r.has(kOpenHatPad, j)) {
                        if (hat >= 0) r.set(hat, j, '-');
                        r.set(kOpenHatPad, j, 'o');
                    }
            break;
        }
        case 5: {  // Ride: the time keeper moves to the ride
            if (hat >= 0) {
                for (int j = 0; j < n; ++j)
                    if (r.has(hat, j)) {
                        if (!r.has(kRidePad, j)) r.set(kRidePad, j, r.get(hat, j));
                        r.set(hat, j, '-');
                    }
            }
            break;
        }
        case 6: {  // Syncopated: kicks anticipate the beat
            bool moved = false;
            if (kick >= 0)
                for (int b = 0; b < n; b += 16)
                    for (const int s : {4, 12})
                        if (r.has(kick, b + s) && !r.has(kick, b + s - 1)) { moveHit(r, kick, b + s, b + s - 1); moved = true; }
            if (!moved && kick >= 0)
                for (int b = 0; b < n; b += 16)
                    if (r.has(kick, b + 8) && !r.has(kick, b + 7)) { moveHit(r, kick, b + 8, b + 7); moved = true; }
            if (!moved)
                for (int b = 0; b < n; b += 16)
                    for (const int s : {3, 11})
                        if (!r.has(kick >= 0 ? kick : 0, b + s)) r.set(kick >= 0 ? kick : 0, b + s, 'o');
            break;
        }
        case 7: {  // Accents: beats hit harder, everything between them softer
            for (auto& [key, cells] : r.rows) {
                const int pad = key % 100;
                if (isKickPad(g, pad)) continue;
                for (int j = 0; j < n; ++j) {
                    char& c = cells[static_cast<size_t>(j)];
                    if (c == '-') continue;
                    if (key == bb && j % 8 == 4) c = 'X';
                    else if (key != bb && j % 4 == 0) c = 'X';
                    else if (c != '.') c = softer(c);
                }
            }
            // Where that evens things out, only one and three stay loud and the rest turns to ghosts.
            if (velocitySpread(r) <= velocitySpread(main)) {
                r = main;
                for (auto& [key, cells] : r.rows)
                    for (int j = 0; j < n; ++j) {
                        char& c = cells[static_cast<size_t>(j)];
                        if (c != '-') c = (j % 8 == 0 || (key == bb && j % 8 == 4)) ? 'X' : '.';
                    }
            }
            break;
        }
        default: break;
    }
    return r;
}

}  // namespace groovegen
