// The controls box: the box itself, the tabs, the pad-name box, each tab's buttons, captions and
// hints, the Flair grid, the veil over a switched-off layer, and the hint box.
#include "engine/DrumEngine.h"
#include "panel/DrumPanelImpl.h"
#include "panel/PageGeometry.h"
#include "panel/Utf8Text.h"
#include "panel/paint/PaintPrimitives.h"
#include "panel/paint/TextMeasure.h"

namespace {

// Paints the controls box from the panel's current state: open tab, selected pad and layer,
// hovered element, live kit and the engine's Flair settings. The routines hold no state of their
// own and change none of it. Most drawing is gated by needsPaint on its own rectangle, so a
// partial repaint redraws just what the dirty area touches. paintTabFurniture picks the routine
// for the open tab, while the Flair grid and the veil are separate passes. Order matters: the box
// fill goes under everything, and the veil goes over the controls it dims.
constexpr const wchar_t* kFxNotes[kFxStateCount][2] = {
    {L"Dry: no reverb or echo,", L"ready for your own effects"},
    {L"Room: a short natural", L"room with light glue"},
    {L"Mix: the kit as produced,", L"reverb, echo and glue"},
    {L"Big: a large space,", L"longer echo, more glue"},
};
// Indexed like kFxNotes and the buttons from FxDry on, so all three must keep one order: state 2
// is "Mix" in both tables.
constexpr const wchar_t* kFxNames[kFxStateCount] = {L"Dry", L"Room", L"Mix", L"Big"};
constexpr const wchar_t* kMasterTitles[3] = {L"REVERB BUS", L"DELAY BUS", L"MAIN OUTPUT"};
constexpr const wchar_t* kFlairHeads[4] = {L"HOW OFTEN", L"HOW LONG", L"WHERE", L"AMOUNT"};
constexpr const wchar_t* kFlairRows[4] = {L"Fills", L"Variations", L"Hits", L"Pauses"};
constexpr const wchar_t* kFlairNotes[4] = {
    L"Fills: a run on the snare and toms. From 50 % a crash follows on the next bar.",
    L"Variations: hits moved, dropped or accented.   Hits: quiet extra notes.",
    L"Pauses: the groove drops out. At 100 % everything, below that a few hits stay.",
    L"Click a box for the next choice, right-click for the one before. Roll again deals a new version.",
};

// Ties an index into buttonRects to the Tab value that lights the button; the two numberings need
// not match.
struct TabButton {
    int button;
    int tab;
    const wchar_t* caption;
};
constexpr TabButton kTabs[] = {
    {Button::TabQuick, Tab::Quick, L"QUICK"}, {Button::TabSound, Tab::Sound, L"SOUND"},
    {Button::TabPad, Tab::Pad, L"PAD"},       {Button::TabMaster, Tab::Master, L"MASTER"},
    {Button::TabFlair, Tab::Flair, L"FLAIR"},
};

}  // namespace

// Layer buttons, FX states and Flair cells: the caption is always bold and centred.
void DrumPanelImpl::paintSelector(PaintCanvas& g, int button, const std::wstring& caption,
                                  bool active, float size) {
    const LogicalRect& r = buttonRects[button];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const bool hovered = hoverId == ElementId::FirstButton + button;
    // Active wins over hover, so the chosen button looks the same with the pointer on it.
    fillRoundRect(g, r, active ? c.accent : hovered ? c.buttonHover : c.buttonFill,
                  active ? c.accent : c.outline, 6);
    drawText(g, caption, r, size, active ? c.textOnAccent : c.text, TextAlign::Centre, TextStyle::Bold);
}

void DrumPanelImpl::paintControlsBox(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    if (fullRepaint) {
        fillRoundRect(g, kControlsBox, c.boxFill, c.outline, 8);
        return;
    }
    // The second argument tells whether the fill is opaque (top byte 0xFF). An opaque fill hides
    // the old pixels, while a translucent one would blend with them.
    const ControlsBoxFills fills = controlsBoxFills(dirtyRects, (c.boxFill >> 24) == 0xFF);
    if (fills.whole) {
        fillRoundRect(g, kControlsBox, c.boxFill, c.outline, 8);
        return;
    }
    // Plain rectangles carry neither outline nor rounded corners, so this path serves only when
    // the whole box need not be redrawn.
    for (const LogicalRect& r : fills.fills) fillRect(g, r, c.boxFill);
}

void DrumPanelImpl::paintTabButtons(PaintCanvas& g) {
    const FlairSettings& flair = engine->flair;
    for (const TabButton& t : kTabs) paintButton(g, t.button, t.caption, tab == t.tab, 13);
    const LogicalRect& flairTab = buttonRects[Button::TabFlair];
    // The dot tells from another tab that Flair is running; on the Flair tab itself the on/off
    // button says so.
    if (needsPaint(flairTab) && flair.on != 0 && tab != Tab::Flair) {
        fillEllipse(g, {flairTab.x + flairTab.width - 10, flairTab.y + 4, 6, 6}, skinColors().accent);
    }
}

