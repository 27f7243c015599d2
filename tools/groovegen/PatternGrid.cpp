// Pattern text to grid and back.
#include "tools/groovegen/GrooveGen.h"

#include <charconv>

namespace groovegen {

// Turns compact pattern text, rows of key:cells joined by semicolons, into a grid with one
// character per step, and writes it back. The velocity table decides which characters are hits,
// and set() stores a character without a velocity as '-'.
double cellVelocity(char cell) {
    switch (cell) {
        case 'X': return 1.0;
        case 'x': return 0.8;
        case 'o': return 0.6;
        case '.': return 0.35;
        default: return 0.0;
    }
}

PatternGrid PatternGrid::parse(const std::string& text, int steps) {
    PatternGrid grid;
    grid.steps = steps;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        size_t colon = text.find(':', pos);
        int key = 0;
        std::from_chars(text.data() + pos, text.data() + colon, key);
        const std::string cells = text.substr(colon + 1, end - colon - 1);
        for (int j = 0; j < steps && !cells.empty(); ++j) {
            // A row shorter than the grid repeats: with 16 steps, "X---" hits steps 0, 4, 8 and
            // 12.
            const char c = cells[static_cast<size_t>(j) % cells.size()];
            // Rests are skipped, so a second row with the same key adds its hits instead of
            // clearing earlier ones.
            if (cellVelocity(c) > 0.0) grid.set(key, j, c);
        }
        pos = end + 1;
    }
    return grid;
}

std::string PatternGrid::text() const {
    std::string out;
    for (const auto& [key, cells] : rows) {
        // A row can hold nothing but rests after its hits were set to '-'; it is left out of the
        // text.
        if (cells.find_first_not_of('-') == std::string::npos) continue;
        if (!out.empty()) out += ';';
        out += std::to_string(key) + ':' + cells;
    }
    return out;
}

char PatternGrid::get(int key, int step) const {
    const auto it = rows.find(key);
    if (it == rows.end() || step < 0 || step >= steps) return '-';
    return it->second[static_cast<size_t>(step)];
}

void PatternGrid::set(int key, int step, char cell) {
    if (step < 0 || step >= steps) return;
    auto it = rows.find(key);
    // A new row gets its full length at once, since get() checks a step against the grid's length,
    // not the row's.
    if (it == rows.end()) it = rows.emplace(key, std::string(static_cast<size_t>(steps), '-')).first;
    it->second[static_cast<size_t>(step)] = cellVelocity(cell) > 0.0 ? cell : '-';
}

int PatternGrid::hitsOf(int key) const {
    int n = 0;
    for (int j = 0; j < steps; ++j) n += has(key, j) ? 1 : 0;
    return n;
}

int PatternGrid::hits() const {
    int n = 0;
    for (const auto& entry : rows) n += hitsOf(entry.first);
    return n;
}

}  // namespace groovegen
