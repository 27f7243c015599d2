// The editor painted offscreen under the real GDI+: PNG artifacts of every skin at 100 % and
// 150 %, pixel probes away from text, and partial paints that touch only what changed.
#include "engine/BuiltinKits.h"
#include "engine/ParamInfo.h"
#include "panel/PaintGeometry.h"
#include "panel/paint/PaintPrimitives.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/PanelRender.h"

#include "winpanel/Gdiplus.h"
#include "winpanel/PixelBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kMarker = 0xFFFF00FF;   // paints over everything a test wants to see redrawn

int channel(uint32_t argb, int shift) { return static_cast<int>(argb >> shift & 0xFF); }

// Colour distance: the largest difference of R, G, B.
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
    return d;
}

// An opaque colour over an opaque one at the top's alpha, as GDI+ composes it (to a step or two).
uint32_t over(uint32_t top, uint32_t bottom) {
    const float a = static_cast<float>(top >> 24) / 255.0f;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float v = static_cast<float>(channel(top, shift)) * a + static_cast<float>(channel(bottom, shift)) * (1 - a);
        out |= static_cast<uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// A panel painted into a bitmap that persists between paints, like the window's back buffer.
class PaintRender : public ::testing::Test {
protected:
    void SetUp() override {
        installFakePanelWindows();
        ensureGdiplusStarted();
    }
    void TearDown() override {
        buffer.reset();
        if (panel) panel->close();
        restorePanelWindows();
    }
    DrumPanelImpl& open(int scalePercent, int skin, bool builtinKit = true) {
        if (builtinKit) host.engine.applyKit(buildBuiltinKit(0));
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        panel->setScalePercent(scalePercent);
        panel->skin = skin;
        panel->onTimer();   // takes the change counter, as the first tick does
        return *panel;
    }
    // A paint into the persistent buffer (rebuilt, and so painted whole, at a new size).
    DeviceRect paint(bool full = false) {
        if (!buffer || buffer->view().width != panel->deviceWidth() ||
            buffer->view().height != panel->deviceHeight()) {
            buffer = PixelBitmap::create(panel->deviceWidth(), panel->deviceHeight());
            full = true;
        }
        Gdiplus::Graphics g(buffer->gdiplusBitmap());
        return panel->onPaint({g, buffer->view()}, full);
    }
    void fillBuffer(uint32_t argb) {
        Gdiplus::Graphics g(buffer->gdiplusBitmap());
        g.Clear(Gdiplus::Color(argb));
    }
    // Device pixel at a logical point.
    uint32_t pixel(float x, float y) {
        Gdiplus::Color c;
        const float s = panel->scale();
        buffer->gdiplusBitmap()->GetPixel(static_cast<INT>(x * s), static_cast<INT>(y * s), &c);
        return c.GetValue();
    }
    // Whether any device pixel of the logical rectangle still shows the marker.
    bool markerIn(const LogicalRect& r) {
        const DeviceRect d = panel->toDeviceRect(r);
        for (int y = d.y; y < d.y + d.height; ++y) {
            for (int x = d.x; x < d.x + d.width; ++x) {
                Gdiplus::Color c;
                buffer->gdiplusBitmap()->GetPixel(x, y, &c);
                if (c.GetValue() == kMarker) return true;
            }
        }
        return false;
    }
    bool markerAt(float x, float y) { return pixel(x, y) == kMarker; }
    int control(ControlKind kind, int row) const {
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            if (panel->controls[i].kind == kind && panel->controls[i].row == row) return static_cast<int>(i);
        }
        return -1;
    }

    FakeDrumHost host;
    DrumPanelImpl* panel = nullptr;
    std::unique_ptr<PixelBitmap> buffer;
};

struct RenderCase {
    int scale;
    int skin;
};

class PaintRenderSkins : public PaintRender, public ::testing::WithParamInterface<RenderCase> {};

