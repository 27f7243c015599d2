// Texts fitted into their boxes, painted under the real GDI+: hint lines, pad names and labels,
// captions and the value box; PNG artifacts for people to look at.
#include "engine/BuiltinKits.h"
#include "panel/PaintGeometry.h"
#include "panel/Skins.h"
#include "panel/Utf8Text.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/PanelRender.h"

#include "panel/paint/PaintCanvas.h"
#include "panel/paint/PaintPrimitives.h"
#include "winpanel/Gdiplus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

class TextFitRender : public ::testing::Test {
protected:
    void SetUp() override {
        installFakePanelWindows();
        ensureGdiplusStarted();
    }
    void TearDown() override {
        if (panel) panel->close();
        restorePanelWindows();
    }
    DrumPanelImpl& open(HostKind kind) {
        configureHost(host, kind);
        host.engine.applyKit(buildBuiltinKit(0));
        panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
        panel->setScalePercent(100);
        panel->skin = 0;
        for (int i = 0; i < 2; ++i) panel->onTimer();
        return *panel;
    }
    void save(const std::string& name) {
        panel->requestFullRepaint();
        ASSERT_TRUE(savePanelPng(*panel, artifactFolder() + name + ".png"));
    }

    FakeDrumHost host;
    DrumPanelImpl* panel = nullptr;
};

const char* hostName(HostKind kind) {
    return kind == HostKind::Standalone ? "standalone" : kind == HostKind::Vst3Like ? "VST3" : "FL";
}
const char* tabName(int tab) {
    static const char* names[] = {"SOUND", "PAD", "MASTER", "QUICK", "FLAIR"};
    return names[tab];
}

// Every hint each kind of host can show at 100 %, fitted with the panel's own font: the lines fit
// the box, and the element ids whose hints still need an ellipsis are listed (artifacts/).
TEST_F(TextFitRender, HintsThatStillNeedAnEllipsis) {
    std::ostringstream table;
    table << "| host | tab | element ids whose hint is still cut (line) |\n|---|---|---|\n";
    for (HostKind kind : {HostKind::Standalone, HostKind::Vst3Like, HostKind::FlLike}) {
        open(kind);
        Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        PaintCanvas canvas{graphics, 1.0f};
        const SizedTextWidthFn width = panel->panelTextWidth(canvas, TextStyle::Regular);
        std::set<int> reported;   // fixed elements are listed on the first tab that shows them
        for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master, Tab::Flair}) {
            panel->tab = t;
            panel->buildLayout();
            std::vector<int> ids = {ElementId::None, ElementId::Waveform, ElementId::GrooveStrip};
            for (std::size_t i = 0; i < panel->controls.size(); ++i) ids.push_back(static_cast<int>(i));
            ids.push_back(ElementId::FirstPadCell);
            for (int b = 0; b < Button::Meter; ++b) {
                if (panel->isButtonActive(b)) ids.push_back(ElementId::FirstButton + b);
            }
            std::ostringstream cuts;
            for (int id : ids) {
                // Rows 10 and 11 of a layer change their texts with the model: every model.
                const bool control = id >= 0 && id < ElementId::FirstPadCell;
                const int row = control ? panel->controls[id].row : -1;
                const bool byModel = control && panel->controls[id].kind == ControlKind::Layer &&
                                     (row == LayerRow::Char || row == LayerRow::Spread);
                std::string lines;
                for (int model = 0; model < (byModel ? 11 : 1); ++model) {
                    if (byModel) panel->liveKit().layerValue(0, 0, LayerRow::Model).store(static_cast<float>(model));
                    panel->hoverId = id;
                    const HintLines fitted = fitHintLines(panel->getHoverText(), kHintLineWidth, width);
                    for (const FittedLine* line : {&fitted.heading, &fitted.detail}) {
                        EXPECT_LE(width(line->text, line->size), kHintLineWidth) << id;
                    }
                    std::string which = fitted.heading.cut ? (fitted.detail.cut ? "both" : "1") : "2";
                    if (byModel) which = "model " + std::to_string(model) + ": " + which;
                    if (fitted.heading.cut || fitted.detail.cut) lines += (lines.empty() ? "" : ", ") + which;
                }
                panel->liveKit().layerValue(0, 0, LayerRow::Model).store(0.0f);
                if (lines.empty() || (!control && !reported.insert(id).second)) continue;
                std::string label;
                if (byModel) {
                    label = row == LayerRow::Char ? " (row 10)" : " (row 11)";
                } else if (control) {
                    label = " " + encodeUtf8(panel->getControlLabel(id));
                }
                cuts << (cuts.tellp() > 0 ? "; " : "") << id << label << " (" << lines << ")";
            }
            table << "| " << hostName(kind) << " | " << tabName(t) << " | " << cuts.str() << " |\n";
        }
        panel->close();
        panel = nullptr;
    }
    std::ofstream(artifactFolder() + "hint-ellipsis.md") << table.str();
    // A line a little too wide is drawn whole at a smaller size: the layer buttons' heading, the
    // Grit knob's description, a modelled body's row-10 description.
    const std::string text = table.str();
    for (const char* whole : {"2011 (1)", "Grit", "model 4"}) {
        EXPECT_EQ(text.find(whole), std::string::npos) << whole;
    }
    std::printf("%s", table.str().c_str());
}

