// The elements around the pads: kit navigation, undo and redo, kit box, meter, banks, routing,
// transport with the groove box, and the groove strip.
#include "engine/DrumEngine.h"
#include "panel/DrumPanelImpl.h"
#include "panel/PageGeometry.h"
#include "panel/Utf8Text.h"
#include "panel/paint/PaintPrimitives.h"

#include <algorithm>

namespace {

// Paints what surrounds the pads, reading the kit, the groove, the undo stacks and the host's
// abilities afresh on each call. Parts are skipped one by one through needsPaint, so a small
// repaint costs little. Where an element is a button with content of its own, paintButton lays
// down the face first and text, symbols or a dropdown mark follow on top. The groove strip and its
// play head are separate steps, and both work out the same layout from the groove and the play
// position.
float centreX(const LogicalRect& r) { return r.x + r.width / 2; }
float centreY(const LogicalRect& r) { return r.y + r.height / 2; }

// inset is the distance from the right edge to the mark's left corner. The mark is 10 wide, so an
// inset of 19 leaves 9 units free on its right.
void dropdownMark(PaintCanvas& g, const LogicalRect& r, float inset, uint32_t argb) {
    const float cy = centreY(r);
    fillTriangle(g, {r.x + r.width - inset, cy - 3}, {r.x + r.width - inset + 10, cy - 3},
                 {r.x + r.width - inset + 5, cy + 3}, argb);
}

}  // namespace

void DrumPanelImpl::paintHeader(PaintCanvas& g) {
    paintButton(g, Button::PrevKit, L"\u2039", false, 20);
    paintButton(g, Button::NextKit, L"\u203A", false, 20);
    paintButton(g, Button::Settings, L"\u2261", false, 22);
    const SkinColors& c = skinColors();
    for (int b : {Button::Undo, Button::Redo}) {
        const LogicalRect& r = buttonRects[b];
        // Skips just this button; a return here would lose Redo whenever Undo needs no paint.
        if (!needsPaint(r)) continue;
        const bool hovered = hoverId == ElementId::FirstButton + b;
        fillRoundRect(g, r, hovered ? c.buttonHover : c.buttonFill, c.outline, 6);
        const bool undo = b == Button::Undo;
        const bool available = !(undo ? undoStack : redoStack).empty();
        // An empty stack only fades the arrow; the face still reacts to hover.
        const uint32_t arrow = available ? c.text : withAlpha(c.textDim, 0x6E);
        const float ax = centreX(r), ay = centreY(r) + 2;
        const float d = undo ? -1.0f : 1.0f;
        // The arcs mirror each other: undo covers 250 to 360 degrees, redo 180 to 290. d does the
        // same for the arrowhead, putting it left for undo and right for redo.
        drawArc(g, {ax - 8, ay - 8, 16, 16}, undo ? 250.0f : 180.0f, 110.0f, arrow, 2.2f);
        fillTriangle(g, {ax + 12 * d, ay - 1}, {ax + 4 * d, ay - 3}, {ax + 9 * d, ay - 9}, arrow);
    }
}

void DrumPanelImpl::paintKitBox(PaintCanvas& g) {
    const LogicalRect& r = buttonRects[Button::KitName];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    paintButton(g, Button::KitName, L"", false, 14);
    drawText(g, decodeUtf8(nameOf(liveKit().nameField())), {r.x + 12, r.y, r.width - 120, r.height}, 17,
             c.text, TextAlign::Near, TextStyle::Bold);
    drawText(g, kitKindText(currentBuiltinIndex(), liveKit().category()),
             {r.x + r.width - 130, r.y, 104, r.height}, 12.5f, c.textDim, TextAlign::Far,
             TextStyle::Regular);
    dropdownMark(g, r, 19, c.accent);
}

void DrumPanelImpl::paintMeter(PaintCanvas& g) {
    const LogicalRect& r = buttonRects[Button::Meter];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    // A fill costs far more than its few pixels here: the segments go by colour, one fill each.
    std::vector<LogicalRect> run;
    // Marks segments already gathered for an earlier colour. For colours A A B A, the pass at 0
    // fills 0, 1 and 3 together, 1 is skipped, the pass at 2 fills 2, and 3 is skipped: two fills
    // instead of four.
    std::vector<bool> done(kMeterSegments, false);
    for (int j = 0; j < kMeterSegments; ++j) {
        if (done[j]) continue;
        const uint32_t color = meterSegmentColor(j, meterPeak, meterGain, c.accent, opaque(c.buttonHover));
        run.clear();
        for (int k = j; k < kMeterSegments; ++k) {
            // The colour must be asked for with the same arguments as above, or segment j could
            // miss its own run and stay unpainted.
            if (done[k] || meterSegmentColor(k, meterPeak, meterGain, c.accent, opaque(c.buttonHover)) != color) continue;
            run.push_back(meterSegmentRect(r, k));
            done[k] = true;
        }
        fillRects(g, run, color);
    }
}