// Probes away from text, for each skin at each scale; the PNG goes to the artifacts folder.
TEST_P(PaintRenderSkins, DefaultEditorShowsItsSkin) {
    const RenderCase rc = GetParam();
    DrumPanelImpl& p = open(rc.scale, rc.skin);
    const SkinColors& c = getSkinColors(rc.skin);
    const std::string name = std::string("panel-") + c.name + "-" + std::to_string(rc.scale) + ".png";
    ASSERT_TRUE(savePanelPng(p, artifactFolder() + name));
    EXPECT_FALSE(p.paintIncomplete);
    paint(true);
    EXPECT_FALSE(p.paintIncomplete) << "a GDI+ call failed in a full paint";

    // Gradient: top colour near the top of the pad-free strip, bottom colour at the bottom edge.
    EXPECT_LE(distance(pixel(5, 64), c.backgroundTop), 4);
    EXPECT_LE(distance(pixel(486, 704), c.backgroundBottom), 4);
    // Header band and the accent rule under it.
    EXPECT_LE(distance(pixel(800, 5), c.headerFill), 2);
    EXPECT_LE(distance(pixel(400, 61.5f), c.accent), 2);
    // Pad 1 (cell 0, bottom left) is selected: accent outline on its rounded face.
    EXPECT_LE(distance(pixel(74, 425.2f), c.accent), 40);
    // An unselected cell's edge is not accent; its inside shows the translucent pad fill.
    EXPECT_GT(distance(pixel(190, 425.2f), c.accent), 60);
    // Inside a cell, right of its label, the translucent pad fill lies over what the gap beside
    // the cell shows.
    const LogicalRect cell1 = padCellRect(1);
    EXPECT_LE(distance(pixel(cell1.x + 60, cell1.y + 8), over(c.padFill, pixel(cell1.x + 60, cell1.y - 4))), 4);
}

// Knob arcs at their values: a unipolar knob at half travel runs from 135° to 270°, so its
// accent arc passes 180° and only the track lies at 0°; at full travel both are accent.
TEST_P(PaintRenderSkins, KnobArcsFollowTheirValues) {
    const RenderCase rc = GetParam();
    DrumPanelImpl& p = open(rc.scale, rc.skin);
    const SkinColors& c = getSkinColors(rc.skin);
    const int punch = control(ControlKind::AllLayers, LayerRow::Snap);
    const int volume = control(ControlKind::Pad, PadRow::Level);
    ASSERT_GE(punch, 0);
    ASSERT_EQ(layerParams[LayerRow::Snap].min, 0.0f);
    ASSERT_GE(volume, 0);
    p.setControlNormalized(punch, 0.5f);
    p.setControlValue(volume, 12.0f);   // top of a bipolar row: from 270° to 405°
    paint(true);
    auto centre = [&](int i) {
        const LogicalRect& r = p.controls[i].rect;
        return std::pair<float, float>(r.x + r.width / 2, r.y + 58);
    };
    const auto [px, py] = centre(punch);
    EXPECT_LE(distance(pixel(px - 26, py), c.accent), 30);
    EXPECT_LE(distance(pixel(px + 26, py), c.buttonHover), 30);
    EXPECT_LE(distance(pixel(px - 18.4f, py - 18.4f), c.accent), 30);   // 225°
    EXPECT_GT(distance(pixel(px + 18.4f, py - 18.4f), c.accent), 60);   // 315°: past the end
    const auto [vx, vy] = centre(volume);
    EXPECT_LE(distance(pixel(vx + 26, vy), c.accent), 30);
    EXPECT_LE(distance(pixel(vx - 26, vy), c.buttonHover), 30);
    // Straight down (90°) lies in the gap of the ring: neither arc nor track.
    EXPECT_GT(distance(pixel(px, py + 26), c.accent), 60);
    EXPECT_GT(distance(pixel(px, py + 26), c.buttonHover), 8);
}

// Button faces idle, hovered and active, probed beside the caption.
TEST_P(PaintRenderSkins, ButtonFacesShowTheirState) {
    const RenderCase rc = GetParam();
    DrumPanelImpl& p = open(rc.scale, rc.skin);
    const SkinColors& c = getSkinColors(rc.skin);
    paint(true);
    const LogicalRect& r = p.buttonRects[Button::BankA + 1];
    auto faceAfter = [&](int hover, bool active) {
        p.hoverId = hover;
        p.fullRepaint = true;
        Gdiplus::Graphics g(buffer->gdiplusBitmap());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.ScaleTransform(p.scale(), p.scale());
        PaintCanvas canvas{g, p.scale()};
        p.paintButton(canvas, Button::BankA + 1, L"B", active, 16);
        p.consumeDirtyList();
        return pixel(r.x + 5, r.y + r.height / 2);
    };
    EXPECT_LE(distance(faceAfter(ElementId::None, false), c.buttonFill), 2);
    EXPECT_LE(distance(faceAfter(ElementId::FirstButton + Button::BankA + 1, false), c.buttonHover), 2);
    EXPECT_LE(distance(faceAfter(ElementId::None, true), c.accent), 2);
}

