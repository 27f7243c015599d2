/*
 * Holds pixels of painted elements and finds them again when nothing that shaped them has changed.
 * ElementPrint folds drawing calls into a hash while gathering the box they can ink, which block()
 * turns into whole pixels. PaintedLayers chains the prints put down so far into a name for what
 * lies under a block; hashPixelRect makes such a name from the pixels themselves. Element, print,
 * block and that name together select an entry in ElementImages.
 */
#include "panel/ElementImages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kFnvPrime = 1099511628211ull;

// The rectangle within both views; empty when they share none of it.
DeviceRect clippedTo(const DeviceRect& r, int width, int height) {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, width), bottom = std::min(r.y + r.height, height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// Rotation and odd multipliers make this reversible in h for a given word, so states that differ
// stay different while the same words follow. The order of the words counts.
uint64_t mix(uint64_t h, uint64_t word) {
    h ^= word * 0x9E3779B97F4A7C15ull;
    return ((h << 27) | (h >> 37)) * 0xBF58476D1CE4E5B9ull;
}

const uint32_t* rowAt(const PixelView& view, int x, int y) {
    return view.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) + x;
}

}  // namespace

uint64_t hashPixelRect(const PixelView& view, const DeviceRect& rect) {
    const DeviceRect r = clippedTo(rect, view.width, view.height);
    // The size goes in first, so the same pixels laid out 2x3 and 3x2 start from different states;
    // the position is left out.
    uint64_t h = mix(static_cast<uint64_t>(r.width) << 32 | static_cast<uint32_t>(r.height), 1);
    if (r.isEmpty() || view.pixels == nullptr) return h;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const uint32_t* row = rowAt(view, r.x, y);
        int x = 0;
        for (; x + 1 < r.width; x += 2) h = mix(h, static_cast<uint64_t>(row[x]) << 32 | row[x + 1]);
        if (x < r.width) h = mix(h, row[x]);
    }
    return h;
}

void ElementPrint::addBytes(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) value = (value ^ p[i]) * kFnvPrime;
    ++calls;
}

// The same calls under another clip ink other pixels, so the rectangle is hashed too; that also
// counts as a call for drawsNothing.
void ElementPrint::limitArea(const DeviceRect& r) {
    limit = r;
    limited = true;
    add(r);
}

void ElementPrint::addArea(float l, float t, float r, float b) {
    if (limited) {
        // An area outside the limit turns inside out here (12 to 15 against a right edge of 10
        // becomes 12 to 10) and is dropped below.
        l = std::max(l, static_cast<float>(limit.x));
        t = std::max(t, static_cast<float>(limit.y));
        r = std::min(r, static_cast<float>(limit.x + limit.width));
        b = std::min(b, static_cast<float>(limit.y + limit.height));
    }
    if (!(l < r) || !(t < b)) return;   // nothing, or NaN
    // The zeros the fields start with are no area; joining them in would stretch the box to the
    // origin.
    if (!hasArea) {
        left = l;
        top = t;
        right = r;
        bottom = b;
        hasArea = true;
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

DeviceRect ElementPrint::block(int width, int height) const {
    if (!hasArea) return {};
    // Far outside the panel (or infinite) counts as its edge.
    const auto whole = [](float v, int limit) {
        // Clamped before the cast, since converting an infinite or huge float to int is undefined.
        // One pixel past the edge is enough for clippedTo to cut: at width 100, infinity becomes
        // 101, then 100.
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(limit) + 1.0f));
    };
    const int x0 = whole(std::floor(left), width), y0 = whole(std::floor(top), height);
    const int x1 = whole(std::ceil(right), width), y1 = whole(std::ceil(bottom), height);
    return clippedTo({x0, y0, x1 - x0, y1 - y0}, width, height);
}

namespace {

// Edges are half-open: blocks that only touch, such as x 0 to 10 and 10 to 20, do not meet.
bool meet(const DeviceRect& a, const DeviceRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

uint64_t mixRect(uint64_t h, const DeviceRect& r) {
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(r.x)) << 32 | static_cast<uint32_t>(r.y));
    return mix(h, static_cast<uint64_t>(static_cast<uint32_t>(r.width)) << 32 | static_cast<uint32_t>(r.height));
}