// Each bank button is an element of its own, so a hidden pad's flash repaints its button alone.
void DrumPanelImpl::paintBank(PaintCanvas& g, int b) {
    const SkinColors& c = skinColors();
    const int button = Button::BankA + b;
    paintButton(g, button, std::wstring(1, static_cast<wchar_t>(L'A' + b)), b == bank, 16);
    const LogicalRect& r = buttonRects[button];
    if (b == bank || !needsPaint(r)) return;
    bool sound = false, flashing = false;
    for (int p = 16 * b; p < 16 * b + 16; ++p) {
        sound = sound || !liveKit().padIsEmpty(p);
        flashing = flashing || padFlash[p] > 0.0f;
    }
    if (sound) fillEllipse(g, {r.x + r.width - 11, r.y + 5, 6, 6}, flashing ? c.text : c.accent);
}

void DrumPanelImpl::paintTransport(PaintCanvas& g) {
    const SkinColors& c = skinColors();
    const bool mixerTracks = host->hasMixerTracks();
    paintButton(g, Button::Routing, mixerTracks ? L"Pads to mixer tracks" : L"Pads to outputs", false, 14);

    const LogicalRect& play = buttonRects[Button::Play];
    if (needsPaint(play)) {
        // Either sign is enough: a play position of 0 or more, or the playing flag. Both are
        // atomics and are read once here, so face and symbol agree.
        const bool playing = engine->playPosition.load() >= 0.0f || engine->playing.load();
        paintButton(g, Button::Play, L"", playing, 14);
        const float cx = centreX(play), cy = centreY(play);
        if (playing) {
            fillRect(g, {cx - 6, cy - 6, 12, 12}, c.textOnAccent);
        } else {
            // Shifted to the right of the box centre, since a triangle's weight lies near its flat
            // side: its centroid is at (-5 - 5 + 8) / 3, about -0.7.
            fillTriangle(g, {cx - 5, cy - 8}, {cx + 8, cy}, {cx - 5, cy + 8}, c.text);
        }
    }
    paintButton(g, Button::PrevGroove, L"\u2039", false, 18);
    paintButton(g, Button::NextGroove, L"\u203A", false, 18);
    if (mixerTracks) paintButton(g, Button::ToPianoRoll, L"To piano roll", false, 12.5f);
    if (host->isStandalone()) {
        // The plain hint takes the place of the With song button in the standalone program. It
        // needs its own test, as paintButton is not there to do it.
        if (needsPaint(buttonRects[Button::WithSong])) {
            drawText(g, L"Space plays", buttonRects[Button::WithSong], 12, c.textDim,
                     TextAlign::Centre, TextStyle::Regular);
        }
    } else {
        paintButton(g, Button::WithSong, L"With song", engine->followHost.load(), 12.5f);
    }

    const LogicalRect& box = buttonRects[Button::GrooveName];
    // This return ends the whole function, so anything added after the groove box would be skipped
    // whenever the box needs no paint.
    if (!needsPaint(box)) return;
    const GrooveView groove = viewOfGroove(engine->groove);
    const bool loaded = groove.count > 0;
    paintButton(g, Button::GrooveName, L"", false, 14);
    drawText(g, loaded ? decodeUtf8(groove.name) : std::wstring(L"No groove"),
             {box.x + 10, box.y, box.width - 98, box.height}, 14.5f, loaded ? c.text : c.textDim,
             TextAlign::Near, TextStyle::Bold);
    if (loaded) {
        drawText(g, grooveTempoText(groove.tempo, engine->speed),
                 {box.x + box.width - 100, box.y, 76, box.height}, 12, c.textDim, TextAlign::Far,
                 TextStyle::Regular);
    }
    dropdownMark(g, box, 18, c.accent);
}

