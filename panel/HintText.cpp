// Cutting hint lines to the hint box at character boundaries.
#include "panel/HintText.h"

#include <vector>

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

bool isLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Marks that draw onto the character before them.
bool isCombiningMark(wchar_t u) {
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) ||
           (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) ||
           (u >= 0xFE20 && u <= 0xFE2F);
}
bool startsCharacter(std::wstring_view line, std::size_t i) {
    return i == 0 || i >= line.size() || (!isLowSurrogate(line[i]) && !isCombiningMark(line[i]));
}

std::wstring withEllipsis(std::wstring_view line, std::size_t length) {
    while (length > 0 && line[length - 1] == L' ') --length;
    std::wstring cut(line.substr(0, length));
    cut.push_back(kEllipsis);
    return cut;
}

}  // namespace

float estimatedTextWidth(std::wstring_view text, float fontSize) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (startsCharacter(text, i)) ++characters;
    }
    return 0.5f * fontSize * static_cast<float>(characters);
}

std::wstring fitLineToWidth(std::wstring_view line, float maxWidth, const TextWidthFn& width) {
    if (line.empty() || width(line) <= maxWidth) return std::wstring(line);
    std::vector<std::size_t> cuts;   // lengths that end just before a character starts
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (startsCharacter(line, i)) cuts.push_back(i);
    }
    // Binary search for the longest start that still fits with its ellipsis; widths grow with
    // the length, so the first cut that is too wide ends the search.
    std::size_t low = 0, high = cuts.size();
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (width(withEllipsis(line, cuts[mid])) <= maxWidth) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return withEllipsis(line, cuts[low]);
}

HintLines fitHintLines(std::wstring_view text, float maxWidth, const TextWidthFn& headingWidth,
                       const TextWidthFn& detailWidth) {
    const std::size_t feed = text.find(L'\n');
    HintLines lines;
    lines.heading = fitLineToWidth(text.substr(0, feed), maxWidth, headingWidth);
    if (feed != std::wstring_view::npos) {
        lines.detail = fitLineToWidth(text.substr(feed + 1), maxWidth, detailWidth);
    }
    return lines;
}
