// Prints of drawing calls, the kept pixels of painted elements, packed pixels and their layers.
#include "panel/ElementImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Owns a width by height block of 32-bit pixels, stored row after row without padding. view()
// lends a pointer into words, so a view is good only while this object lives and words keeps its
// storage.
struct Pixels {
    Pixels(int w, int h, uint32_t fill) : words(static_cast<std::size_t>(w) * h, fill), width(w), height(h) {}
    PixelView view() { return {words.data(), width, height}; }
    uint32_t& at(int x, int y) { return words[static_cast<std::size_t>(y) * width + x]; }
    std::vector<uint32_t> words;
    int width, height;
};

bool sameRect(const DeviceRect& a, const DeviceRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The kept image put in place, as a paint unpacks it; false when none is kept.
bool copyKept(ElementImages& images, Pixels& target, int element, uint64_t print, const DeviceRect& block,
              uint64_t beneath) {
    const PackedPixels* image = images.kept(element, print, block, beneath);
    if (image != nullptr) image->unpack(target.view());
    return image != nullptr;
}

// Describes one drawing call in a fixed order: the float, the colour, then a 10 by 10 area whose
// corner is at (a, a). With a = 1 the area runs from 1 to 11 on both axes.
ElementPrint printOf(float a, uint32_t colour) {
    ElementPrint print;
    print.add(a);
    print.add(colour);
    print.addArea(a, a, a + 10, a + 10);
    return print;
}

TEST(ElementPrint, HashesEveryArgumentInOrder) {
    EXPECT_EQ(printOf(1, 0xFF00FF00).hash(), printOf(1, 0xFF00FF00).hash());
    EXPECT_NE(printOf(1, 0xFF00FF00).hash(), printOf(1, 0xFF00FF01).hash());
    // The two floats differ by only a ten-thousandth, so the hash has to take the value itself and
    // not a rounded form of it.
    EXPECT_NE(printOf(1, 0xFF00FF00).hash(), printOf(1.0001f, 0xFF00FF00).hash());
    ElementPrint ab, ba;
    ab.add(1.0f);
    ab.add(2.0f);
    ba.add(2.0f);
    ba.add(1.0f);
    // The same two numbers in the other order must hash differently; a plain sum of the arguments
    // would fail here.
    EXPECT_NE(ab.hash(), ba.hash());
}

TEST(ElementPrint, BlockCoversTheInkedAreaInWholePixelsWithinThePanel) {
    struct Case {
        float left, top, right, bottom;
        DeviceRect block;
    };
    // Left and top round down, right and bottom round up. In the first case 10.2 to 30.1 becomes
    // 10 to 31, so the width is 21, and 20.7 to 40.0 becomes 20 to 40, so the height is 20.
    const Case cases[] = {
        {10.2f, 20.7f, 30.1f, 40.0f, {10, 20, 21, 20}},
        {-5, -3, 4.5f, 2.5f, {0, 0, 5, 3}},          // clipped at the top-left corner
        {90.5f, 50, 1e30f, 60, {90, 50, 10, 10}},      // and at the panel's far edge
        {120, 10, 130, 20, {}},                        // wholly outside: nothing
    };
    for (const Case& c : cases) {
        ElementPrint print;
        print.add(1);
        print.addArea(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(sameRect(print.block(100, 60), c.block)) << c.left << " " << c.top;
    }
    ElementPrint two;
    two.add(1);
    two.addArea(10, 10, 20, 20);
    two.addArea(15, 5, 25, 12);
    two.addArea(NAN, 0, 99, 59);   // an area that is not a number adds nothing
    // The block is the union of both valid areas: x from 10 to 25 and y from 5 to 20, which gives
    // 15 by 15 at (10, 5).
    EXPECT_TRUE(sameRect(two.block(100, 60), {10, 5, 15, 15}));
}

// A print passes through three states here: empty, with calls but no area, and complete. Only the
// complete one can be kept, and refuse() takes that back although the calls and the area are still
// there.
TEST(ElementPrint, IsKeptOnlyWithAnAreaAndEveryCallDescribed) {
    ElementPrint none;
    EXPECT_TRUE(none.drawsNothing());
    EXPECT_FALSE(none.canBeKept());
    ElementPrint noArea;
    noArea.add(1);
    EXPECT_FALSE(noArea.drawsNothing());
    EXPECT_FALSE(noArea.canBeKept());
    ElementPrint refused = printOf(1, 2);
    EXPECT_TRUE(refused.canBeKept());
    refused.refuse();
    EXPECT_FALSE(refused.canBeKept());
}

// Drawing clipped to a rectangle inks nothing outside it, and the rectangle is part of the print.
TEST(ElementPrint, AnAreaLimitCutsWhatFollowsAndIsPartOfThePrint) {
    ElementPrint limited;
    limited.add(1);
    limited.addArea(0, 0, 10, 10);
    limited.limitArea({20, 20, 10, 10});
    limited.addArea(0, 0, 100, 100);
    limited.addArea(40, 40, 50, 50);   // wholly outside the limit: nothing
    limited.clearAreaLimit();
    limited.addArea(5, 35, 6, 36);
    EXPECT_TRUE(sameRect(limited.block(100, 100), {0, 0, 30, 36}));

    ElementPrint other;
    other.add(1);
    other.addArea(0, 0, 10, 10);
    other.limitArea({20, 20, 10, 11});
    EXPECT_NE(limited.hash(), other.hash());
}

TEST(PixelRects, HashCoversTheRectangleWithinTheView) {
    Pixels from(8, 6, 0xFF112233);
    const uint64_t before = hashPixelRect(from.view(), {2, 2, 4, 3});
    EXPECT_EQ(before, hashPixelRect(from.view(), {2, 2, 4, 3}));
    from.at(5, 4) = 0xFF112234;
    EXPECT_NE(before, hashPixelRect(from.view(), {2, 2, 4, 3}));
    EXPECT_NE(hashPixelRect(from.view(), {0, 0, 2, 3}), hashPixelRect(from.view(), {0, 0, 3, 2}));
}

TEST(ElementImages, KeptPixelsComeBackOnlyForTheSameElementPrintBlockAndBeneath) {
    Pixels target(20, 20, 0xFF000000);
    const DeviceRect block{4, 5, 6, 3};
    for (int y = 5; y < 8; ++y) {
        for (int x = 4; x < 10; ++x) target.at(x, y) = 0xFF000000u + static_cast<uint32_t>(y * 20 + x);
    }
    const Pixels drawn = target;
    ElementImages images;
    images.keep(target.view(), 7, 111, block, 222, 1 << 20);
    ASSERT_EQ(images.count(), 1u);
    // Packed: each row one stretch of six different pixels after its header, and where the row
    // starts (two words).
    EXPECT_EQ(images.bytes(), 3u * (1u + 6u + 2u) * 4u);

    std::fill(target.words.begin(), target.words.end(), 0xFFABCDEF);
    EXPECT_FALSE(copyKept(images, target, 8, 111, block, 222));
    EXPECT_FALSE(copyKept(images, target, 7, 112, block, 222));
    EXPECT_FALSE(copyKept(images, target, 7, 111, {4, 5, 6, 4}, 222));
    EXPECT_FALSE(copyKept(images, target, 7, 111, block, 223));
    EXPECT_EQ(target.words, std::vector<uint32_t>(400, 0xFFABCDEF)) << "a miss writes nothing";

    ASSERT_TRUE(copyKept(images, target, 7, 111, block, 222));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inBlock = x >= 4 && x < 10 && y >= 5 && y < 8;
            EXPECT_EQ(target.at(x, y), inBlock ? drawn.words[static_cast<std::size_t>(y) * 20 + x] : 0xFFABCDEFu);
        }
    }
}