namespace {

// The events in their colours: where no two come close their order does not matter, so there is
// one fill per colour, in the order the colours first appear; else one fill each, in order.
void fillStripBlocks(PaintCanvas& g, const std::vector<StripBlock>& blocks, bool apart, const SkinColors& c) {
    const auto colourOf = [&](const StripBlock& block) {
        return withAlpha(block.underPlayHead ? c.text : c.accent, block.alpha);
    };
    if (!apart) {
        for (const StripBlock& block : blocks) fillRect(g, block.rect, colourOf(block));
        return;
    }
    std::vector<std::pair<uint32_t, std::vector<LogicalRect>>> byColour;
    for (const StripBlock& block : blocks) {
        const uint32_t argb = colourOf(block);
        auto same = std::find_if(byColour.begin(), byColour.end(), [&](const auto& b) { return b.first == argb; });
        if (same == byColour.end()) same = byColour.insert(byColour.end(), {argb, {}});
        same->second.push_back(block.rect);
    }
    for (const auto& [argb, rects] : byColour) fillRects(g, rects, argb);
}

void fillStripFace(PaintCanvas& g, const LogicalRect& r, const GrooveStripLayout& layout, bool hovered,
                   const SkinColors& c) {
    fillRoundRect(g, r, c.boxFill, hovered ? c.accent : c.outline, 8);
    std::vector<LogicalRect> marks;
    for (const StripMark& mark : layout.marks) marks.push_back(mark.rect);
    fillRects(g, marks, withAlpha(c.outline, 0x96));
}

}  // namespace

// The strip with no event lit: the same at every step, so its image serves the whole groove.
void DrumPanelImpl::paintGrooveStrip(PaintCanvas& g) {
    const LogicalRect& r = grooveStripRect;
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const bool hovered = hoverId == ElementId::GrooveStrip;
    const GrooveView groove = viewOfGroove(engine->groove);
    if (groove.count == 0) {
        fillRoundRect(g, r, c.boxFill, hovered ? c.accent : c.outline, 8);
        drawText(g, L"Grooves: drum patterns for every kit. Click to pick one.", r, 12.5f, c.textDim,
                 TextAlign::Centre, TextStyle::Regular);
        return;
    }
    const GrooveStripLayout layout = layoutGrooveStrip(r, groove, -1.0f);
    fillStripFace(g, r, layout, hovered, c);
    fillStripBlocks(g, layout.blocks, stripBlocksApart(layout.blocks), c);
}

// The events under the play head, lit: within their column the strip is drawn again from the
// background up with those events lit, so the column gets exactly the pixels of a strip drawn lit
// as a whole. Only the events that reach the column are filled again; the others leave its
// pixels alone.
void DrumPanelImpl::paintGrooveColumn(PaintCanvas& g) {
    const LogicalRect& r = grooveStripRect;
    if (!needsPaint(r)) return;
    const GrooveView groove = viewOfGroove(engine->groove);
    if (groove.count == 0) return;
    const GrooveStripLayout layout = layoutGrooveStrip(r, groove, engine->playPosition.load());
    std::vector<LogicalRect> lit;
    for (const StripBlock& block : layout.blocks) {
        if (block.underPlayHead) lit.push_back(block.rect);
    }
    if (lit.empty()) return;
    // A block inks the device pixels its rectangle meets: one logical pixel more is room enough.
    const LogicalRect column = boundingBox(lit).grown(1);
    const DeviceRect d = toDeviceRect(column);
    std::vector<StripBlock> reaching;
    for (const StripBlock& block : layout.blocks) {
        if (overlaps(block.rect.grown(1), column)) reaching.push_back(block);
    }
    const SkinColors& c = skinColors();
    PaintWithin within(g, d);
    restoreBackground(g, d);
    fillStripFace(g, r, layout, hoverId == ElementId::GrooveStrip, c);
    fillStripBlocks(g, reaching, stripBlocksApart(layout.blocks), c);
}

// Apart from the strip and its column, which are the same again at each step of every round: the
// play head moves on between steps.
void DrumPanelImpl::paintGroovePlayHead(PaintCanvas& g) {
    const LogicalRect& r = grooveStripRect;
    if (!needsPaint(r)) return;
    const GrooveView groove = viewOfGroove(engine->groove);
    if (groove.count == 0) return;
    // Reads the play position anew, so it may be slightly later than the one the strip was painted
    // with.
    const GrooveStripLayout layout = layoutGrooveStrip(r, groove, engine->playPosition.load());
    // The layout may have no play head to show; then nothing is drawn.
    if (layout.hasPlayHead) fillRect(g, layout.playHead, skinColors().text);
}