// Apart from every hash of pixels: a name made of layers never stands for pixels read.
constexpr uint64_t kLayeredTag = 0x6C61796572656421ull;

}  // namespace

void PaintedLayers::addKnown(int element, uint64_t print, const DeviceRect& block, uint64_t beneath) {
    uint64_t h = mix(print, static_cast<uint64_t>(static_cast<uint32_t>(element)));
    layers.push_back({block, mixRect(mix(h, beneath), block), true});
}

void PaintedLayers::addUnknown(const DeviceRect& block) { layers.push_back({block, 0, false}); }

bool PaintedLayers::beneath(const DeviceRect& block, uint64_t& identity) const {
    uint64_t h = mixRect(kLayeredTag, block);
    for (const Layer& layer : layers) {
        // Layers elsewhere leave the name alone, so their changes cost this block nothing. An
        // unknown layer that meets it spoils the name until clear(), even if later layers cover
        // it.
        if (!meet(layer.block, block)) continue;
        if (!layer.known) return false;
        h = mix(h, layer.identity);
    }
    identity = h;
    return true;
}

uint64_t ElementImages::keyOf(int element, uint64_t print, const DeviceRect& block, uint64_t beneath) {
    uint64_t h = mix(print, static_cast<uint64_t>(static_cast<uint32_t>(element)));
    h = mix(h, beneath);
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(block.x)) << 32 | static_cast<uint32_t>(block.y));
    return mix(h, static_cast<uint64_t>(static_cast<uint32_t>(block.width)) << 32 | static_cast<uint32_t>(block.height));
}

const PackedPixels* ElementImages::kept(int element, uint64_t print, const DeviceRect& block, uint64_t beneath) {
    const auto found = images.find(keyOf(element, print, block, beneath));
    if (found == images.end()) return nullptr;
    Image& image = found->second;
    const DeviceRect& b = image.pixels.rect();
    // The key is only a 64-bit hash, so the full fields are compared; a collision counts as a miss
    // rather than giving another element's pixels.
    if (image.element != element || image.print != print || image.beneath != beneath || b.x != block.x ||
        b.y != block.y || b.width != block.width || b.height != block.height) {
        return nullptr;
    }
    image.lastUse = ++uses;
    return &image.pixels;
}

void ElementImages::keep(const PixelView& target, int element, uint64_t print, const DeviceRect& block,
                         uint64_t beneath, std::size_t maxBytes) {
    const DeviceRect r = clippedTo(block, target.width, target.height);
    if (r.isEmpty() || target.pixels == nullptr || r.x != block.x || r.y != block.y ||
        r.width != block.width || r.height != block.height) {
        return;
    }
    Image image{element, print, beneath, ++uses, PackedPixels(target, r)};
    const std::size_t size = image.pixels.bytes();
    if (size > maxBytes) return;
    const uint64_t key = keyOf(element, print, r, beneath);
    const auto old = images.find(key);
    // emplace would leave an existing entry in place, so the old one goes first, along with its
    // bytes.
    if (old != images.end()) {
        keptBytes -= old->second.pixels.bytes();
        images.erase(old);
    }
    keptBytes += size;
    images.emplace(key, std::move(image));
    // Going down to three quarters (1000 to 750) leaves room, so the sort is not repeated at each
    // new image.
    if (keptBytes > maxBytes) shrinkTo(maxBytes - maxBytes / 4);
}

void ElementImages::shrinkTo(std::size_t maxBytes) {
    std::vector<std::pair<uint64_t, uint64_t>> byAge;   // last use, key
    byAge.reserve(images.size());
    for (const auto& [key, image] : images) byAge.emplace_back(image.lastUse, key);
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [lastUse, key] : byAge) {
        if (keptBytes <= maxBytes) break;
        const auto found = images.find(key);
        keptBytes -= found->second.pixels.bytes();
        images.erase(found);
    }
}

void ElementImages::clear() {
    images.clear();
    keptBytes = 0;
}