void DrumPanelImpl::paintPadNameBox(PaintCanvas& g) {
    const LogicalRect& nameBox = buttonRects[Button::PadName];
    // Tested before the pad is fetched and its name decoded, so an untouched box costs nothing
    // more.
    if (!needsPaint(nameBox)) return;
    const DrumPad pad = liveKit().pad(selectedPad);
    // The button gets an empty caption and the name is drawn after it, left-aligned and inset by
    // 10 on both sides. In the reverse order the button's fill would cover the name.
    paintButton(g, Button::PadName, L"", false, 14);
    drawText(g, padNameBoxText(selectedPad, decodeUtf8(nameOf(pad.name)), pad.isEmpty()),
             {nameBox.x + 10, nameBox.y, nameBox.width - 20, nameBox.height}, 14, skinColors().text,
             TextAlign::Near, TextStyle::Bold);
}

void DrumPanelImpl::paintTabFurniture(PaintCanvas& g) {
    switch (tab) {
    case Tab::Sound: paintSoundFurniture(g); break;
    case Tab::Quick: paintQuickFurniture(g); break;
    case Tab::Pad: paintPadFurniture(g); break;
    case Tab::Master: paintMasterFurniture(g); break;
    case Tab::Flair: paintFlairFurniture(g); break;
    default: break;
    }
}

void DrumPanelImpl::paintHint(PaintCanvas& g, const wchar_t* text, const LogicalRect& r,
                              int align) {
    if (needsPaint(r)) drawText(g, text, r, 12, skinColors().textDim, align, TextStyle::Regular);
}

void DrumPanelImpl::paintSoundFurniture(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    const DrumPad pad = liveKit().pad(selectedPad);
    for (int l = 0; l < kLayersPerPad; ++l) {
        const int button = Button::Layer1 + l;
        paintSelector(g, button, std::to_wstring(l + 1), l == selectedLayer, 14);
        const LogicalRect& r = buttonRects[button];
        // The selected layer gets no dot: its button is already filled with the same accent
        // colour, and Layer on/off below shows its state.
        if (l != selectedLayer && pad.layers[l].isOn() && needsPaint(r)) {
            fillEllipse(g, {r.x + r.width - 11, r.y + 5, 6, 6}, c.accent);
        }
    }
    const bool on = pad.layers[selectedLayer].isOn();
    paintButton(g, Button::LayerOnOff, on ? L"Layer on" : L"Layer off", on, 12.5f);
    paintHint(g, L"Layers: each plays in its own Vel range", {768, 118, 242, 28}, TextAlign::Far);
}

void DrumPanelImpl::paintMuteSolo(PaintCanvas& g) {
    const DrumPad pad = liveKit().pad(selectedPad);
    // Pad values are floats, read here as switches: above 0.5 is on, exactly 0.5 is still off.
    paintButton(g, Button::Mute, L"Mute", pad.values[PadRow::Mute] > 0.5f, 13);
    paintButton(g, Button::Solo, L"Solo", pad.values[PadRow::Solo] > 0.5f, 13);
}

void DrumPanelImpl::paintQuickFurniture(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    paintMuteSolo(g);
    paintHint(g, L"The pad's character. Every detail is on SOUND and PAD", {662, 118, 350, 28},
              TextAlign::Far);
    const LogicalRect fxCaption{504, 444, 142, 22};
    if (needsPaint(fxCaption)) drawText(g, L"FX", fxCaption, 17, c.accent, TextAlign::Centre, TextStyle::Bold);
    // Indexes kFxNotes directly below, so it has to lie in 0 to kFxStateCount - 1.
    const int selected = liveKit().fxStateIndex();
    for (int n = 0; n < kFxStateCount; ++n) {
        paintSelector(g, Button::FxDry + n, kFxNames[n], n == selected, 13.5f);
    }
    // One test guards both lines, so kFxStateNote has to cover x 852 to 1006 and y 482 to 522, or
    // a partial repaint could leave a line out.
    if (needsPaint(kFxStateNote)) {
        drawText(g, kFxNotes[selected][0], {852, 482, 154, 20}, 12, c.textDim, TextAlign::Near, TextStyle::Regular);
        drawText(g, kFxNotes[selected][1], {852, 502, 154, 20}, 12, c.textDim, TextAlign::Near, TextStyle::Regular);
    }
}

void DrumPanelImpl::paintPadFurniture(PaintCanvas& g) {
    paintMuteSolo(g);
    paintHint(g, L"The pad's own effects and where it goes", {662, 118, 350, 28}, TextAlign::Far);
}

