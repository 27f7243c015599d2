// The groove table generator: authored main grooves per style, rules that derive their
// variations and feels, and the text form of the generated rows.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace groovegen {

// One generated row, field for field as the table holds it.
struct GeneratedRow {
    int id = 0;
    int genre = 0;
    int baseId = -1;
    std::string name;
    std::string variationName;
    float tempo = 120.0f;
    float swing = 0.0f;
    float feel = 0.0f;
    unsigned steps = 16;
    std::string pattern;
};

// Variation k (1-7) and feel k (0-7) names in id order.
extern const char* const kVariationNames[8];   // [0] is "Main"
extern const char* const kFeelNames[8];

// A groove as a grid: row key n (pad, or 100 + pad for a doubled row) to one cell per step.
struct PatternGrid {
    int steps = 16;
    std::map<int, std::string> rows;

    static PatternGrid parse(const std::string& text, int steps);  // rows shorter than steps repeat
    std::string text() const;                                       // ascending keys, empty rows left out
    char get(int key, int step) const;
    void set(int key, int step, char cell);
    void clearRow(int key) { rows.erase(key); }
    bool has(int key, int step) const { return get(key, step) != '-'; }
    int hits() const;
    int hitsOf(int key) const;
};

double cellVelocity(char cell);   // 'X' 1.0, 'x' 0.8, 'o' 0.6, '.' 0.35, else 0

std::vector<GeneratedRow> generateGrooveRows();
std::string formatGrooveRows(const std::vector<GeneratedRow>& rows);  // C++ initializer lines

}  // namespace groovegen
