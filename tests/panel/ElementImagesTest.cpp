// Prints of drawing calls and the kept pixels of painted elements.
#include "panel/ElementImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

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
    EXPECT_NE(printOf(1, 0xFF00FF00).hash(), printOf(1.0001f, 0xFF00FF00).hash());
    ElementPrint ab, ba;
    ab.add(1.0f);
    ab.add(2.0f);
    ba.add(2.0f);
    ba.add(1.0f);
    EXPECT_NE(ab.hash(), ba.hash());
}

TEST(ElementPrint, BlockCoversTheInkedAreaInWholePixelsWithinThePanel) {
    struct Case {
        float left, top, right, bottom;
        DeviceRect block;
    };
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
    EXPECT_TRUE(sameRect(two.block(100, 60), {10, 5, 15, 15}));
}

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

TEST(PixelRects, CopyAndHashStayWithinBothViews) {
    Pixels from(8, 6, 0xFF112233), to(5, 4, 0);
    from.at(4, 3) = 0xFFFFFFFF;
    copyPixelRect(from.view(), to.view(), {3, 2, 10, 10});
    EXPECT_EQ(to.at(2, 2), 0u);
    EXPECT_EQ(to.at(3, 2), 0xFF112233u);
    EXPECT_EQ(to.at(4, 3), 0xFFFFFFFFu);
    copyPixelRect(from.view(), to.view(), {-4, -4, 2, 2});   // outside: nothing happens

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
    EXPECT_FALSE(images.copyKept(target.view(), 8, 111, block, 222));
    EXPECT_FALSE(images.copyKept(target.view(), 7, 112, block, 222));
    EXPECT_FALSE(images.copyKept(target.view(), 7, 111, {4, 5, 6, 4}, 222));
    EXPECT_FALSE(images.copyKept(target.view(), 7, 111, block, 223));
    EXPECT_EQ(target.words, std::vector<uint32_t>(400, 0xFFABCDEF)) << "a miss writes nothing";

    ASSERT_TRUE(images.copyKept(target.view(), 7, 111, block, 222));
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
    EXPECT_TRUE(images.copyKept(target.view(), 0, 0, block(0), 0));   // 0 is now the most recent
    images.keep(target.view(), 3, 0, block(3), 0, 3 * oneImage);
    // Over the budget it shrinks to three quarters of it: the two oldest go.
    EXPECT_LE(images.bytes(), 3 * oneImage * 3 / 4);
    EXPECT_TRUE(images.copyKept(target.view(), 0, 0, block(0), 0));
    EXPECT_TRUE(images.copyKept(target.view(), 3, 0, block(3), 0));
    EXPECT_FALSE(images.copyKept(target.view(), 1, 0, block(1), 0));
    EXPECT_FALSE(images.copyKept(target.view(), 2, 0, block(2), 0));

    images.keep(target.view(), 1, 0, block(1), 0, oneImage - 1);   // larger than the budget itself
    EXPECT_FALSE(images.copyKept(target.view(), 1, 0, block(1), 0));
    images.keep(target.view(), 1, 0, {35, 0, 10, 10}, 0, 1 << 20);   // reaching out of the target
    EXPECT_FALSE(images.copyKept(target.view(), 1, 0, {35, 0, 10, 10}, 0));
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

}  // namespace
