// Variation and feel rules. Each rule changes what its name says and nothing it does not need to,
// and keeps what the genre is known by: the kick on every beat of four on the floor, the one drop
// on three, the doum and tek places of a traditional rhythm, one foot per kick note.
#include "tools/groovegen/GrooveRules.h"

#include "engine/BuiltinPadLayouts.h"

#include <algorithm>
#include <array>
#include <span>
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

// Weight of a step in its bar: the downbeat, beat three, beats two and four, the off-beat
// eighths, the sixteenths between.
int metricWeight(int step) {
    const int j = step % 16;
    if (j == 0) return 4;
    if (j == 8) return 3;
    if (j % 4 == 0) return 2;
    return j % 2 == 0 ? 1 : 0;
}

std::vector<int> keysWhere(const PatternGrid& grid, auto&& pred) {
    std::vector<int> keys;
    for (const auto& entry : grid.rows)
        if (grid.hitsOf(entry.first) > 0 && pred(entry.first)) keys.push_back(entry.first);
    return keys;
}

// The pad sounds on the step, from its plain or its doubled row.
bool padAt(const PatternGrid& grid, int pad, int step) { return grid.has(pad, step) || grid.has(pad + 100, step); }

bool kickAt(const PatternGrid& grid, int genre, int step) {
    for (const auto& entry : grid.rows)
        if (isKickPad(genre, entry.first % 100) && grid.has(entry.first, step)) return true;
    return false;
}

// The pads of the hi-hat (or the kit's counterpart on the same pads): closed and pedal, open.
bool isClosedHat(int genre, int pad) { return (pad == 6 || pad == 8) && categoryOf(genre, pad) == "hat"; }
bool isOpenHat(int genre, int pad) { return (pad == kOpenHatPad || pad == 26) && categoryOf(genre, pad) == "ohat"; }

// The clave and the bells that carry a Latin or West African groove's timeline never stop.
bool isTimelinePad(int genre, int pad) {
    return (genre == 12 && (pad == 23 || pad == 15 || pad == 22)) || (genre == 13 && pad == 15);
}

// The kick plays beat three alone in every bar.
bool isOneDrop(const PatternGrid& grid, int genre) {
    bool any = false;
    for (const auto& [key, cells] : grid.rows) {
        if (!isKickPad(genre, key % 100)) continue;
        for (int j = 0; j < grid.steps; ++j) {
            if (!grid.has(key, j)) continue;
            if (j % 16 != 8) return false;
            any = true;
        }
    }
    return any;
}

// Kick strokes a feel may not move: four on the floor, the one drop, a traditional rhythm's doum.
bool kickIsDefining(const PatternGrid& main, int genre, int step) {
    if (isTraditionalGenre(genre)) return true;
    if (step % 4 == 0 && kickOnEveryBeat(main, genre)) return true;
    return step % 16 == 8 && isOneDrop(main, genre);
}

// The hi-hat foot on two and four alone: a backbeat of the left foot, not the time.
bool isFootChick(const PatternGrid& grid, int genre, int key) {
    if (key != 8 || !isHatPad(genre, key) || grid.hitsOf(key) == 0) return false;
    for (int j = 0; j < grid.steps; ++j)
        if (grid.has(key, j) && j % 8 != 4) return false;
    return true;
}

// The time keeper a hand plays, to thin or to fill in; -1 when the time is the hi-hat foot's chick.
int handTimeKeeper(const PatternGrid& grid, int genre) {
    const int keeper = timeKeeperKey(grid, genre);
    return keeper >= 0 && isFootChick(grid, genre, keeper) ? -1 : keeper;
}

// Strokes a feel keeps where they are: the kick's defining places, the backbeat (the hi-hat
// foot's too), the tek of a traditional rhythm, the timeline.
bool isDefiningRow(const PatternGrid& main, int genre, int key) {
    const int pad = key % 100;
    if (isKickPad(genre, pad) || isTimelinePad(genre, pad) || key == backbeatKey(main, genre) || isFootChick(main, genre, key)) return true;
    return isTraditionalGenre(genre) && categoryOf(genre, pad) == "snare";
}

// A row that only doubles another of its kind: every hit of it lands on a hit of the other (a
// clap room under the clap, a sub under the kick).
bool isLayerOf(const PatternGrid& grid, int genre, int key, int other) {
    if (key == other || grid.hitsOf(key) == 0 || categoryOf(genre, key % 100) != categoryOf(genre, other % 100)) return false;
    for (int j = 0; j < grid.steps; ++j)
        if (grid.has(key, j) && !grid.has(other, j)) return false;
    return true;
}

bool isLayer(const PatternGrid& grid, int genre, int key) {
    for (const auto& entry : grid.rows)
        if (isLayerOf(grid, genre, key, entry.first) && grid.hitsOf(entry.first) >= grid.hitsOf(key) && key > entry.first) return true;
    return false;
}

void moveHit(PatternGrid& grid, int key, int from, int to) {
    const char c = grid.get(key, from);
    grid.set(key, from, '-');
    grid.set(key, to, c);
}

// How many hands and feet an acoustic kit needs on a step.
struct Limbs {
    std::vector<int> handKeys;
    int feet = 0, kicks = 0;
};

Limbs limbsAt(const PatternGrid& grid, int genre, int step) {
    Limbs l;
    std::vector<int> pads;   // a pad written plain and doubled is one limb
    for (const auto& entry : grid.rows) {
        const int key = entry.first, pad = key % 100;
        if (!grid.has(key, step) || std::find(pads.begin(), pads.end(), pad) != pads.end()) continue;
        pads.push_back(pad);
        if (isKickPad(genre, pad)) { ++l.feet; ++l.kicks; continue; }
        if (pad == 8) { ++l.feet; continue; }
        l.handKeys.push_back(key);
    }
    return l;
}

