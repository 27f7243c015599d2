// The editor's geometry: control lists of the tabs, fixed buttons, hit tests on borders, device
// rectangles at each scale, and two panels of different scales side by side.
#include "panel/UiScale.h"
#include "tests/panel/support/PanelFixture.h"

namespace {

class Layout : public PanelFixture {
protected:
    // Sets the tab directly instead of clicking its button. The controls are rebuilt only by
    // buildLayout, so without that call the list would still belong to the previous tab.
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
    }
};

TEST_F(Layout, EachTabHasItsControls) {
    openPanel();
    // Flair has no entries because its cells are buttons, such as Button::FlairCell0, and are not
    // in the controls list.
    const std::pair<int, std::size_t> counts[] = {
        {Tab::Quick, 15}, {Tab::Sound, 22}, {Tab::Pad, 20}, {Tab::Master, 16}, {Tab::Flair, 0}};
    for (auto [t, n] : counts) {
        showTab(t);
        EXPECT_EQ(panel->controls.size(), n) << "tab " << t;
        for (std::size_t i = 0; i < panel->controls.size(); ++i) {
            for (std::size_t j = i + 1; j < panel->controls.size(); ++j) {
                // Compares each pair once. hitTestControl answers with a single index, so two
                // overlapping rectangles would make one of the controls unreachable in the shared
                // area.
                EXPECT_FALSE(overlaps(panel->controls[i].rect, panel->controls[j].rect))
                    << "tab " << t << ": " << i << " and " << j;
            }
        }
    }
}

TEST_F(Layout, QuickTabPlacesPadRowAggroAndLayerRow) {
    openPanel();
    // A reference to the panel's own list, so its contents change with the next buildLayout.
    const auto& c = panel->controls;
    EXPECT_EQ(c[0].kind, ControlKind::Pad);
    EXPECT_EQ(c[0].row, PadRow::Tune);
    EXPECT_EQ(*c[0].label, L"Pitch");
    EXPECT_EQ(c[6].row, PadRow::Level);
    // Columns are 75 apart from x = 495, so column 6 starts at 945.
    EXPECT_FLOAT_EQ(c[6].rect.x, 495 + 75 * 6);
    EXPECT_EQ(c[7].kind, ControlKind::Aggro);
    EXPECT_FLOAT_EQ(c[7].rect.x, 676);
    EXPECT_FLOAT_EQ(c[7].rect.width, 160);
    EXPECT_EQ(c[8].kind, ControlKind::AllLayers);
    EXPECT_EQ(c[8].row, LayerRow::Body);
    EXPECT_FLOAT_EQ(c[8].rect.y, 294);
    EXPECT_EQ(*c[14].label, L"Vary");
    EXPECT_EQ(panel->hitTestControl(700, 450), 7);
}

TEST_F(Layout, SoundTabSplitsTheVelocityRange) {
    openPanel();
    showTab(Tab::Sound);
    const auto& c = panel->controls;
    ASSERT_EQ(c.size(), 22u);
    EXPECT_EQ(c[20].row, LayerRow::VelLow);
    EXPECT_EQ(c[21].row, LayerRow::VelHigh);
    EXPECT_EQ(c[20].style, ControlStyle::VelocityBox);
    EXPECT_EQ(c[21].style, ControlStyle::VelocityBox);
    EXPECT_FALSE(c[21].label.has_value());
    // With seven columns to a row, position 20 is 2 * 7 + 6. That puts the cell at x = 945 and y =
    // 430, shared by the low and the high velocity box.
    const LogicalRect cell = c[20].cell;   // position 20: column 6, row 2
    EXPECT_FLOAT_EQ(cell.x, 495 + 75 * 6);
    EXPECT_FLOAT_EQ(cell.y, 158 + 136 * 2);
    EXPECT_FLOAT_EQ(c[20].rect.y, cell.y + 34);
    EXPECT_FLOAT_EQ(c[21].rect.y, cell.y + 66);
    // Inside the cell but outside both boxes: no control.
    EXPECT_EQ(panel->hitTestControl(cell.x + 30, cell.y + 10), -1);
    // The cell starts at y = 430, so 470 falls in the low box that begins at 464, and 500 in the
    // next line falls in the high box that begins at 496.
    EXPECT_EQ(panel->hitTestControl(cell.x + 30, cell.y + 40), 20);
    EXPECT_EQ(panel->hitTestControl(cell.x + 30, cell.y + 70), 21);
    EXPECT_FALSE(c[5].label.has_value());   // Char: caption from the model
    EXPECT_EQ(c[0].style, ControlStyle::Knob);
}

