// Fitting text lines into their boxes: the width of a text comes through a seam, so the fit is
// decided here and tested natively, while painting measures with the real font.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Logical pixels a text takes in the font it will be drawn with.
using TextWidthFn = std::function<float(std::wstring_view)>;
// The same at a font size (logical pixels) of the family and style the line is drawn in.
using SizedTextWidthFn = std::function<float(std::wstring_view, float)>;

// Room for a hint line: the hint box's width less 2 px on each side.
constexpr float kHintLineWidth = 456.0f - 4.0f;
constexpr float kHintHeadingSize = 13.5f;
constexpr float kHintDetailSize = 12.5f;
// A line too wide for its box is drawn smaller, in steps, down to this share of its size: below
// it the text grows hard to read, so what still does not fit is cut instead.
constexpr float kSmallestTextShare = 0.85f;
constexpr float kTextSizeStep = 0.25f;

// A rough width for logic without a font: an average sans-serif character is about half the
// font size wide.
float estimatedTextWidth(std::wstring_view text, float fontSize);

// The line itself when it fits; otherwise its longest start that fits with a trailing "…",
// cut where a character begins (never inside a surrogate pair or before a combining mark) and
// without the blanks before the ellipsis.
std::wstring fitLineToWidth(std::wstring_view line, float maxWidth, const TextWidthFn& width);

// A line as it is drawn: its text, cut or whole, and its font size.
struct FittedLine {
    std::wstring text;
    float size = 0.0f;
    bool cut = false;   // ends with an added ellipsis
};
// The largest size from `size` down to its smallest share, in steps, at which the whole line
// fits; when none does, the line cut to fit at the smallest size.
FittedLine fitLineBySize(std::wstring_view line, float maxWidth, float size, const SizedTextWidthFn& width);

// The hover text as the hint box shows it: the heading up to the first line feed and the rest,
// each fitted to maxWidth from its own size.
struct HintLines {
    FittedLine heading;
    FittedLine detail;
};
HintLines fitHintLines(std::wstring_view text, float maxWidth, const SizedTextWidthFn& width);