bool handFree(const PatternGrid& grid, int genre, int step) {
    return !isAcousticGenre(genre) || limbsAt(grid, genre, step).handKeys.size() < 2;
}

// ---- Fills ----

// A fill phrase over the last eight steps: row key and cells; doubled snare rows are rolls.
struct FillPhrase {
    std::array<std::pair<int, const char*>, 6> rows;
    bool keepsKick;   // the kick runs on under the fill
};

// House: the tom run its main groove has always played, a snare roll, a clap build.
constexpr FillPhrase kHouseFills[] = {
    {{{{2, "xo-----X"}, {14, "--xx----"}, {11, "----xx--"}, {7, "------X-"}}}, false},
    {{{{2, "..x.xxXX"}}}, false},
    {{{{3, "x-x-x---"}, {2, "----x.xX"}}}, false},
};
// Techno: rim and snare rolls over the running kick, and the toms of a broken groove.
constexpr FillPhrase kTechnoFills[] = {
    {{{{2, "x.x.xxXX"}}}, true},
    {{{{1, "x-xx-x--"}, {2, "----x-xX"}}}, true},
    {{{{2, "x-x-----"}, {102, "----xxXX"}}}, true},
    {{{{2, "x-x-----"}, {14, "----x---"}, {11, "-----x--"}, {7, "------x-"}, {5, "-------X"}}}, true},
};
// Trance: the snare roll into the next phrase, sixteenths then thirty-seconds.
constexpr FillPhrase kTranceFills[] = {
    {{{{2, "xxxx----"}, {102, "----xxXX"}}}, true},
    {{{{2, "x-x-xxxX"}}}, true},
    {{{{2, "x.x.x.--"}, {102, "------xX"}}}, true},
};
// DnB: snare edits against the two-step kick.
constexpr FillPhrase kDnbFills[] = {
    {{{{2, "x-xx-x.X"}, {0, "--x-----"}}}, false},
    {{{{2, "X--x-x-X"}, {102, "-x----x-"}}}, false},
    {{{{2, "x--x--x-"}, {14, "-x------"}, {11, "----x---"}, {7, "-------X"}}}, false},
};
// Jungle: chopped break edits.
constexpr FillPhrase kJungleFills[] = {
    {{{{2, "x-xxx-xX"}, {102, "-x---x--"}}}, false},
    {{{{2, "X-x--xx-"}, {0, "---x----"}, {102, "-------x"}}}, false},
    {{{{2, "x.x.xxXX"}, {0, "x-----x-"}}}, false},
};
// Hip-hop: the beat drops to a kick and a snare pickup.
constexpr FillPhrase kHipHopFills[] = {
    {{{{0, "x--x----"}, {2, "----x.xX"}}}, false},
    {{{{2, "---x--xX"}, {0, "x-----x-"}}}, false},
    {{{{1, "x-x-----"}, {2, "----x-xX"}}}, false},
};
// Trap: hat and snare rolls.
constexpr FillPhrase kTrapFills[] = {
    {{{{108, "xxxx----"}, {102, "----xxXX"}}}, false},
    {{{{3, "x-x-----"}, {102, "--x-xxXX"}}}, false},
    {{{{108, "xxxxxx--"}, {2, "----x-xX"}}}, false},
};
// Synthwave: big gated toms.
constexpr FillPhrase kSynthwaveFills[] = {
    {{{{14, "xx------"}, {11, "--xx----"}, {7, "----xx--"}, {5, "------xX"}}}, false},
    {{{{2, "x-x-----"}, {14, "----x---"}, {11, "-----x--"}, {7, "------x-"}, {5, "-------X"}}}, false},
    {{{{2, "X--x--x-"}, {14, "-x------"}, {7, "----x--X"}, {11, "-------x"}}}, false},
};
// Electro: drum-machine toms and claps.
constexpr FillPhrase kElectroFills[] = {
    {{{{14, "x-x-----"}, {11, "---x-x--"}, {7, "------xX"}}}, false},
    {{{{3, "x-x-x---"}, {2, "----x-xX"}}}, false},
    {{{{14, "x--x----"}, {11, "--x-x---"}, {7, "-----x-X"}}}, false},
};
// Breakbeat: chopped snares with a tom answer.
constexpr FillPhrase kBreakbeatFills[] = {
    {{{{2, "X-x-xx-X"}, {14, "-x------"}, {11, "------x-"}}}, false},
    {{{{2, "x--x-xx-"}, {7, "-------X"}}}, false},
    {{{{2, "x-x.x.xX"}}}, false},
};
// Lo-fi: a soft drag into the next bar.
constexpr FillPhrase kLofiFills[] = {
    {{{{1, "x---x---"}, {2, "---.-.xX"}}}, false},
    {{{{11, "x-------"}, {2, "--.x-.xX"}}}, false},
    {{{{2, "x-.----X"}, {14, "----x---"}, {11, "-----x--"}}}, false},
};
// Pop rock: tom runs down the kit.
constexpr FillPhrase kRockFills[] = {
    {{{{2, "x-x-----"}, {14, "----x---"}, {11, "-----x--"}, {7, "------x-"}, {5, "-------X"}}}, false},
    {{{{14, "xx------"}, {11, "--xx----"}, {9, "----xx--"}, {7, "------xX"}}}, false},
    {{{{2, "X--x--x-"}, {14, "-x------"}, {7, "----x--X"}, {11, "-------x"}}}, false},
};
// The standard acoustic kit: snare into the toms, a drag, a floor-tom answer.
constexpr FillPhrase kAcousticFills[] = {
    {{{{2, "x-x-x---"}, {14, "-----x--"}, {11, "------x-"}, {7, "-------X"}}}, false},
    {{{{2, "x---x-xx"}, {105, "--o-----"}, {7, "-----x--"}}}, false},
    {{{{14, "x-x-----"}, {11, "---x-x--"}, {2, "------x-"}, {5, "-------X"}}}, false},
};
// Jazz: snare and toms against a bass drum bomb.
constexpr FillPhrase kJazzFills[] = {
    {{{{2, "x.xx.x--"}, {14, "------x-"}, {0, "-------X"}}}, false},
    {{{{2, "x--x-x--"}, {11, "-x--x---"}, {7, "------xX"}}}, false},
    {{{{2, ".x.x.x.-"}, {14, "-------X"}, {0, "-------x"}}}, false},
};
// Metal: tom runs over the double bass.
constexpr FillPhrase kMetalFills[] = {
    {{{{2, "x-x-x-x-"}, {14, "-x-x----"}, {11, "-----x-x"}}}, true},
    {{{{14, "xx------"}, {11, "--xx----"}, {7, "----xx--"}, {5, "------xX"}}}, true},
    {{{{2, "xxxx----"}, {7, "----xxxX"}}}, true},
};
// Triplet feel: the fill sits on the beat and the last triplet of each beat.
constexpr FillPhrase kTripletFill = {{{{2, "x--xx---"}, {14, "---x----"}, {11, "----x--x"}, {7, "-------X"}}}, false};
constexpr FillPhrase kJazzTripletFill = {{{{2, "x--x----"}, {14, "----x---"}, {11, "-------x"}, {0, "-------X"}}}, false};
// For grooves already thick with snare and toms: a sixteenth roll with the toms answering it,
// then the roll on through with the toms struck beside it.
constexpr FillPhrase kDenseFill = {{{{2, "x-xxx-xX"}, {14, "-x-x----"}, {11, "-----x--"}, {7, "-------X"}}}, false};
constexpr FillPhrase kDensestFill = {{{{2, "xxxxxxxX"}, {14, "x-x-----"}, {11, "----x-x-"}, {7, "-------X"}}}, false};
constexpr FillPhrase kDenseTripletFill = {{{{2, "x--xx---"}, {14, "x------x"}, {11, "---x----"}, {7, "----x--X"}}}, false};

