// Texts fitted into their boxes, painted under the real GDI+: hint lines, pad names and labels,
// captions and the value box; PNG artifacts for people to look at.
#include "engine/BuiltinKits.h"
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
            std::ostringstream row;
            for (int id : ids) {
                // Rows 10 and 11 of a layer change their texts with the model: every model.
                const bool byModel = id >= 0 && id < ElementId::FirstPadCell &&
                                     panel->controls[id].kind == ControlKind::Layer &&
                                     (panel->controls[id].row == LayerRow::Char || panel->controls[id].row == LayerRow::Spread);
                std::string lines;
                for (int model = 0; model < (byModel ? 11 : 1); ++model) {
                    if (byModel) host.engine.kit.pads[0].layers[0].values[LayerRow::Model] = static_cast<float>(model);
                    panel->hoverId = id;
                    const HintLines fitted = fitHintLines(panel->getHoverText(), kHintLineWidth, width);
                    for (const FittedLine* line : {&fitted.heading, &fitted.detail}) {
                        EXPECT_LE(width(line->text, line->size), kHintLineWidth) << id;
                    }
                    std::string which = fitted.heading.cut && fitted.detail.cut ? "both" : fitted.heading.cut ? "1" : "2";
                    if (byModel) which = "model " + std::to_string(model) + ": " + which;
                    if (fitted.heading.cut || fitted.detail.cut) lines += (lines.empty() ? "" : ", ") + which;
                }
                host.engine.kit.pads[0].layers[0].values[LayerRow::Model] = 0.0f;
                const bool control = id >= 0 && id < ElementId::FirstPadCell;
                if (lines.empty() || (!control && !reported.insert(id).second)) continue;
                std::string label;
                if (byModel) {
                    label = panel->controls[id].row == LayerRow::Char ? " (row 10)" : " (row 11)";
                } else if (control) {
                    label = " " + encodeUtf8(panel->getControlLabel(id));
                }
                row << (row.tellp() > 0 ? "; " : "") << id << label << " (" << lines << ")";
            }
            table << "| " << hostName(kind) << " | " << tabName(t) << " | " << row.str() << " |\n";
        }
        panel->close();
        panel = nullptr;
    }
    std::ofstream(artifactFolder() + "hint-ellipsis.md") << table.str();
    // A line a little too wide is drawn whole at a smaller size: the layer buttons' heading, the
    // Grit knob's description, a modelled body's row-10 description.
    const std::string text = table.str();
    for (const char* whole : {"2011 (1)", "Grit", "model 4"}) EXPECT_EQ(text.find(whole), std::string::npos) << whole;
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

TEST_F(TextFitRender, PadCellsAndCaptions) {
    open(HostKind::Standalone);
    save("cells-bank-a");
    panel->bank = 1;
    save("cells-bank-b");
    panel->bank = 0;
    panel->tab = Tab::Master;
    panel->buildLayout();
    save("master-tab");
}

}  // namespace