INSTANTIATE_TEST_SUITE_P(AllSkins, PaintRenderSkins,
                         ::testing::Values(RenderCase{100, 0}, RenderCase{100, 1}, RenderCase{100, 2},
                                           RenderCase{150, 0}, RenderCase{150, 1}, RenderCase{150, 2}),
                         [](const auto& info) {
                             return std::string(getSkinColors(info.param.skin).name) +
                                    std::to_string(info.param.scale);
                         });

// Pad and control states, kept as PNGs per tab for people to look at, with a few probes.
TEST_F(PaintRender, StatesOfPadsAndControls) {
    DrumPanelImpl& p = open(100, Skin::Classic);
    const SkinColors& c = getSkinColors(Skin::Classic);
    DrumPad& muted = host.engine.kit.pads[2];
    muted.values[PadRow::Mute] = 1;
    muted.values[PadRow::Output] = 3;
    DrumPad& empty = host.engine.kit.pads[3];   // empty, hovered: a "+" only
    empty = DrumPad();
    for (DrumLayer& layer : empty.layers) layer.values[LayerRow::On] = 0;
    p.hoverId = ElementId::FirstPadCell + 3;
    p.padDropTarget = 6;
    p.padFlash[7] = 1.0f;
    const int aggro = control(ControlKind::Aggro, 0);
    ASSERT_GE(aggro, 0);
    p.setControlNormalized(aggro, 1.0f);
    paint(true);
    ASSERT_TRUE(savePanelPng(p, artifactFolder() + "panel-states-quick.png"));
    // A full flash whitens the icon: its body is far lighter than the same pad unlit.
    const LogicalRect lit = padCellRect(7);
    auto brightness = [&](uint32_t argb) { return channel(argb, 16) + channel(argb, 8) + channel(argb, 0); };
    const int flashed = brightness(pixel(lit.x + 40, lit.y + 82));
    p.padFlash[7] = 0.0f;
    paint(true);
    EXPECT_GT(flashed, brightness(pixel(lit.x + 40, lit.y + 82)) + 200);
    // The empty pad shows neither icon nor bottom line: its fill reaches the cell's middle.
    const LogicalRect plus = padCellRect(3);
    EXPECT_LE(distance(pixel(plus.x + 20, plus.y + 54), pixel(plus.x + 20, plus.y + 20)), 6);
    // AGGRO at its top: the value arc is pure red on the left, where the track would be.
    const LogicalRect& ar = p.controls[aggro].rect;
    EXPECT_LE(distance(pixel(ar.x + ar.width / 2 - 49, ar.y + 68), 0xFFE21C24), 30);
    // The drop target's outline is in text colour.
    const LogicalRect drop = padCellRect(6);
    EXPECT_LE(distance(pixel(drop.x + 54, drop.y + 2.2f), c.text), 90);

    p.tab = Tab::Master;
    p.buildLayout();
    const int pingPong = control(ControlKind::Master, MasterRow::DelayPingPong);
    ASSERT_GE(pingPong, 0);
    p.setControlValue(pingPong, 1);
    paint(true);
    ASSERT_TRUE(savePanelPng(p, artifactFolder() + "panel-states-master.png"));
    const LogicalRect& tr = p.controls[pingPong].rect;
    EXPECT_LE(distance(pixel(tr.x + tr.width / 2 - 16, tr.y + 58), c.accent), 4);   // the pill, left of the thumb

    p.tab = Tab::Sound;
    p.buildLayout();
    const int velLow = control(ControlKind::Layer, LayerRow::VelLow);
    ASSERT_GE(velLow, 0);
    p.hoverId = velLow;
    paint(true);
    ASSERT_TRUE(savePanelPng(p, artifactFolder() + "panel-states-sound.png"));
    const LogicalRect& vr = p.controls[velLow].rect;
    EXPECT_LE(distance(pixel(vr.x + 40, vr.y + 2), c.buttonHover), 4);
}

