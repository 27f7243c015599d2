// The back buffer offscreen: a test pattern drawn through GDI+ lands in the DIB's pixels as
// premultiplied BGRA, and is saved as a PNG for a person to look at.
#include "winpanel/BackBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Draws a fixed pattern through GDI+ into a back buffer, then reads single pixels straight from
// the buffer's rows to check colour order, blending and text. The buffer is next saved with the
// PNG encoder found here, and the file is loaded again to confirm that it decodes. The sampled
// positions depend on the pattern's coordinates, so the two must change together. A second test
// covers a refused size and the release of the memory DC.
bool pngEncoder(CLSID& out) {
    UINT count = 0;
    UINT bytes = 0;
    // The byte size covers the encoder array and the strings it points to, so it is larger than
    // count structures alone.
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // MimeType points into this block, so it must stay alive throughout the loop.
    std::string storage(bytes, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            out = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

void drawTestPattern(Gdiplus::Graphics& g, int width, int height) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // The arguments are alpha, red, green, blue; 24, 26, 32 is the 0xFF181A20 the test expects in
    // the first pixel.
    Gdiplus::SolidBrush background(Gdiplus::Color(255, 24, 26, 32));
    g.FillRectangle(&background, 0, 0, width, height);
    const Gdiplus::Color bars[] = {{255, 255, 0, 0},   {255, 0, 255, 0},   {255, 0, 0, 255},
                                   {255, 255, 255, 0}, {255, 0, 255, 255}, {255, 255, 0, 255},
                                   {255, 255, 255, 255}, {128, 255, 255, 255}};
    // Bar i covers x from 20 + 60i to 69 + 60i and y from 20 to 79. Bar 1 therefore spans 80 to
    // 129 and contains the sampled 105.
    for (int i = 0; i < 8; ++i) {
        Gdiplus::SolidBrush bar(bars[i]);
        g.FillRectangle(&bar, 20 + i * 60, 20, 50, 60);
    }
    Gdiplus::Pen ring(Gdiplus::Color(255, 255, 140, 0), 6.0f);
    g.DrawEllipse(&ring, 40, 110, 120, 120);
    Gdiplus::Pen arc(Gdiplus::Color(255, 80, 200, 255), 8.0f);
    // Angles run clockwise from the right, so the arc goes from lower left over the top to lower
    // right.
    g.DrawArc(&arc, 200, 110, 120, 120, 135.0f, 270.0f);
    Gdiplus::FontFamily family(L"Liberation Sans");
    Gdiplus::Font font(&family, 28.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush text(Gdiplus::Color(255, 240, 240, 240));
    // The space after the last escape ends it; a digit there would be read as part of the hex
    // number.
    g.DrawString(L"Tumbrello \x00C4\x00D6\x00DC 123", -1, &font, Gdiplus::PointF(340.0f, 150.0f),
                 &text);
}

TEST(BackBuffer, DrawsATestPatternIntoItsPixelsAndSavesItAsPng) {
    // GDI+ has to be running before any of its objects is created.
    ensureGdiplusStarted();
    constexpr int kWidth = 640;
    constexpr int kHeight = 260;
    HDC screen = GetDC(nullptr);
    BackBuffer buffer;
    ASSERT_TRUE(buffer.create(screen, kWidth, kHeight));
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(buffer.hasSize(kWidth, kHeight));
    {
        // The inner scope destroys the Graphics before the pixels are read, so no drawing is still
        // pending.
        Gdiplus::Graphics g(buffer.gdiplusBitmap());
        drawTestPattern(g, kWidth, kHeight);
    }
    // Top-down rows of premultiplied BGRA, shared with GDI+ (no copy in between).
    EXPECT_EQ(buffer.row(0)[0], 0xFF181A20u);
    EXPECT_EQ(buffer.row(50)[45], 0xFFFF0000u);
    EXPECT_EQ(buffer.row(50)[105], 0xFF00FF00u);
    EXPECT_EQ(buffer.row(50)[165], 0xFF0000FFu);
    EXPECT_EQ(buffer.row(50)[405], 0xFFFFFFFFu);
    // Alpha 128 leaves 127/255 of the background: red is 128 + 24 x 127 / 255 = 139.95, stored as
    // 139, or 8B.
    EXPECT_EQ(buffer.row(50)[465], 0xFF8B8C8Fu);  // half white over the background
    // Text drew something light in its box (GDI+ silently draws nothing without the font).
    int lit = 0;
    // Tests the blue byte, which is 240 in the text and 32 in the background. The blue arc ends
    // near x = 324, left of this box, so it adds nothing.
    for (int y = 150; y < 190; ++y)
        for (int x = 340; x < 630; ++x) lit += (buffer.row(y)[x] & 0xFF) > 0xC0;
    EXPECT_GT(lit, 300);
    // Rows run from 0 to 259, so the height itself is already out of range.
    EXPECT_EQ(buffer.row(kHeight), nullptr);

    CLSID png;
    ASSERT_TRUE(pngEncoder(png));
    const std::wstring file = L"back_buffer_pattern.png";  // in the test's build folder
    ASSERT_EQ(buffer.gdiplusBitmap()->Save(file.c_str(), &png, nullptr), Gdiplus::Ok);
    Gdiplus::Bitmap reloaded(file.c_str());
    ASSERT_EQ(reloaded.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(reloaded.GetWidth(), static_cast<UINT>(kWidth));
    Gdiplus::Color pixel;
    // GetPixel takes x first, so this is the same point as row(50)[105].
    reloaded.GetPixel(105, 50, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFF00FF00u);
}

TEST(BackBuffer, RefusesAnEmptySizeAndReleasesCleanly) {
    ensureGdiplusStarted();
    HDC screen = GetDC(nullptr);
    BackBuffer buffer;
    // The refused size leaves the object empty but usable, as the second create shows.
    EXPECT_FALSE(buffer.create(screen, 0, 10));
    EXPECT_FALSE(buffer.exists());
    ASSERT_TRUE(buffer.create(screen, 8, 8));
    ReleaseDC(nullptr, screen);
    // The handle is kept from before the release so that it can be tested afterwards;
    // GetObjectType gives 0 for a handle that no longer exists.
    HDC dc = buffer.dc();
    buffer.release();
    EXPECT_FALSE(buffer.exists());
    EXPECT_EQ(GetObjectType(dc), 0u);  // the memory DC is gone
}

}  // namespace
