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

// Rows wider than the stretch between marks are decoded from the mark before a part.
TEST(PackedPixels, PartsFarRightInWideRowsComeBackExactly) {
    Pixels source = panelLike(900, 70);
    const PackedPixels packed(source.view(), {5, 0, 890, 70});
    const DeviceRect parts[] = {{255, 3, 4, 60}, {261, 50, 300, 15}, {511, 0, 3, 70}, {700, 45, 200, 25}};
    for (const DeviceRect& part : parts) {
        Pixels into(900, 70, 0xFFABCDEF);
        packed.unpack(into.view(), part);
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < 900; ++x) {
                const bool inside = x >= std::max(part.x, 5) && x < std::min(part.x + part.width, 895) &&
                                    y >= part.y && y < part.y + part.height;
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
    // A gradient constant along its rows: one run a row, and where each row starts.
    EXPECT_EQ(PackedPixels(flat.view(), {0, 0, 200, 100}).bytes(), 100u * (2u + 2u) * 4u);
    Pixels noisy(200, 100, 0);
    uint32_t noise = 1;
    for (uint32_t& w : noisy.words) w = noise = noise * 1664525u + 1013904223u;
    // Noise: its pixels, and a stretch header and where the row starts, a row.
    EXPECT_EQ(PackedPixels(noisy.view(), {0, 0, 200, 100}).bytes(), plain + 100u * (1u + 2u) * 4u);
    EXPECT_EQ(PackedPixels(noisy.view(), {300, 0, 10, 10}).bytes(), 0u) << "outside: nothing";
    EXPECT_TRUE(PackedPixels(PixelView{}, {0, 0, 10, 10}).rect().isEmpty());
}

// Layers laid over a target come out as if each had been unpacked when laid: what a later layer
// covered never shows, and what was read or drawn on in between kept what lay there then.
TEST(PendingUnpack, PutsInWhatShowsAsIfUnpackedInOrder) {
    Pixels background = panelLike(80, 60);
    Pixels imageSource(80, 60, 0);
    for (std::size_t i = 0; i < imageSource.words.size(); ++i) imageSource.words[i] = 0xFF000000u + static_cast<uint32_t>(i % 7);
    const PackedPixels packedBackground(background.view(), {0, 0, 80, 60});
    const PackedPixels image(imageSource.view(), {20, 10, 30, 30});

    Pixels pending(80, 60, 0xFFABCDEF), model(80, 60, 0xFFABCDEF);
    PendingUnpack layers;
    layers.start(pending.view());
    const DeviceRect dirty[] = {{5, 5, 40, 40}, {30, 30, 45, 25}};
    for (const DeviceRect& d : dirty) {
        layers.lay(&packedBackground, d);
        packedBackground.unpack(model.view(), d);
    }
    // A drawing on {8, 8, 6, 6} reads what lies there and writes over it.
    layers.unpackUnder({8, 8, 6, 6});
    for (int y = 8; y < 14; ++y) {
        for (int x = 8; x < 14; ++x) {
            ASSERT_EQ(pending.at(x, y), model.at(x, y));
            pending.at(x, y) = model.at(x, y) = 0xFF00FF00u;
        }
    }
    layers.lay(&image, {20, 10, 30, 30});
    image.unpack(model.view(), {20, 10, 30, 30});
    layers.dropUnder({40, 20, 5, 5});   // an element about to replace these pixels
    for (int y = 20; y < 25; ++y) {
        for (int x = 40; x < 45; ++x) pending.at(x, y) = model.at(x, y) = 0xFF0000FFu;
    }
    layers.unpackRest();
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(pending.words, model.words);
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
