#include "panel/PackedPixels.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kRun = 0x80000000u;
// Shorter ones cost no less as a run than inside a stretch.
constexpr int kShortestRun = 3;
constexpr std::size_t kNoStretch = SIZE_MAX;

// The rectangle within both; empty when they share nothing.
DeviceRect common(const DeviceRect& a, const DeviceRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

PackedPixels::PackedPixels(const PixelView& from, const DeviceRect& r) {
    if (from.pixels == nullptr) return;
    area = common(r, {0, 0, from.width, from.height});
    if (area.isEmpty()) return;
    rowStarts.reserve(static_cast<std::size_t>(area.height));
    for (int y = area.y; y < area.y + area.height; ++y) {
        rowStarts.push_back(static_cast<uint32_t>(words.size()));
        packRow(from.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) + area.x, area.width);
    }
    words.shrink_to_fit();
}

void PackedPixels::packRow(const uint32_t* row, int width) {
    std::size_t stretch = kNoStretch;
    for (int x = 0; x < width;) {
        int n = 1;
        while (x + n < width && row[x + n] == row[x]) ++n;
        if (n >= kShortestRun) {
            words.push_back(kRun | static_cast<uint32_t>(n));
            words.push_back(row[x]);
            stretch = kNoStretch;
        } else {
            if (stretch == kNoStretch) {
                stretch = words.size();
                words.push_back(0);
            }
            words[stretch] += static_cast<uint32_t>(n);
            words.insert(words.end(), static_cast<std::size_t>(n), row[x]);
        }
        x += n;
    }
}

// Columns [left, right) of the row, relative to the packed area; out is the row's first column.
void PackedPixels::unpackRow(const uint32_t* tokens, uint32_t* out, int left, int right) const {
    for (int x = 0; x < right;) {
        const uint32_t header = *tokens++;
        const int n = static_cast<int>(header & ~kRun);
        const int from = std::max(x, left), to = std::min(x + n, right);
        if ((header & kRun) != 0) {
            if (from < to) std::fill(out + from, out + to, *tokens);
            ++tokens;
        } else {
            if (from < to) std::memcpy(out + from, tokens + (from - x), static_cast<std::size_t>(to - from) * sizeof(uint32_t));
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
        uint32_t* row = target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + area.x;
        unpackRow(words.data() + rowStarts[static_cast<std::size_t>(y - area.y)], row, r.x - area.x,
                  r.x + r.width - area.x);
    }
}
