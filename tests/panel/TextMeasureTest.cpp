// Hint lines fitted with GDI+'s widths of the font the hint box uses end inside the box.
#include "panel/paint/TextMeasure.h"
#include "winpanel/Gdiplus.h"

#include <gtest/gtest.h>

namespace {

// Measures with real GDI+ fonts drawn to a small bitmap, so no window is needed, and feeds those
// widths to fitHintLines(). The measure itself is checked first, since the fitting relies on it.
TEST(TextMeasure, FittedHintLinesEndInsideTheHintBox) {
    // GDI+ has to be running before any of its objects is created.
    ensureGdiplusStarted();
    Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&bitmap);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::FontFamily family(L"Liberation Sans");
    ASSERT_EQ(family.GetLastStatus(), Gdiplus::Ok);
    // UnitPixel keeps the sizes independent of the display's resolution.
    const Gdiplus::Font heading(&family, kHintHeadingSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::Font detail(&family, kHintDetailSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const TextWidthFn headingWidth = gdiplusTextWidth(g, heading);
    const TextWidthFn detailWidth = gdiplusTextWidth(g, detail);

    const float hello = headingWidth(L"Hello");
    // Loose bounds, to allow for small differences between font versions.
    EXPECT_GT(hello, 20.0f);
    EXPECT_LT(hello, 50.0f);
    EXPECT_GT(headingWidth(L"Hello "), hello);   // trailing blanks count
    EXPECT_GT(headingWidth(L"WWWW"), headingWidth(L"iiii"));
    EXPECT_EQ(headingWidth(L""), 0.0f);

    const std::wstring grooves =
        L"Grooves: patterns in the style of each kit, each with variations (Intro, Break, Fill...). "
        L"This kit's own come first.\nSpeed, Swing and Feel at the top of the menu change how any "
        L"groove is played, also in its MIDI.";
    const HintLines lines = fitHintLines(grooves, kHintLineWidth, headingWidth, detailWidth);
    // The heading is too long for the box, so it must end in an ellipsis that is itself counted in
    // the width.
    EXPECT_EQ(lines.heading.back(), L'\u2026');
    EXPECT_LE(headingWidth(lines.heading), kHintLineWidth);
    EXPECT_LE(detailWidth(lines.detail), kHintLineWidth);
    // As much as fits: one more letter would not.
    std::size_t kept = lines.heading.size() - 1;
    while (grooves[kept] == L' ') ++kept;
    EXPECT_GT(headingWidth(grooves.substr(0, kept + 1) + L"\u2026"), kHintLineWidth);
    const HintLines fits = fitHintLines(L"Redo: brings back what Undo took away.", kHintLineWidth,
                                        headingWidth, detailWidth);
    EXPECT_EQ(fits.heading, L"Redo: brings back what Undo took away.");
}

}  // namespace