std::span<const FillPhrase> fillsOf(int genre) {
    switch (genre) {
        case 0: return kHouseFills;
        case 1: return kTechnoFills;
        case 2: return kTranceFills;
        case 3: return kDnbFills;
        case 4: return kJungleFills;
        case 5: return kHipHopFills;
        case 6: return kTrapFills;
        case 7: return kSynthwaveFills;
        case 8: return kElectroFills;
        case 9: return kBreakbeatFills;
        case 10: return kLofiFills;
        case 11: return kRockFills;
        case 21: return kJazzFills;
        case 22: return kMetalFills;
        default: return kAcousticFills;
    }
}

int fillHits(const PatternGrid& grid, int from, int genre) {
    int n = 0;
    for (const auto& [key, cells] : grid.rows)
        if (isFillPad(genre, key % 100))
            for (int j = from; j < grid.steps; ++j) n += cells[static_cast<size_t>(j)] != '-' ? 1 : 0;
    return n;
}

void clearWindow(PatternGrid& grid, int from, int to, int genre, bool keepKicks) {
    const int kick = kickKey(grid, genre);
    for (auto& [key, cells] : grid.rows) {
        if (isTimelinePad(genre, key)) continue;
        if (keepKicks && isKickPad(genre, key % 100)) continue;
        for (int j = from; j < to; ++j)
            if (!(key == kick && j == from)) cells[static_cast<size_t>(j)] = '-';
    }
}

void playFill(PatternGrid& grid, int from, const FillPhrase& phrase, int genre) {
    clearWindow(grid, from, grid.steps, genre, phrase.keepsKick);
    for (const auto& [key, cells] : phrase.rows) {
        if (key < 0 || cells == nullptr) continue;
        for (int j = 0; j < 8; ++j)
            if (cellVelocity(cells[j]) > 0.0) grid.set(key, from + j, cells[j]);
    }
}

// A percussion fill plays the groove's own drums, high strokes to low, ending on the lowest.
void playOwnDrumsFill(PatternGrid& grid, const PatternGrid& main, int from, int genre) {
    auto rank = [&](int pad) {
        const std::string_view c = categoryOf(genre, pad);
        return c == "snare" ? 0 : c == "clap" ? 1 : c == "perc" ? 2 : c == "tom" ? 3 : c == "kick" ? 4 : -1;
    };
    std::vector<int> drums = keysWhere(main, [&](int key) { return key < 100 && rank(key) >= 0 && !isTimelinePad(genre, key); });
    std::stable_sort(drums.begin(), drums.end(), [&](int a, int b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : main.hitsOf(a) > main.hitsOf(b);
    });
    clearWindow(grid, from, grid.steps, genre, false);
    if (drums.empty()) return;
    const int high = drums.front(), middle = drums.size() > 1 ? drums[1] : high, low = drums.back();
    constexpr const char* kHigh = "xo--x-x-";
    constexpr const char* kMiddle = "--xo-o--";
    for (int j = 0; j < 8; ++j) {
        if (kHigh[j] != '-') grid.set(high, from + j, kHigh[j]);
        if (kMiddle[j] != '-') grid.set(middle, from + j, kMiddle[j]);
    }
    grid.set(low, from + 7, 'X');
}

// ---- Time keeper and accents ----