// Fonts are cached by size to an eighth of a pixel and by style.
TEST_F(PaintRender, DrawTextCachesFontsBySizeAndStyle) {
    DrumPanelImpl& p = open(100, Skin::Classic);
    p.fontCache.clear();
    Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&bitmap);
    PaintCanvas g{graphics};
    const LogicalRect r{0, 0, 64, 20};
    p.drawText(g, L"x", r, 12.5f, 0xFFFFFFFF, 0, 0);
    p.drawText(g, L"x", r, 12.5f, 0xFFFFFFFF, 1, 0);
    EXPECT_EQ(p.fontCache.size(), 1u);
    p.drawText(g, L"x", r, 12.56f, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(p.fontCache.size(), 1u);
    EXPECT_EQ(p.fontCache.count(100 * 8 + 0), 1u);
    p.drawText(g, L"x", r, 12.625f, 0xFFFFFFFF, 0, 0);
    p.drawText(g, L"x", r, 12.5f, 0xFFFFFFFF, 2, 1);
    EXPECT_EQ(p.fontCache.size(), 3u);
    EXPECT_TRUE(p.stringFormats[0] && p.stringFormats[1] && p.stringFormats[2]);
    EXPECT_FALSE(p.paintIncomplete);
    WCHAR family[LF_FACESIZE] = {};
    ASSERT_TRUE(p.fontFamily);
    p.fontFamily->GetFamilyName(family);
    EXPECT_NE(family[0], 0);
}

// A text drawn from its kept image, the first time and again, has the pixels GDI+ gives it
// directly, at a scale that puts it between device pixels, over an opaque and a clear ground.
TEST_F(PaintRender, KeptTextImagesMatchDirectlyDrawnText) {
    DrumPanelImpl& p = open(150, Skin::Classic);
    const LogicalRect r{10.3f, 7.7f, 90, 24};
    auto render = [&](uint32_t ground, bool direct) {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(200, 80, PixelFormat32bppPARGB);
        Gdiplus::Graphics g(bitmap.get());
        g.Clear(Gdiplus::Color(ground));
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        g.ScaleTransform(1.5f, 1.5f);
        if (direct) {
            Gdiplus::SolidBrush brush(argbColor(0xC8E0F0FF));
            g.DrawString(L"Kick 808", 8, p.cachedFont(13, TextStyle::Bold), toRectF(r),
                         p.stringFormat(TextAlign::Centre), &brush);
        } else {
            PaintCanvas canvas{g, 1.5f};
            p.drawText(canvas, L"Kick 808", r, 13, 0xC8E0F0FF, TextAlign::Centre, TextStyle::Bold);
        }
        return bitmap;
    };
    for (uint32_t ground : {0xFF203040u, 0x00000000u}) {
        p.textImages.clear();
        const auto reference = render(ground, true);
        for (int pass = 0; pass < 2; ++pass) {
            const auto kept = render(ground, false);
            ASSERT_EQ(p.textImages.size(), 1u);
            int differing = 0, inked = 0;
            for (INT y = 0; y < 80; ++y) {
                for (INT x = 0; x < 200; ++x) {
                    Gdiplus::Color a, b;
                    reference->GetPixel(x, y, &a);
                    kept->GetPixel(x, y, &b);
                    if (a.GetValue() != b.GetValue()) ++differing;
                    if (a.GetValue() != ground) ++inked;
                }
            }
            EXPECT_EQ(differing, 0) << "ground " << std::hex << ground << " pass " << pass;
            EXPECT_GT(inked, 100);
        }
    }
    EXPECT_FALSE(p.paintIncomplete);
}

// The outline of fillRoundRect is drawn whenever its alpha is not 0, however faint.
TEST(PaintPrimitives, RoundRectOutlineFollowsItsAlpha) {
    ensureGdiplusStarted();
    auto outlineAlpha = [](uint32_t outline) {
        Gdiplus::Bitmap bitmap(40, 40, PixelFormat32bppPARGB);
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(0));
        PaintCanvas canvas{g};
        fillRoundRect(canvas, {5, 5, 30, 30}, 0x00000000, outline, 6);
        int most = 0;
        for (int x = 0; x < 40; ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, 20, &c);
            most = std::max(most, static_cast<int>(c.GetA()));
        }
        return most;
    };
    EXPECT_EQ(outlineAlpha(0x00FFFFFF), 0);
    EXPECT_GT(outlineAlpha(0x01FFFFFF), 0);
    EXPECT_GT(outlineAlpha(0xFFFFFFFF), 200);
}