void DrumPanelImpl::paintMasterFurniture(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    for (int k = 0; k < 3; ++k) {
        // Headings sit at y 119, 269 and 419. The rule beside each runs to 1006, the right edge of
        // the tested rectangle (506 + 500), so title and rule are redrawn together.
        const float ty = 119.0f + 150.0f * static_cast<float>(k);
        if (!needsPaint({506, ty, 500, 18})) continue;
        drawText(g, kMasterTitles[k], {506, ty, 500, 18}, 11.5f, c.textDim, TextAlign::Near, TextStyle::Bold);
        drawLine(g, 602, ty + 9.5f, 1006, ty + 9.5f, c.outline, 1);
    }
    // A quick test around both lines; paintHint then tests each line again. The outer rectangle
    // must enclose the lines inside it, here y 180 to 216 within 180 to 220.
    if (needsPaint({811, 180, 200, 40})) {
        paintHint(g, L"Pads send here with the Reverb", {811, 180, 200, 18}, TextAlign::Near);
        paintHint(g, L"knob on their Pad tab.", {811, 198, 200, 18}, TextAlign::Near);
    }
    if (needsPaint({886, 321, 126, 58})) {
        paintHint(g, L"Pads send here with", {886, 321, 126, 18}, TextAlign::Near);
        paintHint(g, L"the Delay knob on", {886, 339, 126, 18}, TextAlign::Near);
        paintHint(g, L"their Pad tab.", {886, 357, 126, 18}, TextAlign::Near);
    }
}

void DrumPanelImpl::paintFlairFurniture(PaintCanvas& g) {
    const bool on = engine->flair.on != 0;
    paintButton(g, Button::FlairOnOff, on ? L"Flair on" : L"Flair off", on, 13);
    paintButton(g, Button::RollAgain, L"Roll again", false, 13);
    paintHint(g, L"Makes the groove an eight-bar part of its own", {718, 122, 290, 30}, TextAlign::Far);
}

void DrumPanelImpl::paintFlairGrid(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    const FlairSettings& flair = engine->flair;
    const bool on = flair.on != 0;
    for (int k = 0; k < 4; ++k) {
        // Headings take x from the first row's cells and row names take y from the first column's,
        // so both follow the grid when the buttons move.
        const LogicalRect head{buttonRects[Button::FlairCell0 + k].x, 176, 98, 20};
        if (needsPaint(head)) drawText(g, kFlairHeads[k], head, 11.5f, c.textDim, TextAlign::Centre, TextStyle::Bold);
    }
    for (int r = 0; r < 4; ++r) {
        // A row counts as active only with Flair on and a nonzero howOften; otherwise its name is
        // dimmed and no cell is lit.
        const bool rowActive = on && flair.rows[r].howOften != 0;
        const LogicalRect name{506, buttonRects[Button::FlairCell0 + 4 * r].y, 90, 38};
        if (needsPaint(name)) {
            drawText(g, kFlairRows[r], name, 14, rowActive ? c.text : c.textDim, TextAlign::Near, TextStyle::Bold);
        }
        for (int col = 0; col < 4; ++col) {
            // Cells are numbered row by row: cell 6 is row 1, column 2, the WHERE of Variations.
            // Only column 0 lights up, as it holds the choice that turns the row on.
            const int cell = 4 * r + col;
            paintSelector(g, Button::FlairCell0 + cell, flairCellText(cell), rowActive && col == 0, 12.5f);
        }
    }
    for (int l = 0; l < 4; ++l) {
        // Lines fall at y 428, 450 and 472; the last gets 12 more, 506 instead of 494, which sets
        // the usage note apart.
        const LogicalRect line{506, 428.0f + 22.0f * static_cast<float>(l) + (l == 3 ? 12.0f : 0.0f), 500, 20};
        paintHint(g, kFlairNotes[l], line, TextAlign::Near);
    }
}

void DrumPanelImpl::paintVeil(PaintCanvas& g) {
    if (tab != Tab::Sound) return;
    const DrumPad pad = liveKit().pad(selectedPad);
    if (pad.layers[selectedLayer].isOn() || !needsPaint({492, 110, 528, 462})) return;
    const SkinColors& c = skinColors();
    // Alpha 0xAA is two thirds opaque, so the controls show through faintly. The veil blends with
    // what is already there, so the box and controls must be repainted beneath it first, or it
    // would thicken with each pass. It starts at y 154, leaving the hint row above (118 to 146)
    // clear.
    fillRect(g, {494, 154, 524, 414}, withAlpha(c.boxFill, 0xAA));
    // Drawn after the veil so that the message itself is not dimmed.
    drawText(g, pad.isEmpty() ? L"An empty pad. Switch the layer on to start a sound, or paste a pad here."
                              : L"This layer is off.",
             {492, 316, 528, 30}, 15, c.text, TextAlign::Centre, TextStyle::Regular);
}

void DrumPanelImpl::paintHoverText(PaintCanvas& g) {
    const LogicalRect& r = buttonRects[Button::HintBox];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    // Lines too wide for the box are drawn smaller, then cut, measured with the fonts they are
    // drawn in.
    const HintLines lines = fitHintLines(getHoverText(), kHintLineWidth, panelTextWidth(g, TextStyle::Regular));
    // The fit goes by kHintLineWidth and the Regular style, not by r.width, so a change to the
    // box's width or to the style here has to be made there too.
    drawText(g, lines.heading.text, {r.x + 2, r.y + 6, r.width, 20}, lines.heading.size, c.text, TextAlign::Near,
             TextStyle::Regular);
    drawText(g, lines.detail.text, {r.x + 2, r.y + 28, r.width, 20}, lines.detail.size, c.textDim,
             TextAlign::Near, TextStyle::Regular);
}