// The time keeper at half its density, on the places it already plays: sixteenths become
// eighths, eighths on and off the beat keep the louder half (the beats when even), a triplet
// shuffle keeps its beats and the last triplet of the bar.
void thinByPlaces(PatternGrid& grid, int key, int from, int to, bool triplet) {
    auto hitsWhere = [&](auto&& pred) {
        int n = 0;
        for (int j = from; j < to; ++j) n += grid.has(key, j) && pred(j) ? 1 : 0;
        return n;
    };
    if (triplet) {
        for (int j = from; j < to; ++j)
            if (j % 2 == 1 && j % 16 != 15) grid.set(key, j, '-');
        return;
    }
    if (hitsWhere([](int j) { return j % 2 == 1; }) > 0) {
        for (int j = from; j < to; ++j)
            if (j % 2 == 1) grid.set(key, j, '-');
        return;
    }
    double on = 0.0, off = 0.0;
    for (int j = from; j < to; ++j) (j % 4 == 0 ? on : off) += cellVelocity(grid.get(key, j));
    if (on == 0.0 || off == 0.0) return;
    const int dropped = off > on ? 0 : 2;
    for (int j = from; j < to; ++j)
        if (j % 4 == dropped) grid.set(key, j, '-');
}

// Thins by places, or where that would silence a bar of the time keeper, plays every other hit.
void thinTimeKeeper(PatternGrid& grid, int key, int from, int to, bool triplet) {
    const PatternGrid before = grid;
    thinByPlaces(grid, key, from, to, triplet);
    for (int b = from - from % 16; b < to; b += 16) {
        bool had = false, has = false;
        for (int j = std::max(b, from); j < std::min(b + 16, to); ++j) {
            had = had || before.has(key, j);
            has = has || grid.has(key, j);
        }
        if (!had || has) continue;
        bool keep = true;
        for (int j = std::max(b, from); j < std::min(b + 16, to); ++j) {
            if (!before.has(key, j)) continue;
            grid.set(key, j, keep ? before.get(key, j) : '-');
            keep = !keep;
        }
    }
}

