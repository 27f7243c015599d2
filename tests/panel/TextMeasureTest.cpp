// Hint lines fitted with GDI+'s widths of the font the hint box uses end inside the box.
#include "panel/paint/TextMeasure.h"
#include "winpanel/Gdiplus.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

TEST(TextMeasure, FittedHintLinesEndInsideTheHintBox) {
    ensureGdiplusStarted();
    Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&bitmap);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::FontFamily family(L"Liberation Sans");
    ASSERT_EQ(family.GetLastStatus(), Gdiplus::Ok);
    std::map<float, std::unique_ptr<Gdiplus::Font>> fonts;
    const SizedTextWidthFn width = [&](std::wstring_view text, float size) {
        std::unique_ptr<Gdiplus::Font>& font = fonts[size];
        if (!font) font = std::make_unique<Gdiplus::Font>(&family, size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        return measureTextWidth(g, *font, text);
    };

    const float hello = width(L"Hello", kHintHeadingSize);
    EXPECT_GT(hello, 20.0f);
    EXPECT_LT(hello, 50.0f);
    EXPECT_GT(width(L"Hello ", kHintHeadingSize), hello);   // trailing blanks count
    EXPECT_GT(width(L"WWWW", kHintHeadingSize), width(L"iiii", kHintHeadingSize));
    EXPECT_LT(width(L"Hello", 11.5f), hello);
    EXPECT_EQ(width(L"", kHintHeadingSize), 0.0f);

    const std::wstring grooves =
        L"Grooves: patterns in the style of each kit, each with variations (Intro, Break, Fill...). "
        L"This kit's own come first.\nSpeed, Swing and Feel at the top of the menu change how any "
        L"groove is played, also in its MIDI.";
    const HintLines lines = fitHintLines(grooves, kHintLineWidth, width);
    EXPECT_TRUE(lines.heading.cut);
    EXPECT_EQ(lines.heading.text.back(), L'\u2026');
    EXPECT_LE(width(lines.heading.text, lines.heading.size), kHintLineWidth);
    EXPECT_LE(width(lines.detail.text, lines.detail.size), kHintLineWidth);
    // Cut only at the smallest size, and as much as fits there: one more letter would not.
    EXPECT_EQ(lines.heading.size, 11.5f);
    std::size_t kept = lines.heading.text.size() - 1;
    while (grooves[kept] == L' ') ++kept;
    EXPECT_GT(width(grooves.substr(0, kept + 1) + L"\u2026", 11.5f), kHintLineWidth);
    // The layer buttons' heading is a little too wide at its size and whole a little smaller.
    const std::wstring layers = L"Up to four layers for each pad, each with its own sound and velocity range.";
    ASSERT_GT(width(layers, kHintHeadingSize), kHintLineWidth);
    const FittedLine fitted = fitLineBySize(layers, kHintLineWidth, kHintHeadingSize, width);
    EXPECT_FALSE(fitted.cut);
    EXPECT_EQ(fitted.text, layers);
    EXPECT_LT(fitted.size, kHintHeadingSize);
    EXPECT_LE(width(layers, fitted.size), kHintLineWidth);
    const HintLines fits = fitHintLines(L"Redo: brings back what Undo took away.", kHintLineWidth, width);
    EXPECT_EQ(fits.heading.text, L"Redo: brings back what Undo took away.");
    EXPECT_EQ(fits.heading.size, kHintHeadingSize);
}

}  // namespace