// Two editors of one process keep their own skin, scale and background.
TEST_F(PaintRender, TwoPanelsKeepTheirOwnSkinAndScale) {
    DrumPanelImpl& first = open(150, Skin::Light);
    auto* second = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
    second->setScalePercent(100);
    second->skin = Skin::Dark;
    const PanelImage light = renderPanel(first);
    const PanelImage dark = renderPanel(*second);
    const PanelImage lightAgain = renderPanel(first);
    EXPECT_EQ(light.width, 1560);
    EXPECT_EQ(dark.width, 1040);
    EXPECT_LE(distance(light.at(1200, 8), getSkinColors(Skin::Light).headerFill), 2);
    EXPECT_LE(distance(dark.at(800, 5), getSkinColors(Skin::Dark).headerFill), 2);
    EXPECT_EQ(lightAgain.argb, light.argb);
    EXPECT_EQ(first.backgroundSkin, Skin::Light);
    EXPECT_EQ(second->backgroundSkin, Skin::Dark);
    second->close();
}

// Partial paints at 100 %.
class PaintRepaint : public PaintRender {
protected:
    void SetUp() override {
        PaintRender::SetUp();
        open(100, 0);
        paint(true);
        panel->onTimer();   // the first tick after opening renders the waveform: let it pass
        paint();
        fillBuffer(kMarker);
    }
};

TEST_F(PaintRepaint, NothingChangedPaintsNothing) {
    panel->onTimer();
    const DeviceRect r = paint();
    EXPECT_TRUE(r.isEmpty());
    EXPECT_TRUE(markerAt(50, 50));
    EXPECT_TRUE(markerAt(700, 300));
}

TEST_F(PaintRepaint, PadFlashRepaintsItsCellOnly) {
    host.engine.padHitBits[0].fetch_or(1u << 5);
    panel->onTimer();
    const DeviceRect r = paint();
    const LogicalRect cell = padCellRect(5);
    EXPECT_FALSE(markerIn(cell));
    const DeviceRect expected = panel->toDeviceRect(cell.grown(3));
    EXPECT_EQ(r.x, expected.x);
    EXPECT_EQ(r.y, expected.y);
    EXPECT_EQ(r.width, expected.width);
    EXPECT_EQ(r.height, expected.height);
    const LogicalRect neighbour = padCellRect(6);
    EXPECT_TRUE(markerAt(neighbour.x + 54, neighbour.y + 54));
    EXPECT_TRUE(markerAt(cell.x - 4, cell.y + 54));   // just outside the grown rectangle
    EXPECT_TRUE(markerAt(700, 300));
}

TEST_F(PaintRepaint, KnobChangeRepaintsItsControl) {
    const int punch = control(ControlKind::Pad, PadRow::Punch);
    const int tail = control(ControlKind::Pad, PadRow::Sustain);
    panel->setControlNormalized(punch, 0.8f);
    paint();
    EXPECT_FALSE(markerIn(panel->controls[punch].cell));
    const LogicalRect& other = panel->controls[tail].cell;
    EXPECT_TRUE(markerAt(other.x + other.width / 2, other.y + 58));
    EXPECT_TRUE(markerAt(74, 130));   // a pad cell
}

// Two small rectangles far apart are painted apart: nothing between them is touched.
TEST_F(PaintRepaint, FarApartRectanglesArePaintedSeparately) {
    panel->addDirtyRect(padCellRect(12));
    panel->addDirtyRect(panel->controls[control(ControlKind::AllLayers, LayerRow::Vary)].cell);
    const DeviceRect r = paint();
    EXPECT_FALSE(markerIn(padCellRect(12)));
    EXPECT_FALSE(markerAt(980, 350));
    EXPECT_TRUE(markerAt(600, 200));   // inside their bounding box, outside both
    EXPECT_GT(r.width, 900);           // the result still spans both
}

// Copy and clip cover exactly the device pixels of a dirty rectangle.
TEST_F(PaintRepaint, DirtyRectangleIsSnappedToDevicePixels) {
    panel->setScalePercent(125);
    paint(true);   // new size: a full paint
    fillBuffer(kMarker);
    panel->dirtyRects = {{10.2f, 10.2f, 5, 5}};
    const DeviceRect r = paint();
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.width, 7);
    auto marked = [&](int x, int y) {
        Gdiplus::Color c;
        buffer->gdiplusBitmap()->GetPixel(x, y, &c);
        return c.GetValue() == kMarker;
    };
    EXPECT_TRUE(marked(11, 12));
    EXPECT_FALSE(marked(12, 12));
    EXPECT_FALSE(marked(18, 18));
    EXPECT_TRUE(marked(19, 18));
    EXPECT_TRUE(marked(12, 19));
}

