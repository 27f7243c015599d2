// Every tab page painted offscreen for each kind of host at 100 % and 125 %, on the default kit
// and on a built-in kit with a groove playing: PNG artifacts, and probes of fixed elements away
// from text.
#include "engine/BuiltinKits.h"
#include "grooves/GrooveTable.h"
#include "panel/PageGeometry.h"
#include "panel/Skins.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/PanelRender.h"

#include "winpanel/Gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        d = std::max(d, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    }
    return d;
}

const char* hostName(HostKind kind) {
    return kind == HostKind::Standalone ? "standalone" : kind == HostKind::Vst3Like ? "vst3" : "fl";
}
const char* tabName(int tab) {
    static const char* names[] = {"sound", "pad", "master", "quick", "flair"};
    return names[tab];
}

struct PageCase {
    HostKind host;
    int scale;
    bool grooveKit;
};

class PagesRender : public ::testing::TestWithParam<PageCase> {
protected:
    void SetUp() override {
        installFakePanelWindows();
        ensureGdiplusStarted();
        configureHost(host, GetParam().host);
        if (GetParam().grooveKit) {
            host.engine.applyKit(buildBuiltinKit(0));
            {
                std::lock_guard<std::mutex> hold(host.engine.lock);
                host.engine.loadGroove(grooveTable()[static_cast<std::size_t>(firstGrooveOfGenre(0))].id);
            }
            host.engine.playing = true;
            host.engine.playPosition = 4.5f;
            host.engine.masterPeaks[0] = host.engine.masterPeaks[1] = 0.5f;
            host.engine.limiterMeter = 0.9f;
        }
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        panel->setScalePercent(GetParam().scale);
        panel->skin = Skin::Classic;
        for (int i = 0; i < 2; ++i) panel->onTimer();   // takes counter, meter and waveform
    }
    void TearDown() override {
        panel->close();
        restorePanelWindows();
    }
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
        panel->requestFullRepaint();
    }
    uint32_t at(const PanelImage& image, float x, float y) const {
        return image.at(static_cast<int>(x * panel->scale()), static_cast<int>(y * panel->scale()));
    }

    FakeDrumHost host;
    DrumPanelImpl* panel = nullptr;
};

TEST_P(PagesRender, EveryTabShowsItsFixedElements) {
    const PageCase pc = GetParam();
    const SkinColors& c = getSkinColors(Skin::Classic);
    for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master, Tab::Flair}) {
        showTab(t);
        const std::string name = std::string("page-") + hostName(pc.host) + "-" + tabName(t) + "-" +
                                 (pc.grooveKit ? "house" : "default") + "-" + std::to_string(pc.scale) + ".png";
        ASSERT_TRUE(savePanelPng(*panel, artifactFolder() + name)) << name;
        panel->requestFullRepaint();
        const PanelImage image = renderPanel(*panel);
        ASSERT_EQ(image.width, panel->deviceWidth());
        EXPECT_FALSE(panel->paintIncomplete) << name;

        // The current tab's button is filled with the accent, another tab's is not.
        const int tabButton[] = {Button::TabSound, Button::TabPad, Button::TabMaster, Button::TabQuick, Button::TabFlair};
        const LogicalRect active = fixedButtonRect(tabButton[t]);
        EXPECT_LE(distance(at(image, active.x + 6, active.y + 4), c.accent), 8) << name;
        const LogicalRect other = fixedButtonRect(tabButton[(t + 1) % 5]);
        EXPECT_GT(distance(at(image, other.x + 6, other.y + 4), c.accent), 60) << name;
        // The controls box fill under its top-left corner area, away from any text.
        EXPECT_LE(distance(at(image, 498, 150), c.boxFill), 6) << name;

        // Meter: with the House groove the first segment is lit and the limiter lamp is red.
        const LogicalRect meter = fixedButtonRect(Button::Meter);
        const LogicalRect first = meterSegmentRect(meter, 0), lamp = meterSegmentRect(meter, 31);
        EXPECT_LE(distance(at(image, first.x + 1, first.y + 5), pc.grooveKit ? c.accent : opaque(c.buttonHover)), 8) << name;
        EXPECT_LE(distance(at(image, lamp.x + 1, lamp.y + 5), pc.grooveKit ? kMeterRed : opaque(c.buttonHover)), 8) << name;

        // Buttons that depend on the host: "To piano roll" only with mixer tracks.
        const LogicalRect piano = fixedButtonRect(Button::ToPianoRoll);
        const bool pianoFace = distance(at(image, piano.x + 3, piano.y + 18), c.buttonFill) <= 8;
        EXPECT_EQ(pianoFace, pc.host == HostKind::FlLike) << name;
        // The groove strip's box fill inside its left end.
        const LogicalRect strip = panel->grooveStripRect;
        EXPECT_LE(distance(at(image, strip.x + 3, strip.y + 18), c.boxFill), 8) << name;
    }
}

TEST_P(PagesRender, PlayHeadTraceAndFxStateAreDrawn) {
    const PageCase pc = GetParam();
    const SkinColors& c = getSkinColors(Skin::Classic);
    showTab(Tab::Quick);
    const PanelImage image = renderPanel(*panel);
    // The selected FX state button ("Mix" on a new kit, "Dry" on a built-in kit) is accent-filled.
    const int fx = host.engine.kit.fxStateIndex();
    const LogicalRect fxRect = fixedButtonRect(Button::FxDry + fx);
    EXPECT_LE(distance(at(image, fxRect.x + 5, fxRect.y + 4), c.accent), 8);
    const LogicalRect wave = kWaveformRect;
    int accentColumns = 0;
    for (float x = wave.x + 10; x < wave.x + wave.width - 10; x += 1.0f) {
        accentColumns += distance(at(image, x, wave.y + wave.height / 2), c.accent) <= 40;
    }
    if (!pc.grooveKit) {
        EXPECT_EQ(accentColumns, 0);   // an empty pad: the empty box
        return;
    }
    EXPECT_GT(accentColumns, 20);   // the kick's trace through the centre line
    // The play head at step 4.5 is a `text` line through the strip.
    ASSERT_GT(host.engine.groove.steps, 0);
    const LogicalRect strip = panel->grooveStripRect;
    const float sw = (strip.width - 16) / static_cast<float>(host.engine.groove.steps);
    EXPECT_LE(distance(at(image, strip.x + 8 + 4.5f * sw + 0.5f, strip.y + 5), c.text), 40);
}

INSTANTIATE_TEST_SUITE_P(
    HostsScalesKits, PagesRender,
    ::testing::Values(PageCase{HostKind::Standalone, 100, false}, PageCase{HostKind::Standalone, 100, true},
                      PageCase{HostKind::Standalone, 125, true}, PageCase{HostKind::Vst3Like, 100, false},
                      PageCase{HostKind::Vst3Like, 100, true}, PageCase{HostKind::Vst3Like, 125, true},
                      PageCase{HostKind::FlLike, 100, false}, PageCase{HostKind::FlLike, 100, true},
                      PageCase{HostKind::FlLike, 125, false}, PageCase{HostKind::FlLike, 125, true},
                      PageCase{HostKind::Standalone, 125, false}, PageCase{HostKind::Vst3Like, 125, false}),
    [](const auto& info) {
        return std::string(hostName(info.param.host)) + std::to_string(info.param.scale) +
               (info.param.grooveKit ? "House" : "Default");
    });

}  // namespace
