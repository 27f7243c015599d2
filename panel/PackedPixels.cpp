/*
 * Packs a rectangle of pixels into words and writes parts of it back, at once or only when a place
 * is needed. The constructor clips the rectangle to the view and packs row by row, leaving marks
 * from which unpack can enter a row near the wanted column. PendingUnpack keeps a list of
 * rectangles that never overlap, each with its source, because lay first cuts away what lies
 * beneath. Both kinds of cut share one routine that keeps what is outside the rectangle. start
 * comes first, since it sets the target and empties the list.
 */
#include "panel/PackedPixels.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kRun = 0x80000000u;
// Shorter ones cost no less as a run than inside a stretch.
constexpr int kShortestRun = 8;
// No index into words can reach this value, so it can stand for no open stretch.
constexpr std::size_t kNoStretch = SIZE_MAX;
constexpr int kMarkSpan = 256;

// The rectangle within both; empty when they share nothing.
DeviceRect common(const DeviceRect& a, const DeviceRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch share nothing: columns 0 to 9 and 10 to 14 give left 10 and right
    // 10.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

PackedPixels::PackedPixels(const PixelView& from, const DeviceRect& r) {
    if (from.pixels == nullptr) return;
    area = common(r, {0, 0, from.width, from.height});
    if (area.isEmpty()) return;
    // Rounded up: a row of 600 columns has 3 marks, for columns 0, 256 and 512. unpack finds a
    // row's marks by this count, so packRow must push exactly that many.
    marksPerRow = (area.width + kMarkSpan - 1) / kMarkSpan;
    marks.reserve(static_cast<std::size_t>(area.height) * static_cast<std::size_t>(marksPerRow));
    for (int y = area.y; y < area.y + area.height; ++y) {
        packRow(from.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) + area.x, area.width);
    }
    words.shrink_to_fit();
}

void PackedPixels::packRow(const uint32_t* row, int width) {
    // Starts anew with each row, so no token reaches into the next row.
    std::size_t stretch = kNoStretch;
    int stretchX = 0;
    int nextMark = 0;
    for (int x = 0; x < width;) {
        int n = 1;
        while (x + n < width && row[x + n] == row[x]) ++n;
        const bool run = n >= kShortestRun;
        // The token that holds columns x to x + n: a new one, or the stretch under way.
        const bool sameStretch = !run && stretch != kNoStretch;
        // Taken before anything is pushed: for a new token, words.size() is the index its header
        // is about to get.
        const Mark holder{static_cast<uint32_t>(sameStretch ? stretch : words.size()),
                          static_cast<uint32_t>(sameStretch ? stretchX : x)};
        // A token that covers several marked columns is pushed once for each: a run over 600
        // columns fills all three marks with the same start.
        for (; nextMark < x + n; nextMark += kMarkSpan) marks.push_back(holder);
        if (run) {
            words.push_back(kRun | static_cast<uint32_t>(n));
            words.push_back(row[x]);
            stretch = kNoStretch;
        } else {
            // The header starts at 0 and grows as short groups join. A, A, B and then nine C
            // become the header 3, A, A, B, then a run header of 9 and one C. The stretch is kept
            // as an index because words may move when it grows.
            if (stretch == kNoStretch) {
                stretch = words.size();
                stretchX = x;
                words.push_back(0);
            }
            words[stretch] += static_cast<uint32_t>(n);
            words.insert(words.end(), static_cast<std::size_t>(n), row[x]);
        }
        x += n;
    }
}

// Columns [left, right) of the row, relative to the packed area; out is the row's first column.
void PackedPixels::unpackRow(const Mark* rowMarks, uint32_t* out, int left, int right) const {
    const Mark& mark = rowMarks[left / kMarkSpan];
    const uint32_t* tokens = words.data() + mark.token;
    int x = static_cast<int>(mark.x);
    // Tokens wholly left of the part are stepped over.
    for (;;) {
        const uint32_t header = *tokens;
        const int n = static_cast<int>(header & ~kRun);
        if (x + n > left) break;
        // A run takes two words whatever its length, a stretch its header and n colours.
        tokens += (header & kRun) != 0 ? 2 : 1 + n;
        x += n;
    }
    // The first token may start left of the part, the last end right of it.
    const uint32_t* first = tokens;
    while (x < right) {
        const uint32_t header = *tokens++;
        const int n = static_cast<int>(header & ~kRun);
        // True for the first token only. If a stretch starts at column 10 and left is 13, the copy
        // below begins 3 colours into it.
        const int from = tokens == first + 1 ? left : x;
        const int to = x + n < right ? x + n : right;
        uint32_t* at = out + from;
        if ((header & kRun) != 0) {
            const uint32_t colour = *tokens++;
            for (uint32_t* end = out + to; at < end; ++at) *at = colour;
        } else {
            std::memcpy(at, tokens + (from - x), static_cast<std::size_t>(to - from) * sizeof(uint32_t));
            tokens += n;
        }
        x += n;
    }
}

void PackedPixels::unpack(const PixelView& target, const DeviceRect& part) const {
    if (target.pixels == nullptr) return;
    const DeviceRect r = common(common(part, area), {0, 0, target.width, target.height});
    if (r.isEmpty()) return;
    for (int y = r.y; y < r.y + r.height; ++y) {
        // Shifted by area.x, because unpackRow counts columns from the packed area's left edge.
        uint32_t* row = target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + area.x;
        const Mark* rowMarks = marks.data() + static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(marksPerRow);
        unpackRow(rowMarks, row, r.x - area.x, r.x + r.width - area.x);
    }
}

void PendingUnpack::start(const PixelView& into) {
    target = into;
    parts.clear();
}

void PendingUnpack::lay(const PackedPixels* from, const DeviceRect& r) {
    if (from == nullptr || r.isEmpty()) return;
    // Keeps the parts from overlapping, so each pixel is later written from one source only.
    dropUnder(r);
    parts.push_back({from, r});
}

void PendingUnpack::cut(const DeviceRect& r, bool unpack) {
    if (parts.empty() || r.isEmpty()) return;
    kept.clear();
    for (const Part& part : parts) {
        const DeviceRect& p = part.rect;
        const DeviceRect both = common(p, r);
        if (both.isEmpty()) {
            kept.push_back(part);
            continue;
        }
        if (unpack) part.source->unpack(target, both);
        // What of p lies outside r: the bands above and below it, then left and right of it.
        const int pRight = p.x + p.width, pBottom = p.y + p.height;
        const int bRight = both.x + both.width, bBottom = both.y + both.height;
        // The four pieces never overlap: cutting 2 by 2 at (4, 4) out of 10 by 10 leaves 40 + 40 +
        // 8 + 8 = 96 pixels.
        if (both.y > p.y) kept.push_back({part.source, {p.x, p.y, p.width, both.y - p.y}});
        if (bBottom < pBottom) kept.push_back({part.source, {p.x, bBottom, p.width, pBottom - bBottom}});
        if (both.x > p.x) kept.push_back({part.source, {p.x, both.y, both.x - p.x, both.height}});
        if (bRight < pRight) kept.push_back({part.source, {bRight, both.y, pRight - bRight, both.height}});
    }
    // Swapping keeps the storage of both lists for the next cut.
    parts.swap(kept);
}

void PendingUnpack::unpackRest() {
    for (const Part& part : parts) part.source->unpack(target, part.rect);
    parts.clear();
}
