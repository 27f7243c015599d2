// Fitting lines to their boxes: smaller in steps first, then cut at character boundaries.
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

// Sizes from the full one down in steps, the last of them at least the smallest share.
std::vector<float> stepSizes(float size) {
    std::vector<float> sizes;
    const float smallest = size * kSmallestTextShare;
    for (float s = size; s >= smallest - 1e-4f; s -= kTextSizeStep) sizes.push_back(s);
    return sizes;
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

FittedLine fitLineBySize(std::wstring_view line, float maxWidth, float size, const SizedTextWidthFn& width) {
    const std::vector<float> sizes = stepSizes(size);
    if (line.empty() || sizes.empty() || width(line, sizes.front()) <= maxWidth) {
        return {std::wstring(line), size, false};
    }
    // Widths shrink with the size: binary search for the largest size that fits.
    const float smallest = sizes.back();
    if (width(line, smallest) > maxWidth) {
        const TextWidthFn atSmallest = [&](std::wstring_view t) { return width(t, smallest); };
        return {fitLineToWidth(line, maxWidth, atSmallest), smallest, true};
    }
    std::size_t tooWide = 0, fits = sizes.size() - 1;
    while (fits - tooWide > 1) {
        const std::size_t mid = (tooWide + fits) / 2;
        (width(line, sizes[mid]) <= maxWidth ? fits : tooWide) = mid;
    }
    return {std::wstring(line), sizes[fits], false};
}

HintLines fitHintLines(std::wstring_view text, float maxWidth, const SizedTextWidthFn& width) {
    const std::size_t feed = text.find(L'\n');
    HintLines lines;
    lines.heading = fitLineBySize(text.substr(0, feed), maxWidth, kHintHeadingSize, width);
    if (feed != std::wstring_view::npos) {
        lines.detail = fitLineBySize(text.substr(feed + 1), maxWidth, kHintDetailSize, width);
    }
    return lines;
}
