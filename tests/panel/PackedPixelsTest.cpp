// Packed pixels come back exactly, whole or in part, and take little room where they are flat.
#include "panel/ElementImages.h"
#include "panel/PackedPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixels {
    Pixels(int w, int h, uint32_t fill) : words(static_cast<std::size_t>(w) * h, fill), width(w), height(h) {}
    PixelView view() { return {words.data(), width, height}; }
    uint32_t& at(int x, int y) { return words[static_cast<std::size_t>(y) * width + x]; }
    std::vector<uint32_t> words;
    int width, height;
};

// What the panel is made of: a gradient that stays the same along each row, a flat box with an
// antialiased edge, runs of two, and a patch of noise.
Pixels panelLike(int w, int h) {
    Pixels p(w, h, 0);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0xFF202020u + static_cast<uint32_t>(y);                  // gradient
            if (x >= 10 && x < 40 && y >= 5 && y < 30) v = x == 10 ? 0xFF808080u : 0xFF1C1F20u;
            if (y == 40) v = 0xFF000000u + static_cast<uint32_t>(x / 2);          // runs of two
            if (x >= 50 && y >= 50) {
                noise = noise * 1664525u + 1013904223u;
                v = noise;
            }
            p.at(x, y) = v;
        }
    }
    return p;
}

TEST(PackedPixels, ComeBackExactlyWholeOrInPart) {
    Pixels source = panelLike(70, 64);
    const DeviceRect r{3, 2, 64, 60};
    const PackedPixels packed(source.view(), r);
    EXPECT_EQ(packed.rect().x, 3);
    EXPECT_EQ(packed.rect().width, 64);

    Pixels whole(70, 64, 0xFFABCDEF);
    packed.unpack(whole.view());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 70; ++x) {
            const bool inside = x >= 3 && x < 67 && y >= 2 && y < 62;
            ASSERT_EQ(whole.at(x, y), inside ? source.at(x, y) : 0xFFABCDEFu) << x << "," << y;
        }
    }
    // Parts that start and end inside runs and stretches, one reaching out of the packed area,
    // and a target smaller than the source: only the part within all of them is written.
    const DeviceRect parts[] = {{11, 4, 20, 3}, {0, 39, 30, 3}, {51, 50, 9, 5}, {60, 58, 40, 40}};
    for (const DeviceRect& part : parts) {
        Pixels into(62, 60, 0xFFABCDEF);
        packed.unpack(into.view(), part);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 62; ++x) {
                const bool inside = x >= std::max(part.x, 3) && x < std::min(part.x + part.width, 67) &&
                                    y >= std::max(part.y, 2) && y < std::min(part.y + part.height, 62);
                ASSERT_EQ(into.at(x, y), inside ? source.at(x, y) : 0xFFABCDEFu) << part.x << ": " << x << "," << y;
            }
        }
    }
}

TEST(PackedPixels, TakeRoomByWhatTheyShow) {
    Pixels flat(200, 100, 0xFF26292B);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) flat.at(x, y) += static_cast<uint32_t>(y);
    }
    const std::size_t plain = 200u * 100u * 4u;
    // A gradient constant along its rows: one run a row.
    EXPECT_EQ(PackedPixels(flat.view(), {0, 0, 200, 100}).bytes(), 100u * 3u * 4u);
    Pixels noisy(200, 100, 0);
    uint32_t noise = 1;
    for (uint32_t& w : noisy.words) w = noise = noise * 1664525u + 1013904223u;
    // Noise: its pixels, one stretch header and one row start a row.
    EXPECT_EQ(PackedPixels(noisy.view(), {0, 0, 200, 100}).bytes(), plain + 100u * 2u * 4u);
    EXPECT_EQ(PackedPixels(noisy.view(), {300, 0, 10, 10}).bytes(), 0u) << "outside: nothing";
    EXPECT_TRUE(PackedPixels(PixelView{}, {0, 0, 10, 10}).rect().isEmpty());
}

// The budget counts packed bytes: a panel's worth of mostly flat images fits in a fraction of it.
TEST(ElementImages, TheBudgetCountsWhatTheImagesTakePacked) {
    Pixels target = panelLike(100, 100);
    const std::size_t onePanel = 100u * 100u * 4u;
    ElementImages images;
    for (int n = 0; n < 8; ++n) images.keep(target.view(), n, 0, {0, 0, 50, 50}, 0, onePanel);
    EXPECT_EQ(images.count(), 8u) << "eight quarter panels of gradient and boxes";
    EXPECT_LT(images.bytes(), onePanel / 2);
    images.clear();
    EXPECT_EQ(images.bytes(), 0u);
}

}  // namespace
