// Fitting hint lines into the hint box: the width of a text comes through a seam, so the cut is
// decided here and tested natively, while painting measures with the real font.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Logical pixels a text takes in the font it will be drawn with.
using TextWidthFn = std::function<float(std::wstring_view)>;

// Room for a hint line: the hint box's width less 2 px on each side.
constexpr float kHintLineWidth = 456.0f - 4.0f;
constexpr float kHintHeadingSize = 13.5f;
constexpr float kHintDetailSize = 12.5f;

// A rough width for logic without a font: an average sans-serif character is about half the
// font size wide.
float estimatedTextWidth(std::wstring_view text, float fontSize);

// The line itself when it fits; otherwise its longest start that fits with a trailing "…",
// cut where a character begins (never inside a surrogate pair or before a combining mark) and
// without the blanks before the ellipsis.
std::wstring fitLineToWidth(std::wstring_view line, float maxWidth, const TextWidthFn& width);

// The hover text as the hint box shows it: the heading up to the first line feed and the rest,
// each fitted to maxWidth with its own measure.
struct HintLines {
    std::wstring heading;
    std::wstring detail;
};
HintLines fitHintLines(std::wstring_view text, float maxWidth, const TextWidthFn& headingWidth,
                       const TextWidthFn& detailWidth);