TEST_F(PaintRepaint, SkinOrScaleChangeRebuildsTheBackgroundOnce) {
    const PackedPixels* first = panel->background.get();
    panel->addDirtyRect(padCellRect(0));
    paint();
    EXPECT_EQ(panel->background.get(), first);

    panel->skin = Skin::Dark;
    panel->requestFullRepaint();
    paint();
    const PackedPixels* dark = panel->background.get();
    EXPECT_NE(dark, first);
    EXPECT_EQ(panel->backgroundSkin, Skin::Dark);
    EXPECT_LE(distance(pixel(800, 5), getSkinColors(Skin::Dark).headerFill), 2);
    panel->addDirtyRect(padCellRect(0));
    paint();
    EXPECT_EQ(panel->background.get(), dark);

    panel->setScalePercent(150);
    panel->requestFullRepaint();
    paint();
    EXPECT_NE(panel->background.get(), dark);
    EXPECT_EQ(panel->backgroundWidth, 1560);
    EXPECT_EQ(panel->backgroundHeight, 1062);
    const PackedPixels* large = panel->background.get();
    panel->addDirtyRect(padCellRect(0));
    paint();
    EXPECT_EQ(panel->background.get(), large);

    // A skin changed without a full repaint request still never shows two skins at once.
    panel->skin = Skin::Light;
    fillBuffer(kMarker);
    panel->addDirtyRect(padCellRect(0));
    const DeviceRect r = paint();
    EXPECT_EQ(r.width, 1560);
    EXPECT_LE(distance(pixel(800, 5), getSkinColors(Skin::Light).headerFill), 2);
}

// A paint that could not finish makes the next one full, and only the next one: nothing loops.
TEST_F(PaintRepaint, IncompletePaintMakesTheNextOneFull) {
    panel->paintIncomplete = true;
    panel->onTimer();
    EXPECT_TRUE(paint().isEmpty());   // nothing due: still nothing painted
    panel->addDirtyRect(padCellRect(0));
    const DeviceRect r = paint();
    EXPECT_EQ(r.width, 1040);
    EXPECT_EQ(r.height, 708);
    EXPECT_FALSE(markerAt(700, 300));
    EXPECT_FALSE(panel->paintIncomplete);
    fillBuffer(kMarker);
    panel->addDirtyRect(padCellRect(0));
    paint();
    EXPECT_TRUE(markerAt(700, 300));
}

// A font GDI+ cannot make: text fails, the paint and the background are known incomplete, the
// next paint is full and rebuilds the background, and nothing repaints by itself meanwhile.
TEST_F(PaintRepaint, FailedFontLeavesNoHalfPaintBehind) {
    panel->fontFamily.reset(new Gdiplus::FontFamily(L"No Such Family Anywhere", nullptr));
    panel->fontCache.clear();
    panel->skin = Skin::Light;   // a background drawn with the broken font
    panel->requestFullRepaint();
    FakePanelWindow* window = lastFakeWindow();
    const std::size_t invalidations = window->invalidated.size() + window->invalidateAllCount;
    paint();
    EXPECT_TRUE(panel->paintIncomplete);
    EXPECT_EQ(panel->backgroundSkin, -1);
    EXPECT_EQ(window->invalidated.size() + window->invalidateAllCount, invalidations)
        << "a failed paint asks for no paint";
    panel->onTimer();
    EXPECT_TRUE(paint().isEmpty());

    panel->fontFamily.reset();   // the family is chosen again on the next text
    fillBuffer(kMarker);
    panel->addDirtyRect(padCellRect(0));
    const DeviceRect r = paint();
    EXPECT_EQ(r.width, 1040);
    EXPECT_FALSE(panel->paintIncomplete);
    EXPECT_EQ(panel->backgroundSkin, Skin::Light);
    EXPECT_FALSE(markerAt(700, 300));
    // Title ink on the badge: the rebuilt background has its text.
    bool ink = false;
    for (float x = 60; x < 240 && !ink; x += 0.5f) ink = distance(pixel(x, 32), 0xFF121413) < 40;
    EXPECT_TRUE(ink);
}