TEST(ElementImages, TheLeastRecentlyUsedGoWhenTheBudgetIsExceeded) {
    Pixels target(40, 10, 0xFF000000);
    for (std::size_t i = 0; i < target.words.size(); ++i) target.words[i] += static_cast<uint32_t>(i);
    ElementImages images;
    const auto block = [](int n) { return DeviceRect{10 * n, 0, 10, 10}; };
    const std::size_t oneImage = PackedPixels(target.view(), block(0)).bytes();
    for (int n = 0; n < 3; ++n) images.keep(target.view(), n, 0, block(n), 0, 3 * oneImage);
    EXPECT_EQ(images.count(), 3u);
    EXPECT_TRUE(copyKept(images, target, 0, 0, block(0), 0));   // 0 is now the most recent
    images.keep(target.view(), 3, 0, block(3), 0, 3 * oneImage);
    // Over the budget it shrinks to three quarters of it: the two oldest go.
    EXPECT_LE(images.bytes(), 3 * oneImage * 3 / 4);
    EXPECT_TRUE(copyKept(images, target, 0, 0, block(0), 0));
    EXPECT_TRUE(copyKept(images, target, 3, 0, block(3), 0));
    EXPECT_FALSE(copyKept(images, target, 1, 0, block(1), 0));
    EXPECT_FALSE(copyKept(images, target, 2, 0, block(2), 0));

    images.keep(target.view(), 1, 0, block(1), 0, oneImage - 1);   // larger than the budget itself
    EXPECT_FALSE(copyKept(images, target, 1, 0, block(1), 0));
    images.keep(target.view(), 1, 0, {35, 0, 10, 10}, 0, 1 << 20);   // reaching out of the target
    EXPECT_FALSE(copyKept(images, target, 1, 0, {35, 0, 10, 10}, 0));
    images.clear();
    EXPECT_EQ(images.count(), 0u);
    EXPECT_EQ(images.bytes(), 0u);
}