TEST_F(TextFitRender, HintBoxesOfLongTexts) {
    open(HostKind::Vst3Like);
    struct Case { int tab; int id; const char* name; };
    const Case cases[] = {
        {Tab::Quick, ElementId::FirstButton + Button::GrooveName, "groove"},
        {Tab::Quick, ElementId::FirstButton + Button::FxDry, "fx"},
        {Tab::Quick, ElementId::FirstButton + Button::Play, "play"},
        {Tab::Flair, ElementId::FirstButton + Button::RollAgain, "rollagain"},
        {Tab::Sound, ElementId::FirstButton + Button::Layer1, "layers"},
        {Tab::Pad, 10, "grit"},
    };
    for (const Case& c : cases) {
        panel->tab = c.tab;
        panel->buildLayout();
        panel->hoverId = c.id;
        save(std::string("hint-vst3-") + c.name);
    }
}

bool insideOutline(const std::vector<OutlinePoint>& outline, float x, float y) {
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const OutlinePoint& a = outline[i];
        const OutlinePoint& b = outline[j];
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) inside = !inside;
    }
    return inside;
}

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        d = std::max(d, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    }
    return d;
}

// Pad labels on plates where icons reach under them, and captions clear of the controls box's
// edge; the value boxes of the edge columns are printed for the PNGs.
TEST_F(TextFitRender, PadCellsAndCaptions) {
    open(HostKind::Standalone);
    const SkinColors& c = getSkinColors(0);
    save("cells-bank-a");
    panel->requestFullRepaint();
    const PanelImage cells = renderPanel(*panel);
    // The Crash (A14, C#4): where its icon reaches under the note, the plate covers the icon's
    // white; only the note's own grey is drawn on it.
    const LogicalRect crash = padCellRect(13);
    const PadIcon icon = padIconFor("Crash", 6);
    const LogicalRect plate = padStatusPlate(icon, crash, L"C#4");
    ASSERT_GT(plate.width, 0.0f);
    std::vector<OutlinePoint> outline;
    buildIconOutline(outline, icon.shape, crash.x + 54, crash.y + 57, 44, icon.tilt, 0.97f);
    int covered = 0, white = 0;
    for (int x = static_cast<int>(plate.x) + 2; x < static_cast<int>(plate.x + plate.width) - 2; ++x) {
        for (int y = static_cast<int>(plate.y) + 2; y < static_cast<int>(plate.y + plate.height) - 2; ++y) {
            if (!insideOutline(outline, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) continue;
            ++covered;
            white += distance(cells.at(x, y), c.iconBase) < 40;
        }
    }
    EXPECT_GT(covered, 4);
    EXPECT_EQ(white, 0);
    panel->bank = 1;
    save("cells-bank-b");
    panel->bank = 0;

    panel->tab = Tab::Master;
    panel->buildLayout();
    save("master-tab");
    panel->requestFullRepaint();
    const PanelImage master = renderPanel(*panel);
    int inked = 0;
    for (int x = 493; x < 500; ++x) {
        for (int y = 446; y < 464; ++y) inked += distance(master.at(x, y), c.boxFill) > 24;
    }
    EXPECT_EQ(inked, 0);   // "Compressor" keeps 8 px from the box's edge
    for (int row : {MasterRow::Compressor, MasterRow::Volume}) {
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            if (panel->controls[i].row != row) continue;
            panel->beginValueEntry(static_cast<int>(i));
            const DeviceRect b = lastFakeWindow()->textBoxRect;
            std::printf("value box of master row %d: %d %d %d %d\n", row, b.x, b.y, b.width, b.height);
            panel->commitTextEdit(false);
        }
    }
}

}  // namespace