// Kept element images: a paint that copies them, whole or in part, has exactly the pixels of a
// paint that draws everything.
class KeptImages : public PaintRender, public ::testing::WithParamInterface<RenderCase> {
protected:
    // A full paint of the panel as it is now into a new buffer; keep false draws every element.
    std::vector<uint32_t> fullPaint(bool keep) {
        const std::size_t kept = panel->keptImagePanels;
        if (!keep) panel->keptImagePanels = 0;
        const auto bitmap = PixelBitmap::create(panel->deviceWidth(), panel->deviceHeight());
        {
            Gdiplus::Graphics g(bitmap->gdiplusBitmap());
            panel->onPaint({g, bitmap->view()}, true);
        }
        panel->keptImagePanels = kept;
        return pixelsOf(*bitmap);
    }
    static std::vector<uint32_t> pixelsOf(PixelBitmap& bitmap) {
        const PixelView v = bitmap.view();
        return {v.pixels, v.pixels + static_cast<std::size_t>(v.width) * v.height};
    }
    // The pixels that differ, with the first one's position for the message.
    std::string differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return "sizes differ";
        int count = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            if (count++ == 0) first = i;
        }
        if (count == 0) return "";
        const int w = panel->deviceWidth();
        return std::to_string(count) + " pixels, first at " + std::to_string(static_cast<int>(first) % w) + "," +
               std::to_string(static_cast<int>(first) / w);
    }
    // Some of everything the elements show: a selected, a hovered, an empty, a muted, a flashing
    // pad and a drop target; the Flair switched on; a hovered control with the hint box.
    void makeBusy() {
        host.engine.kit.pads[2].values[PadRow::Mute] = 1;
        host.engine.kit.pads[3] = DrumPad();
        host.engine.flair.on = 1;
        panel->selectedPad = 5;
        panel->hoverId = ElementId::FirstPadCell + 9;
        panel->padDropTarget = 6;
        panel->padFlash[7] = 0.6f;
        panel->buildLayout();
    }
};

TEST_P(KeptImages, CopiedElementsMatchDrawnOnesOnEveryTab) {
    const RenderCase rc = GetParam();
    open(rc.scale, rc.skin);
    makeBusy();
    for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master, Tab::Flair}) {
        panel->tab = t;
        panel->buildLayout();
        panel->hoverId = panel->controls.empty() ? ElementId::None : 1;
        const std::vector<uint32_t> drawn = fullPaint(false);
        const std::vector<uint32_t> keeping = fullPaint(true);
        const std::size_t kept = panel->elementImages.count();
        const std::vector<uint32_t> copied = fullPaint(true);
        EXPECT_GT(kept, 20u) << "tab " << t;
        EXPECT_EQ(panel->elementImages.count(), kept) << "the second paint kept nothing new, tab " << t;
        EXPECT_EQ(differences(drawn, keeping), "") << "tab " << t;
        EXPECT_EQ(differences(drawn, copied), "") << "tab " << t;
    }
    EXPECT_FALSE(panel->paintIncomplete);
}

// Partial paints (a flash fading, hover moving, a knob turning, a groove playing) over a buffer that
// holds the last frame, with images kept on the way, end with the pixels of a full paint that
// draws everything.
TEST_P(KeptImages, PartialPaintsEndAsAFullDrawnPaint) {
    const RenderCase rc = GetParam();
    open(rc.scale, rc.skin);
    makeBusy();
    paint(true);
    panel->onTimer();
    paint();
    const int knob = control(ControlKind::Aggro, 0);
    ASSERT_GE(knob, 0);
    panel->setGroove(panel->findFirstGrooveOfKit());
    ASSERT_GT(host.engine.groove.count, 0);
    for (int round = 0; round < 3; ++round) {   // the same states again: copied the second time
        host.engine.padHitBits[0].fetch_or(1u << 4);
        for (int tick = 0; tick < 6; ++tick) {
            host.engine.playPosition.store(0.7f * static_cast<float>(tick));   // the play head moving on
            panel->onTimer();
            const LogicalRect cell = padCellRect(tick + 8);
            panel->onMouseMove((cell.x + 50) * panel->scale(), (cell.y + 50) * panel->scale(), false);
            panel->setControlNormalized(knob, 0.2f * static_cast<float>(tick));
            paint();
            ASSERT_EQ(differences(fullPaint(false), pixelsOf(*buffer)), "") << "round " << round << " tick " << tick;
        }
    }
}