// Every other hit of a row, keeping the first of each pair.
void halveRow(PatternGrid& grid, int key) {
    bool keep = true;
    for (int j = 0; j < grid.steps; ++j) {
        if (!grid.has(key, j)) continue;
        if (!keep) grid.set(key, j, '-');
        keep = !keep;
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

// A row's own accents brought out: its loudest notes full, the rest of its notes one softer,
// ghosts left as ghosts. A row played at one velocity takes the bar's accents instead: its hits
// on the strongest kind of step it plays (beats, off-beat eighths, sixteenths; a triplet's last
// note counts as an off-beat) full, one kind weaker one softer, two kinds weaker two softer; the
// backbeat's strokes on two and four full. Louder stays louder, so nothing the row keeps light
// is accented, and a row that plays only one kind of step keeps its even pulse.
void accentRow(std::string& cells, bool backbeat, bool triplet) {
    char loudest = '.';
    bool uniform = true;
    char seen = 0;
    int strongest = -1, weakest = 3;
    auto kindOf = [&](size_t j) {
        const int w = metricWeight(static_cast<int>(j));
        return w >= 2 ? 2 : (w == 0 && triplet) ? 1 : w;
    };
    for (size_t j = 0; j < cells.size(); ++j) {
        const char c = cells[j];
        if (c == '-' || c == '.') continue;
        if (seen != 0 && c != seen) uniform = false;
        seen = c;
        if (cellVelocity(c) > cellVelocity(loudest)) loudest = c;
        strongest = std::max(strongest, kindOf(j));
        weakest = std::min(weakest, kindOf(j));
    }
    // Strokes on two and four that are not already the row's loudest (a bolero's side drum) are
    // no backbeat to bring out.
    for (size_t j = 4; j < cells.size() && backbeat; j += 8)
        if (cells[j] != '-' && cells[j] != '.' && cells[j] != loudest) backbeat = false;
    if (seen == 0 || (uniform && !backbeat && strongest == weakest)) return;
    for (size_t j = 0; j < cells.size(); ++j) {
        char& c = cells[j];
        if (c == '-' || c == '.') continue;
        if (backbeat) {
            if (j % 8 == 4) c = 'X';
        } else if (!uniform) {
            c = c == loudest ? 'X' : softer(c);
        } else {
            const int below = strongest - kindOf(j);
            if (below == 0 && strongest > 0) c = 'X';
            for (int i = 0; i < below; ++i) c = softer(c);
        }
    }
}

// Where the bar's accents leave everything as even as before (a row of off-beats): the first
// hit of each half bar leads, the others soften.
void accentHalfBars(std::string& cells) {
    for (size_t half = 0; half < cells.size(); half += 8) {
        bool first = true;
        for (size_t j = half; j < half + 8 && j < cells.size(); ++j) {
            char& c = cells[j];
            if (c == '-' || c == '.') continue;
            c = first ? 'X' : softer(c);
            first = false;
        }
    }
}

// ---- Ghost notes and syncopation ----

// The instrument a pad is struck on, the first word of its name (a tabla's baya is half of it,
// each bata drum has its own player): one player strikes one instrument once at a time.
std::string_view instrumentOf(int genre, int pad) {
    const std::string_view full = kBuiltinPadLayouts[genre][pad].name;
    const std::string_view first = full.substr(0, full.find(' '));
    if (first == "Bata") return full;   // three drums, three players
    return first == "Baya" ? std::string_view("Tabla") : first;
}

bool instrumentStruck(const PatternGrid& grid, int genre, int pad, int step) {
    for (const auto& entry : grid.rows)
        if (instrumentOf(genre, entry.first % 100) == instrumentOf(genre, pad) && grid.has(entry.first, step)) return true;
    return false;
}

// The voices that may answer between the strokes a groove is known by, first choice first: in a
// traditional rhythm its own quiet second voice, else the groove's percussion, the rim (a china
// in metal).
std::vector<int> syncopationVoices(const PatternGrid& main, int genre) {
    std::vector<int> voices;
    if (isTraditionalGenre(genre) && ghostVoiceKey(main, genre) >= 0) voices.push_back(ghostVoiceKey(main, genre));
    for (const int key : keysWhere(main, [&](int key) {
             return key < 100 && categoryOf(genre, key) == "perc" && !isTimelinePad(genre, key);
         }))
        voices.push_back(key);
    if (genre == 22) voices.push_back(16);
    else if (categoryOf(genre, 1) == "perc") voices.push_back(1);
    return voices;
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

PatternGrid withoutGhosts(const PatternGrid& main, int genre) {
    PatternGrid r = main;
    for (auto& [key, cells] : r.rows)
        if (!isKickPad(genre, key % 100) && !isTimelinePad(genre, key))
            std::replace(cells.begin(), cells.end(), '.', '-');
    return r;
}

// Every other hit of a row on even steps; its swung notes stay.
void halveEvenHits(PatternGrid& grid, int key) {
    bool keep = true;
    for (int j = 0; j < grid.steps; j += 2) {
        if (!grid.has(key, j)) continue;
        if (!keep) grid.set(key, j, '-');
        keep = !keep;
    }
}

PatternGrid sparse(const PatternGrid& main, const RuleContext& ctx) {
    const int g = ctx.genre, n = main.steps;
    const int hat = handTimeKeeper(main, g);
    PatternGrid r = withoutGhosts(main, g);
    // A time keeper of ghost strokes (a quiet shaker) keeps them: they are its time.
    if (hat >= 0)
        for (int b = 0; b < n; b += 16) {
            bool left = false;
            for (int j = b; j < b + 16; ++j) left = left || r.has(hat, j);
            if (!left)
                for (int j = b; j < b + 16; ++j) r.set(hat, j, main.get(hat, j));
        }
    for (auto& [key, cells] : r.rows) {
        if (isDefiningRow(main, g, key) || key == hat) continue;
        for (int j = 1; j < n; j += 2) cells[static_cast<size_t>(j)] = '-';
    }
    if (hat >= 0) thinTimeKeeper(r, hat, 0, n, ctx.triplet);
    // A swung groove keeps the lightest of its swung notes and thins around them.
    if (ctx.swung) keepASwungNote(r, main, false);
    if (r.hits() >= main.hits() && hat >= 0) (ctx.swung ? halveEvenHits : halveRow)(r, hat);
    if (r.hits() >= main.hits())
        for (const int key : keysWhere(r, [&](int key) { return !isDefiningRow(main, g, key) && key != hat; })) halveRow(r, key);
    if (r.hits() >= main.hits())
        for (const int key : keysWhere(r, [&](int key) { return isLayer(r, g, key); })) r.clearRow(key);
    // A groove of kicks and backbeats alone keeps its kicks on one and three, where they may go.
    const int kick = kickKey(main, g);
    if (r.hits() >= main.hits() && kick >= 0)
        for (int j = 0; j < n; ++j)
            if (j % 8 != 0 && !kickIsDefining(main, g, j)) r.set(kick, j, '-');
    return r;
}

PatternGrid syncopated(const PatternGrid& main, const RuleContext& ctx) {
    const int g = ctx.genre, n = main.steps;
    const int kick = kickKey(main, g);
    PatternGrid r = main;
    bool moved = false;
    // Kicks on two and four anticipate by a sixteenth, else the kick on three does.
    auto anticipate = [&](int step) {
        if (kick < 0 || !r.has(kick, step) || kickIsDefining(main, g, step) || kickAt(r, g, step - 1)) return;
        moveHit(r, kick, step, step - 1);
        moved = true;
    };
    for (int b = 0; b < n; b += 16)
        for (const int s : {4, 12}) anticipate(b + s);
    if (!moved)
        for (int b = 0; b < n; b += 16) anticipate(b + 8);
    if (moved) return r;
    // A kick that already leaves the beats pushes the sixteenth before two and four.
    const bool pulseKick = kickOnEveryBeat(main, g) || isOneDrop(main, g) || isTraditionalGenre(g);
    if (kick >= 0 && !pulseKick) {
        for (int b = 0; b < n; b += 16)
            for (const int s : {b + 3, b + 11})
                if (!kickAt(r, g, s)) r.set(kick, s, 'o');
        if (r.rows != main.rows) return r;
    }
    std::vector<int> places;
    if (isTraditionalGenre(g)) {
        for (int j = 0; j < n; j += 4) {
            bool stroke = false;
            for (const auto& [key, cells] : main.rows)
                stroke = stroke || (isDefiningRow(main, g, key) && !isTimelinePad(g, key) && cellVelocity(main.get(key, j)) > 0.35);
            if (stroke) places.push_back((j + n - 1) % n);
        }
    } else {
        // A 3-3-2 across the bar; in a triplet feel the last triplet before two and four.
        for (int b = 0; b < n; b += 16)
            for (const int s : ctx.triplet ? std::vector<int>{3, 11} : std::vector<int>{3, 6, 11, 14}) places.push_back(b + s);
        // Over four on the floor the kick skips into the next bar as well.
        if (kick >= 0 && kickOnEveryBeat(main, g))
            for (int b = 0; b < n; b += 16)
                if (!kickAt(r, g, b + 15)) r.set(kick, b + 15, 'o');
    }
    // The first voice that finds room answers on the places.
    for (const int voice : syncopationVoices(main, g)) {
        for (const int s : places)
            if (!padAt(r, voice, s) && !(isTraditionalGenre(g) && instrumentStruck(r, g, voice, s)) && handFree(r, g, s)) r.set(voice, s, 'o');
        if (r.rows != main.rows) break;
    }
    return r;
}

PatternGrid ghostNotes(const PatternGrid& main, const RuleContext& ctx) {
    const int g = ctx.genre, n = main.steps;
    // Places in a bar, the slot's own first; a groove with no room there takes the others, a drum
    // kit's snare at last whatever step is free (a train beat ghosts its beats).
    const std::vector<int> kPlaces[3] = {{7, 9, 15}, {3, 6, 10, 14}, {2, 7, 11, 15}};
    std::vector<std::vector<int>> placeSets;
    if (ctx.triplet) {
        placeSets.push_back({3, 7, 11, 15});
    } else {
        for (int i = 0; i < 3; ++i) placeSets.push_back(kPlaces[(ctx.slot + i) % 3]);
        placeSets.push_back({1, 5, 9, 13});
        if (!isPercussionGenre(g)) placeSets.push_back({0, 8});
    }
    // The ghost voice, or when it already fills every place the next snare of the kit, or
    // another hand drum of the percussion groove. Hands that hold a clave and the time leave the
    // quiet strokes to the hi-hat foot on two and four, or on one and three when it plays those.
    std::vector<int> voices = {ghostVoiceKey(main, g)};
    if (voices.front() < 0) {
        PatternGrid r = main;
        if (!isAcousticGenre(g) || categoryOf(g, 8) != "hat") return r;
        for (const int beat : {4, 0}) {
            for (int b = 0; b < n; b += 16)
                for (const int s : {b + beat, b + beat + 8})
                    if (!padAt(r, 8, s) && limbsAt(r, g, s).feet < 2) r.set(8, s, '.');
            if (r.rows != main.rows) break;
        }
        return r;
    }
    for (const int key : keysWhere(main, [&](int key) {
             const std::string_view c = categoryOf(g, key);
             const bool drum = c == "snare" || (isPercussionGenre(g) && (c == "perc" || c == "tom"));
             return key < 100 && drum && !isTimelinePad(g, key);
         }))
        voices.push_back(key);
    for (const auto& places : placeSets) {
        for (const int voice : voices) {
            PatternGrid r = main;
            for (int b = 0; b < n; b += 16)
                for (const int place : places) {
                    const int s = b + place;
                    if (padAt(r, voice, s) || !handFree(r, g, s)) continue;
                    if (isPercussionGenre(g) && instrumentStruck(r, g, voice, s)) continue;
                    r.set(voice, s, '.');
                }
            if (r.rows != main.rows) return r;
        }
    }
    return main;
}

PatternGrid accents(const PatternGrid& main, const RuleContext& ctx) {
    const int g = ctx.genre;
    const int bb = backbeatKey(main, g);
    PatternGrid r = main;
    for (auto& [key, cells] : r.rows)
        if (!isKickPad(g, key % 100) && !isTimelinePad(g, key)) accentRow(cells, key == bb, ctx.triplet);
    // Rows the bar's accents left as even as they were (all on off-beats, say) lead each half bar;
    // a groove of nothing but full strokes leads with the first kick of each half bar.
    if (velocitySpread(r) <= velocitySpread(main) + 1e-9)
        for (auto& [key, cells] : r.rows)
            if (!isKickPad(g, key % 100) && !isTimelinePad(g, key) && key != bb && cells == main.rows.at(key)) accentHalfBars(cells);
    if (r.rows == main.rows)
        for (auto& [key, cells] : r.rows)
            if (isKickPad(g, key % 100)) accentHalfBars(cells);
    return r;
}

PatternGrid tight(const PatternGrid& main, const RuleContext& ctx) {
    const int g = ctx.genre, n = main.steps;
    const int hat = timeKeeperKey(main, g);
    PatternGrid r = withoutGhosts(main, g);
    singleStrokes(r);
    // A hand-played hi-hat stays closed where it opens only now and then; an open hat on every
    // off-beat is the groove's pulse and rings on.
    if (hat == 6 && isClosedHat(g, hat))
        for (const int open : {kOpenHatPad, 26}) {
            if (!isOpenHat(g, open) || main.hitsOf(open) >= n / 4) continue;
            for (int j = 0; j < n; ++j)
                if (r.has(open, j)) { r.set(open, j, '-'); r.set(hat, j, 'x'); }
        }
    if (r.rows == main.rows && hat >= 0)
        for (int j = 0; j < n; ++j)
            if (r.get(hat, j) == 'o' || r.get(hat, j) == 'X') r.set(hat, j, 'x');
    // A groove already played even and plain loses its lightest ornament (a lone crash or rim, a
    // layer doubling another sound).
    if (r.rows == main.rows) {
        const auto ornaments = keysWhere(r, [&](int key) { return (!isDefiningRow(main, g, key) && key != hat) || isLayer(r, g, key); });
        const auto lightest = std::min_element(ornaments.begin(), ornaments.end(), [&](int a, int b) { return r.hitsOf(a) < r.hitsOf(b); });
        if (lightest != ornaments.end()) r.clearRow(*lightest);
    }
    return r;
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
bool isPercussionGenre(int genre) { return genre >= 12 && genre <= 19; }
bool isTraditionalGenre(int genre) { return genre >= 12 && genre <= 15; }
bool isAcousticGenre(int genre) { return genre == 11 || genre >= 20; }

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

bool kickOnEveryBeat(const PatternGrid& grid, int genre) {
    for (int j = 0; j < grid.steps; j += 4)
        if (!kickAt(grid, genre, j)) return false;
    return true;
}

int ghostVoiceKey(const PatternGrid& grid, int genre) {
    const int bb = backbeatKey(grid, genre);
    if (!isPercussionGenre(genre)) {
        // The snare hand ghosts; a hand holding a cross-stick clave has none to spare.
        if (bb >= 0 && categoryOf(genre, bb) == "snare") return bb;
        const auto snares = keysWhere(grid, [&](int key) { return key < 100 && categoryOf(genre, key) == "snare"; });
        if (!snares.empty()) return snares.front();
        // The snare is free unless a drummer's hand holds a clave on the rim: more than a
        // backbeat or a stroke on three.
        int rimBeyondBackbeat = 0;
        for (int j = 0; j < grid.steps; ++j) rimBeyondBackbeat += grid.has(1, j) && j % 16 != 4 && j % 16 != 12 && j % 16 != 8 ? 1 : 0;
        return rimBeyondBackbeat == 0 || !isAcousticGenre(genre) ? 2 : -1;
    }
    // A percussion groove ghosts with the voice it already plays quietly, else its tek or slap,
    // else its busiest hand drum.
    int best = -1, bestGhosts = 0;
    for (const auto& [key, cells] : grid.rows) {
        const std::string_view c = categoryOf(genre, key % 100);
        if (key >= 100 || isTimelinePad(genre, key) || c == "hat" || c == "ohat" || isKickPad(genre, key)) continue;
        const int ghosts = static_cast<int>(std::count(cells.begin(), cells.end(), '.'));
        if (ghosts > bestGhosts) { best = key; bestGhosts = ghosts; }
    }
    if (best >= 0) return best;
    for (const char* wanted : {"snare", "perc", "tom", "hat"}) {
        const auto keys = keysWhere(grid, [&](int key) {
            return key < 100 && categoryOf(genre, key) == wanted && !isTimelinePad(genre, key);
        });
        if (!keys.empty()) return keys.front();
    }
    return -1;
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
                if (!kickAt(r, g, last + pickA)) r.set(kick, last + pickA, 'o');
                else if (!kickAt(r, g, last + pickB)) r.set(kick, last + pickB, 'o');
                else r.set(kick, last + pickA, '-');
            }
            const int open = last + (ctx.triplet ? 15 : 14);
            if (hat == 6 && isClosedHat(g, hat) && !padAt(r, kOpenHatPad, open) && !padAt(r, 26, open)) {
                r.set(hat, open, '-');
                r.set(kOpenHatPad, open, 'o');
            }
            const int drag = last + 15 - (ctx.triplet ? 8 : 0);
            if (bb >= 0 && !padAt(r, bb, drag) && handFree(r, g, drag)) r.set(bb, drag, '.');
            break;
        }
        case 2: {  // Busy: the time keeper in 16ths, an extra kick and snare ghost in every bar
            if (hat >= 0 && hat == handTimeKeeper(main, g))
                for (int j = 0; j < n; ++j)
                    if (!padAt(r, hat, j) && (!ctx.triplet || j % 4 == 3 || j % 4 == 0) && handFree(r, g, j)) r.set(hat, j, '.');
            for (int b = 0; b < n; b += 16) {
                const int kStep = b + (ctx.triplet ? 11 : 14), gStep = b + (ctx.triplet ? 7 : 10);
                if (kick >= 0 && !kickAt(r, g, kStep)) r.set(kick, kStep, 'o');
                if (bb >= 0 && !padAt(r, bb, gStep) && handFree(r, g, gStep)) r.set(bb, gStep, '.');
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
            if (hat >= 0 && hat == handTimeKeeper(main, g)) {
                // A time keeper on one kind of step only plays every other hit until the groove comes in.
                const int before = r.hitsOf(hat);
                thinTimeKeeper(r, hat, 0, until, ctx.triplet);
                bool keep = true;
                for (int j = 0; j < until && r.hitsOf(hat) == before; ++j) {
                    if (!r.has(hat, j)) continue;
                    if (!keep) r.set(hat, j, '-');
                    keep = !keep;
                }
            }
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
        case 5: {  // Fill: the last half bar becomes a fill of the genre
            const int from = n - 8;
            if (isPercussionGenre(g)) {
                playOwnDrumsFill(r, main, from, g);
                break;
            }
            // Styles take the genre's first three phrases in turn by slot; a style may name another.
            const auto phrases = fillsOf(g);
            const size_t chosen = ctx.fill >= 0 ? static_cast<size_t>(ctx.fill) % phrases.size() : static_cast<size_t>(ctx.slot % 3);
            const FillPhrase& phrase = ctx.triplet ? (g == 21 ? kJazzTripletFill : kTripletFill) : phrases[chosen];
            playFill(r, from, phrase, g);
            if (fillHits(r, from, g) <= fillHits(main, from, g))
                playFill(r, from, ctx.triplet ? kDenseTripletFill : kDenseFill, g);
            if (fillHits(r, from, g) <= fillHits(main, from, g) && !ctx.triplet) playFill(r, from, kDensestFill, g);
            break;
        }
        case 6: {  // Crash in: crash on the downbeat, with the kick where the groove starts on one
            r.set(kCrashPad, 0, 'X');
            if (hat >= 0) r.set(hat, 0, '-');
            if (main.has(kRidePad, 0)) r.set(kRidePad, 0, '-');
            if (kick >= 0 && main.has(kick, 0)) r.set(kick, 0, 'X');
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
                    const int to = b + (ctx.triplet ? 11 : 10);
                    if (moved && !kickAt(r, g, to)) r.set(kick, to, 'x');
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
    const int hat = timeKeeperKey(main, g);
    PatternGrid r = main;
    switch (k) {
        case 0: return tight(main, ctx);   // ghosts, double strokes and open hats go, even time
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
        case 2: return ghostNotes(main, ctx);   // quiet strokes between the accents
        case 3: return sparse(main, ctx);       // ornaments go, the time keeper halves
        case 4: {  // Open hats: the time keeper opens on the off-beat eighths
            if (hat >= 0)
                for (int j = 0; j < n; ++j)
                    if (j % 4 == 2 && r.has(hat, j) && !r.has(kOpenHatPad, j)) {
                        const char c = r.get(hat, j);
                        r.set(hat, j, '-');
                        r.set(kOpenHatPad, j, c == '.' ? 'o' : c);
                    }
            // Off-beats already open: a drum kit's second open hat swells into every bar line in
            // place of the first, other kits open the sixteenth before beats two and four as well.
            constexpr int kSecondOpenHatPad = 26;
            const int swell = ctx.triplet ? 15 : 14;
            if (r.hitsOf(kOpenHatPad) <= main.hitsOf(kOpenHatPad) && categoryOf(g, kSecondOpenHatPad) == "ohat" &&
                main.hitsOf(kSecondOpenHatPad) == 0 && !main.has(kOpenHatPad, swell)) {
                for (int b = 0; b < n; b += 16)
                    if (!main.has(kOpenHatPad, b + swell)) r.set(kSecondOpenHatPad, b + swell, 'o');
            } else if (r.hitsOf(kOpenHatPad) <= main.hitsOf(kOpenHatPad))
                for (int j = 0; j < n; ++j)
                    if (j % 8 == 3 && !r.has(kOpenHatPad, j)) {
                        if (hat >= 0) r.set(hat, j, '-');
                        r.set(kOpenHatPad, j, 'o');
                    }
            break;
        }
        case 5: {  // Ride: the time keeper moves to the ride; a hi-hat foot on two and four stays
            int time = handTimeKeeper(main, g);
            if (time < 0)   // the time is on a bell: it moves to the bow of the ride
                for (const int key : keysWhere(main, [&](int key) { return key < 100 && key != kCrashPad && categoryOf(g, key) == "cym"; }))
                    if (time < 0 || main.hitsOf(key) > main.hitsOf(time)) time = key;
            if (time >= 0) {
                for (int j = 0; j < n; ++j)
                    if (r.has(time, j)) {
                        if (!r.has(kRidePad, j)) r.set(kRidePad, j, r.get(time, j));
                        r.set(time, j, '-');
                    }
            } else if (hat >= 0) {   // only the foot keeps time: the ride joins it on two and four
                for (int j = 0; j < n; ++j)
                    if (r.has(hat, j) && handFree(r, g, j)) r.set(kRidePad, j, r.get(hat, j));
            }
            break;
        }
        case 6: return syncopated(main, ctx);   // kicks anticipate, or an answering voice pushes
        case 7: return accents(main, ctx);      // the groove's own accents brought out
        default: break;
    }
    return r;
}

int hatStacks(const PatternGrid& grid, int genre) {
    int n = 0;
    for (int j = 0; j < grid.steps; ++j) {
        bool open = false, closed = false;
        for (const auto& entry : grid.rows) {
            if (!grid.has(entry.first, j)) continue;
            open = open || isOpenHat(genre, entry.first % 100);
            closed = closed || isClosedHat(genre, entry.first % 100);
        }
        n += open && closed ? 1 : 0;
    }
    return n;
}

void closeNoHatUnderAnOpenOne(PatternGrid& grid, int genre) {
    for (int j = 0; j < grid.steps; ++j) {
        bool open = false;
        for (const auto& entry : grid.rows) open = open || (isOpenHat(genre, entry.first % 100) && grid.has(entry.first, j));
        if (!open) continue;
        for (auto& [key, cells] : grid.rows)
            if (isClosedHat(genre, key % 100)) cells[static_cast<size_t>(j)] = '-';
    }
}

int unplayableSteps(const PatternGrid& grid, int genre) {
    int n = 0;
    for (int j = 0; j < grid.steps; ++j) {
        const Limbs l = limbsAt(grid, genre, j);
        n += l.handKeys.size() > 2 || l.feet > 2 || l.kicks > 1 ? 1 : 0;
    }
    return n;
}

// Drops what a drummer drops when a rule asks for a third hand or a second kick foot: ghosts
// first, then extra percussion, then the time keeper; the snare, the toms and the crash stay.
void keepPlayable(PatternGrid& grid, const PatternGrid& main, int genre) {
    if (!isAcousticGenre(genre)) return;
    auto keepRank = [&](int key, int step) {
        const std::string_view c = categoryOf(genre, key % 100);
        if (grid.get(key, step) == '.') return 0;
        if (c == "snare" || c == "tom") return 4;
        if (c == "cym") return 3;
        if (c == "hat" || c == "ride") return 2;
        return 1;
    };
    for (int j = 0; j < grid.steps; ++j) {
        for (Limbs l = limbsAt(grid, genre, j); l.handKeys.size() > 2; l = limbsAt(grid, genre, j)) {
            const int drop = *std::min_element(l.handKeys.begin(), l.handKeys.end(),
                                               [&](int a, int b) { return keepRank(a, j) < keepRank(b, j); });
            grid.set(drop, j, '-');
        }
        // One foot per kick note: the kick the main groove plays here, else the first.
        std::vector<int> kicks = keysWhere(grid, [&](int key) { return isKickPad(genre, key % 100) && grid.has(key, j); });
        if (kicks.size() < 2) continue;
        const auto written = std::find_if(kicks.begin(), kicks.end(), [&](int key) { return main.has(key, j); });
        const int keep = written != kicks.end() ? *written : kicks.front();
        for (const int key : kicks)
            if (key != keep) grid.set(key, j, '-');
    }
}

bool hasSwungNote(const PatternGrid& grid) {
    for (const auto& entry : grid.rows)
        if (entry.first < 100)
            for (int j = 1; j < grid.steps; j += 2)
                if (grid.has(entry.first, j)) return true;
    return false;
}

void keepASwungNote(PatternGrid& grid, const PatternGrid& main, bool fillAtTheEnd) {
    if (hasSwungNote(grid)) return;
    const int until = fillAtTheEnd ? grid.steps - 8 : grid.steps;
    // The row with the fewest accented notes on odd steps, else the fewest ghosts there.
    int best = -1, bestCount = 1 << 20;
    for (const bool ghosts : {false, true}) {
        for (const auto& [key, cells] : main.rows) {
            if (key >= 100) continue;
            int count = 0;
            for (int j = 1; j < until; j += 2) count += main.has(key, j) && (main.get(key, j) == '.') == ghosts ? 1 : 0;
            if (count > 0 && count < bestCount) { best = key; bestCount = count; }
        }
        if (best >= 0) {
            for (int j = 1; j < until; j += 2)
                if (main.has(best, j) && (main.get(best, j) == '.') == ghosts) grid.set(best, j, main.get(best, j));
            return;
        }
    }
}

}  // namespace groovegen
