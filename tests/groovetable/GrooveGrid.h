// Test-side reading of a groove row as a grid, and the pad roles of each genre's kit by the
// category words of its pad layout.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinPadLayouts.h"
#include "grooves/GrooveTable.h"

namespace groovetest {

struct Grid {
    int steps = 0;
    std::map<int, std::string> rows;   // row number n (pad, or 100 + pad doubled) -> cells

    static Grid of(const GrooveInfo& row) {
        Grid g;
        g.steps = static_cast<int>(row.steps);
        const std::string text = row.pattern;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find(';', at), text.size());
            const size_t colon = text.find(':', at);
            g.rows[std::stoi(text.substr(at, colon - at))] = text.substr(colon + 1, end - colon - 1);
            at = end + 1;
        }
        return g;
    }
    // The grid repeated or cut to another length, so variations of other lengths compare bar by bar.
    Grid tiled(int toSteps) const {
        Grid g;
        g.steps = toSteps;
        for (const auto& [n, cells] : rows) {
            std::string c(static_cast<size_t>(toSteps), '-');
            for (int j = 0; j < toSteps; ++j) c[static_cast<size_t>(j)] = cells[static_cast<size_t>(j % steps)];
            g.rows[n] = c;
        }
        return g;
    }
    char at(int n, int step) const {
        const auto it = rows.find(n);
        return it == rows.end() || step >= steps ? '-' : it->second[static_cast<size_t>(step)];
    }
};

inline double velocityOf(char c) {
    switch (c) {
        case 'X': return 1.0;
        case 'x': return 0.8;
        case 'o': return 0.6;
        case '.': return 0.35;
        default: return 0.0;
    }
}

inline std::string_view categoryOf(int genre, int pad) {
    return kBuiltinPadLayouts[genre][pad].category;
}

// Counts cells over rows whose pad passes `pick`, on steps passing `when`.
template <typename Pick, typename When>
int countHits(const Grid& g, Pick&& pick, When&& when) {
    int n = 0;
    for (const auto& [key, cells] : g.rows) {
        if (!pick(key % 100, key, cells)) continue;
        for (int j = 0; j < g.steps; ++j)
            if (velocityOf(cells[static_cast<size_t>(j)]) > 0.0 && when(j, cells[static_cast<size_t>(j)])) ++n;
    }
    return n;
}

// A main groove as its variations take it up: without a closed hat written under an open one
// (the few quoted main grooves write them; no other row does).
inline Grid withoutHatsUnderOpenOnes(Grid g, int genre) {
    for (int j = 0; j < g.steps; ++j) {
        bool open = false;
        for (const auto& [n, cells] : g.rows) open = open || (categoryOf(genre, n % 100) == "ohat" && g.at(n, j) != '-');
        if (!open) continue;
        for (auto& [n, cells] : g.rows)
            if ((n % 100 == 6 || n % 100 == 8) && categoryOf(genre, n % 100) == "hat") cells[static_cast<size_t>(j)] = '-';
    }
    return g;
}

inline auto anyPad() { return [](int, int, const std::string&) { return true; }; }
inline auto anyStep() { return [](int, char) { return true; }; }
inline auto padsOf(int genre, std::vector<std::string_view> categories) {
    return [genre, categories = std::move(categories)](int pad, int, const std::string&) {
        for (auto c : categories)
            if (categoryOf(genre, pad) == c) return true;
        return false;
    };
}

}  // namespace groovetest