// A groove playing while pads of two hidden banks sound: its first round draws the strip once and
// then only the column of events under the play head, with the play head; a second round over
// the same positions copies every element it repaints.
TEST_F(PaintRender, APlayingGrooveIsCopiedAfterItsFirstRound) {
    open(100, 0);
    paint(true);
    panel->onTimer();
    panel->setGroove(panel->findFirstGrooveOfKit());
    const int steps = host.engine.groove.steps;
    ASSERT_GT(host.engine.groove.count, 0);
    paint();
    const LogicalRect& strip = panel->grooveStripRect;
    const auto stripPixels = static_cast<std::size_t>(strip.width * strip.height);
    std::size_t elements[2] = {}, pixels[2] = {};
    for (int round = 0; round < 2; ++round) {
        const std::size_t elementsBefore = panel->elementsDrawn, pixelsBefore = panel->pixelsDrawn;
        for (int half = 0; half < 2 * steps; ++half) {
            if (half % 4 == 0) {   // pads of banks B and D, neither shown
                host.engine.padHitBits[0].fetch_or(1u << 20);
                host.engine.padHitBits[1].fetch_or(1u << 20);
            }
            host.engine.playPosition.store(0.5f * static_cast<float>(half) + 0.25f);
            panel->onTimer();
            paint();
        }
        elements[round] = panel->elementsDrawn - elementsBefore;
        pixels[round] = panel->pixelsDrawn - pixelsBefore;
    }
    EXPECT_LT(pixels[0], 3 * stripPixels) << "the strip is drawn once a groove, not once a step";
    EXPECT_EQ(elements[1], 0u) << "the second round is copied";
}

// What an editor keeps besides its window's back buffer, after showing every tab and a groove
// playing at 200 %: its kept images, its background and its text canvas come to less than one
// panel's worth of pixels together.
TEST_F(PaintRender, KeptPixelsStayUnderOnePanelsWorth) {
    open(200, 0);
    host.engine.kit.pads[2].values[PadRow::Mute] = 1;
    paint(true);
    panel->onTimer();
    for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master, Tab::Flair}) {
        panel->tab = t;
        panel->buildLayout();
        panel->requestFullRepaint();
        paint();
    }
    panel->setGroove(panel->findFirstGrooveOfKit());
    for (int half = 0; half < 2 * host.engine.groove.steps; ++half) {
        if (half % 3 == 0) host.engine.padHitBits[0].fetch_or(0x1111u << (half % 4));
        host.engine.playPosition.store(0.5f * static_cast<float>(half));
        host.engine.masterPeaks[0].store(0.05f * static_cast<float>(half % 17));
        panel->onTimer();
        paint();
    }
    const std::size_t onePanel = static_cast<std::size_t>(panel->deviceWidth()) * panel->deviceHeight() * 4;
    ASSERT_NE(panel->background, nullptr);
    std::size_t canvas = 0;
    if (panel->textCanvas) canvas = std::size_t{panel->textCanvas->GetWidth()} * panel->textCanvas->GetHeight() * 4;
    EXPECT_GT(panel->elementImages.count(), 300u);
    EXPECT_LT(panel->elementImages.bytes() + panel->background->bytes() + canvas, onePanel)
        << "images " << panel->elementImages.bytes() << ", background " << panel->background->bytes() << ", canvas "
        << canvas;
}

// A dirty rectangle is painted as whole device pixels: at a fractional scale its edge pixels hold
// part of a neighbour's outline (the groove box's rectangle reaches into the previous-groove
// button's), and the neighbour is drawn again there.
TEST_P(KeptImages, NeighboursInTheDirtyPixelsAreDrawnAgain) {
    const RenderCase rc = GetParam();
    open(rc.scale, rc.skin);
    makeBusy();
    paint(true);
    for (int button : {Button::GrooveName, Button::PrevGroove, Button::Play}) {
        panel->addDirtyRect(panel->buttonRects[button]);
        paint();
        EXPECT_EQ(differences(fullPaint(false), pixelsOf(*buffer)), "") << "button " << button;
    }
}

INSTANTIATE_TEST_SUITE_P(SomeSkinsAndScales, KeptImages,
                         ::testing::Values(RenderCase{100, 0}, RenderCase{150, 1}, RenderCase{125, 2},
                                           RenderCase{200, 0}),
                         [](const auto& info) {
                             return std::string(getSkinColors(info.param.skin).name) +
                                    std::to_string(info.param.scale);
                         });

}  // namespace