// What lies beneath a block is named by the known elements that reached into it, in their order;
// an unknown one anywhere in the block leaves only its pixels to tell.
TEST(PaintedLayers, NameWhatLiesBeneathFromTheElementsPutDownOverIt) {
    const DeviceRect cell{10, 10, 20, 20};
    const auto nameAfter = [&](const std::vector<std::pair<int, DeviceRect>>& put, const DeviceRect& block) {
        PaintedLayers layers;
        for (const auto& [element, at] : put) layers.addKnown(element, 100 + element, at, 0);
        uint64_t name = 0;
        EXPECT_TRUE(layers.beneath(block, name));
        return name;
    };
    const uint64_t bare = nameAfter({}, cell);
    EXPECT_EQ(bare, nameAfter({{1, {40, 40, 5, 5}}}, cell)) << "an element elsewhere changes nothing";
    EXPECT_EQ(bare, nameAfter({{1, {30, 10, 5, 5}}}, cell)) << "nor one that only touches the block";
    const uint64_t one = nameAfter({{1, {25, 25, 10, 10}}}, cell);
    EXPECT_NE(bare, one);
    EXPECT_NE(one, nameAfter({{2, {25, 25, 10, 10}}}, cell)) << "another element";
    EXPECT_NE(one, nameAfter({{1, {24, 25, 10, 10}}}, cell)) << "another place";
    EXPECT_NE(nameAfter({{1, {25, 25, 10, 10}}, {2, {12, 12, 4, 4}}}, cell),
              nameAfter({{2, {12, 12, 4, 4}}, {1, {25, 25, 10, 10}}}, cell))
        << "the order they were put down in";
    EXPECT_NE(bare, nameAfter({}, {10, 10, 20, 21})) << "another block";

    PaintedLayers layers;
    layers.addKnown(1, 101, {25, 25, 10, 10}, 0);
    uint64_t beneath = 0, element = 0;
    ASSERT_TRUE(layers.beneath({25, 25, 10, 10}, beneath));
    layers.addKnown(1, 101, {25, 25, 10, 10}, beneath + 1);   // over other pixels: other pixels
    ASSERT_TRUE(layers.beneath(cell, element));
    EXPECT_NE(element, nameAfter({{1, {25, 25, 10, 10}}, {1, {25, 25, 10, 10}}}, cell));
    layers.addUnknown({0, 0, 12, 12});
    EXPECT_FALSE(layers.beneath(cell, element));
    EXPECT_TRUE(layers.beneath({40, 40, 5, 5}, element)) << "an unknown one elsewhere is no matter";
    layers.clear();
    ASSERT_TRUE(layers.beneath(cell, element));
    EXPECT_EQ(element, bare);
}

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

// Every pixel of into: the source's inside part and area, else still the fill.
void expectUnpacked(Pixels& into, Pixels& source, const DeviceRect& part, const DeviceRect& area, uint32_t fill) {
    for (int y = 0; y < into.height; ++y) {
        for (int x = 0; x < into.width; ++x) {
            const bool inside = x >= std::max(part.x, area.x) && x < std::min(part.x + part.width, area.x + area.width) &&
                                y >= std::max(part.y, area.y) && y < std::min(part.y + part.height, area.y + area.height);
            ASSERT_EQ(into.at(x, y), inside ? source.at(x, y) : fill) << part.x << "," << part.y << ": " << x << "," << y;
        }
    }
}

TEST(PackedPixels, ComeBackExactlyWholeOrInPart) {
    Pixels source = panelLike(70, 64);
    const DeviceRect r{3, 2, 64, 60};
    const PackedPixels packed(source.view(), r);
    EXPECT_EQ(packed.rect().x, 3);
    EXPECT_EQ(packed.rect().width, 64);

    Pixels whole(70, 64, 0xFFABCDEF);
    packed.unpack(whole.view());
    expectUnpacked(whole, source, r, r, 0xFFABCDEF);
    // Parts that start and end inside runs and stretches, one reaching out of the packed area,
    // and a target smaller than the source: only the part within all of them is written.
    const DeviceRect parts[] = {{11, 4, 20, 3}, {0, 39, 30, 3}, {51, 50, 9, 5}, {60, 58, 40, 40}};
    for (const DeviceRect& part : parts) {
        Pixels into(62, 60, 0xFFABCDEF);
        packed.unpack(into.view(), part);
        expectUnpacked(into, source, part, r, 0xFFABCDEF);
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
        expectUnpacked(into, source, part, packed.rect(), 0xFFABCDEF);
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
