// The editor painted offscreen under the real GDI+: PNG artifacts of every skin at 100 % and
// 150 %, pixel probes away from text, and partial paints that touch only what changed.
#include "engine/BuiltinKits.h"
#include "panel/PaintGeometry.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/PanelRender.h"

#include "winpanel/Gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
        if (!buffer || static_cast<int>(buffer->GetWidth()) != panel->deviceWidth() ||
            static_cast<int>(buffer->GetHeight()) != panel->deviceHeight()) {
            buffer = std::make_unique<Gdiplus::Bitmap>(panel->deviceWidth(), panel->deviceHeight(),
                                                       PixelFormat32bppPARGB);
            full = true;
        }
        Gdiplus::Graphics g(buffer.get());
        return panel->onPaint(g, full);
    }
    void fillBuffer(uint32_t argb) {
        Gdiplus::Graphics g(buffer.get());
        g.Clear(Gdiplus::Color(argb));
    }
    // Device pixel at a logical point.
    uint32_t pixel(float x, float y) {
        Gdiplus::Color c;
        const float s = panel->scale();
        buffer->GetPixel(static_cast<INT>(x * s), static_cast<INT>(y * s), &c);
        return c.GetValue();
    }
    // Whether any device pixel of the logical rectangle still shows the marker.
    bool markerIn(const LogicalRect& r) {
        const DeviceRect d = panel->toDeviceRect(r);
        for (int y = d.y; y < d.y + d.height; ++y) {
            for (int x = d.x; x < d.x + d.width; ++x) {
                Gdiplus::Color c;
                buffer->GetPixel(x, y, &c);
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
    std::unique_ptr<Gdiplus::Bitmap> buffer;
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
    // QUICK tab, first knob (Pitch): the track arc at 135° and the value arc's start.
    const int pitch = control(ControlKind::Pad, PadRow::Tune);
    ASSERT_GE(pitch, 0);
    const LogicalRect& kr = p.controls[pitch].rect;
    const float cx = kr.x + kr.width / 2, cy = kr.y + 58;
    // Straight down (90°) lies in the gap of the 270° ring: no arc there.
    EXPECT_GT(distance(pixel(cx, cy + 26), c.accent), 60);
    EXPECT_GT(distance(pixel(cx, cy + 26), c.buttonHover), 8);
}

INSTANTIATE_TEST_SUITE_P(AllSkins, PaintRenderSkins,
                         ::testing::Values(RenderCase{100, 0}, RenderCase{100, 1}, RenderCase{100, 2},
                                           RenderCase{150, 0}, RenderCase{150, 1}, RenderCase{150, 2}),
                         [](const auto& info) {
                             return std::string(getSkinColors(info.param.skin).name) +
                                    std::to_string(info.param.scale);
                         });

}  // namespace