TEST_F(Layout, MasterTabLeavesItsGapsAndHasTwoToggles) {
    openPanel();
    showTab(Tab::Master);
    const auto& c = panel->controls;
    EXPECT_EQ(c.back().row, MasterRow::Volume);
    EXPECT_FLOAT_EQ(c.back().rect.x, 945);
    EXPECT_FLOAT_EQ(c.back().rect.y, 440);
    int toggles = 0;
    // The comparison adds 1 for a toggle and 0 for any other style.
    for (const PanelControl& control : c) toggles += control.style == ControlStyle::Toggle;
    EXPECT_EQ(toggles, 2);
    // A gap in the grid has no entry in the list, so a point there must give -1 and not the index
    // of a neighbour.
    EXPECT_EQ(panel->hitTestControl(495 + 75 * 5 + 10, 150), -1);   // first row, position 5
    EXPECT_EQ(panel->hitTestControl(495 + 75 * 6 + 10, 300), -1);   // second row, position 6
}

TEST_F(Layout, PadCellsHitOnHalfOpenBorders) {
    openPanel();
    struct Case { float x, y; int cell; };
    // Cells are 108 wide and 116 apart, which leaves 8 px gaps. Cell 0 covers x from 20 up to but
    // not including 128; 128 is already gap and 136 starts cell 1. Numbers grow upwards: cell 4
    // lies above cell 0 and ends just before y = 416.
    const Case cases[] = {
        {20, 424, 0},     {127.99f, 424, 0}, {128, 424, -1}, {136, 424, 1},
        {19.99f, 424, -1}, {20, 423.99f, -1}, {20, 415.99f, 4}, {20, 416, -1},   {368, 76, 15},
        {476, 76, -1},    {475.99f, 183.99f, 15}, {20, 532, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(panel->hitTestPad(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(Layout, ButtonsAnswerOnlyWhereTheyAreActive) {
    struct Case { HostKind kind; int t; int button; bool active; };
    // Activity depends on both the host and the shown tab: WithSong needs a host with a song,
    // FxDry needs Quick. The meter and the hint box have rectangles like buttons but never act as
    // one here.
    const Case cases[] = {
        {HostKind::Standalone, Tab::Quick, Button::WithSong, false},
        {HostKind::Vst3Like, Tab::Quick, Button::WithSong, true},
        {HostKind::Vst3Like, Tab::Quick, Button::ToPianoRoll, false},
        {HostKind::FlLike, Tab::Quick, Button::ToPianoRoll, true},
        {HostKind::Standalone, Tab::Quick, Button::FxDry, true},
        {HostKind::Standalone, Tab::Sound, Button::FxDry, false},
        {HostKind::Standalone, Tab::Sound, Button::LayerOnOff, true},
        {HostKind::Standalone, Tab::Pad, Button::Mute, true},
        {HostKind::Standalone, Tab::Master, Button::Solo, false},
        {HostKind::Standalone, Tab::Flair, Button::FlairCell0 + 15, true},
        {HostKind::Standalone, Tab::Quick, Button::RollAgain, false},
        {HostKind::Standalone, Tab::Quick, Button::Meter, false},
        {HostKind::Standalone, Tab::Quick, Button::HintBox, false},
    };
    for (const Case& c : cases) {
        // The host is set up before the panel opens, and each case opens a new panel for it.
        configureHost(host, c.kind);
        openPanel();
        showTab(c.t);
        EXPECT_EQ(panel->isButtonActive(c.button), c.active) << "button " << c.button;
    }
}

TEST_F(Layout, GrooveStripNarrowsForThePianoRollButton) {
    configureHost(host, HostKind::FlLike);
    openPanel();
    // The strip gives up 120 px, from 528 to 408, so the point (910, 600) belongs to the button in
    // one host and to the strip in the other.
    EXPECT_FLOAT_EQ(panel->grooveStripRect.width, 408);
    EXPECT_EQ(panel->elementAt(910, 600), ElementId::FirstButton + Button::ToPianoRoll);
    configureHost(host, HostKind::Standalone);
    openPanel();
    EXPECT_FLOAT_EQ(panel->grooveStripRect.width, 528);
    EXPECT_EQ(panel->elementAt(910, 600), ElementId::GrooveStrip);
}

TEST_F(Layout, DeviceRectanglesAtEachScale) {
    // A pad cell, the kit name button and the waveform, snapped outwards and clipped to the panel.
    struct Case { int percent; LogicalRect r; DeviceRect expected; };
    // At 125 percent the span 10.2 to 30.2 becomes 12.75 to 37.75, which snaps to 12 and 38, a
    // width of 26. At 200 percent the panel is 2080 by 1416, so a rectangle starting at (2060,
    // 1400) keeps only 20 by 16.
    const Case cases[] = {
        {100, padCellRect(0), {20, 424, 108, 108}},
        {125, padCellRect(0), {25, 530, 135, 135}},
        {150, padCellRect(15), {552, 114, 162, 162}},
        {200, fixedButtonRect(Button::KitName), {704, 28, 600, 68}},
        {125, {10.2f, 5, 20, 10}, {12, 6, 26, 13}},
        {150, kWaveformRect.grown(3), {733, 949, 802, 94}},
        {200, {1030, 700, 40, 40}, {2060, 1400, 20, 16}},
    };
    for (const Case& c : cases) {
        fakePlatform().settings["Scale"] = c.percent;
        // A panel takes its scale when it is created, so the choice has to come before openPanel.
        setUiScalePercent(c.percent);
        openPanel();
        const DeviceRect d = panel->toDeviceRect(c.r);
        EXPECT_EQ(d.x, c.expected.x) << c.percent;
        EXPECT_EQ(d.y, c.expected.y) << c.percent;
        EXPECT_EQ(d.width, c.expected.width) << c.percent;
        EXPECT_EQ(d.height, c.expected.height) << c.percent;
    }
    // The scale is shared by the whole process and would carry over into later tests.
    setUiScalePercent(100);
}

TEST_F(Layout, TwoPanelsKeepTheirOwnScales) {
    setUiScalePercent(100);
    FakeDrumHost otherHost;
    DrumPanelImpl& small = openPanel();
    setUiScalePercent(150);
    // This panel is made outside the fixture, so the test has to close it itself, and before
    // otherHost goes out of scope.
    auto* large = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &otherHost));
    // Must be read before another panel opens, as it names only the newest window.
    FakePanelWindow* largeWindow = lastFakeWindow();
    EXPECT_EQ(window->width, 1040);
    EXPECT_EQ(largeWindow->width, 1560);
    EXPECT_EQ(largeWindow->height, 1062);
    // The same device point names different elements; the same logical point the same one.
    const LogicalRect cell = padCellRect(5);
    // Cell 5 gives the point (186, 358). Read as device pixels by the large panel it becomes about
    // (124, 239) in logical units, which lies in cell 8; only (279, 537) leads it back to cell 5.
    const float dx = cell.x + 50, dy = cell.y + 50;
    EXPECT_EQ(small.elementAt(small.toLogical(dx), small.toLogical(dy)), ElementId::FirstPadCell + 5);
    EXPECT_EQ(large->elementAt(large->toLogical(dx * 1.5f), large->toLogical(dy * 1.5f)),
              ElementId::FirstPadCell + 5);
    EXPECT_NE(large->elementAt(large->toLogical(dx), large->toLogical(dy)), ElementId::FirstPadCell + 5);
    EXPECT_EQ(small.toDeviceRect(cell).width, 108);
    EXPECT_EQ(large->toDeviceRect(cell).width, 162);
    // The last choice is what the next panel starts with.
    EXPECT_FLOAT_EQ(getUiScale(), 1.5f);
    large->close();
    setUiScalePercent(100);
}

}  // namespace
