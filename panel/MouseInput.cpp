// Mouse and wheel: playing and selecting pads, dragging and wheeling knobs, swapping pads,
// hover, right clicks, and what each fixed button does.
#include "panel/DrumPanelImpl.h"

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"
#include "panel/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// Compared with the horizontal and vertical travel added together, in logical pixels: a move of 6
// across and 5 down counts as 11 and starts the drag.
constexpr float kPadDragDistance = 10.0f;
constexpr float kDragOutDistance = 6.0f;
// Travel that takes a continuous knob through its whole range; with Shift held it is 170 * 6 =
// 1020 pixels.
constexpr float kContinuousDragPixels = 170.0f;
constexpr float kSteppedDragPixels = 192.0f;   // for the whole range, divided by the steps
constexpr float kShiftFiner = 6.0f;
// Share of the range per notch: 50 notches cross it, or 250 with Shift. Stepped controls use
// neither value.
constexpr float kWheelStep = 0.02f;
constexpr float kFineWheelStep = 0.004f;
// Also sets the scale of velocityAt: the top 16 pixels of a cell all give 1.0, the middle (y = 54)
// gives 0.65, and from about y = 97 down the result stays at 0.25.
constexpr float kPadCellHeight = 108.0f;

// A press higher up in the cell plays harder.
float velocityAt(float yInCell) { return std::clamp(1.15f - yInCell / kPadCellHeight, 0.25f, 1.0f); }

// Position of a built-in kit row among drum kits, then percussion kits; -1 for none.
int flatKitNumber(int row) {
    // Searches the inverse of builtinKitByNumber, so the order is defined in one place only.
    for (int k = 0; k < kBuiltinKitCount; ++k) {
        if (builtinKitByNumber(k) == row) return k;
    }
    return -1;
}

}  // namespace

// --- Pressing ------------------------------------------------------------------------------------

void DrumPanelImpl::handleMouseDown(float x, float y, bool, bool ctrl, bool doubleClick) {
    // Each mouse handler gives up at once when closePending is set, before it touches the window
    // or host.
    if (closePending) return;
    // Kept alive through the whole press: a message or menu on the way may let the host close us.
    runModal([&] { pressAt(toLogical(x), toLogical(y), ctrl, doubleClick); });
}

// The first area hit takes the press, in the order control, pad, waveform, groove strip, button.
// An area that is hit but has nothing to do still ends the search.
void DrumPanelImpl::pressAt(float x, float y, bool ctrl, bool doubleClick) {
    // The open entry is committed before the press can select another pad or layer. closePending
    // is tested again because it may have been set meanwhile.
    if (textEditMode != TextEntryMode::None) {
        commitTextEdit(true);
        if (closePending) return;
    }
    // handleMouseMove measures both knob travel and drag distance from this point, so it is set
    // before any branch starts a gesture.
    pressX = x;
    pressY = y;
    padDragMoved = false;
    if (const int control = hitTestControl(x, y); control >= 0) {
        pressControl(control, ctrl, doubleClick);
        return;
    }
    const int cell = hitTestPad(x, y);
    if (cell >= 0) {
        // Hit tests know only the cells on show; the bank turns a cell into a pad number. The
        // second argument is the height within the cell, which velocityAt expects.
        pressPad(kCellsPerBank * bank + cell, y - padCellRect(cell).y);
        return;
    }
    if (waveformRect.contains(x, y)) {
        if (liveKit().padIsEmpty(selectedPad)) return;
        // Only armed here: handleMouseMove starts the drag once the pointer has gone more than
        // kDragOutDistance, and a release before that disarms it. The capture keeps moves coming
        // when the pointer leaves the window.
        wavDragArmed = true;
        window->setMouseCapture(true);
        return;
    }
    if (grooveStripRect.contains(x, y)) {
        // A strip without events has nothing to drag out, so the press offers the groove menu
        // instead.
        if (engine->groove.count > 0) {
            midiDragArmed = true;
            window->setMouseCapture(true);
        } else {
            showGrooveMenu();
        }
        return;
    }
    // Returns after the first hit, because clickButton can rebuild the layout (switchTab does) and
    // the rectangles must not be tested further against the old point.
    for (int b = 0; b < kClickableButtons; ++b) {
        if (isButtonActive(b) && buttonRects[b].contains(x, y)) {
            clickButton(b);
            return;
        }
    }
}

// A toggle flips on whatever kind of press, Ctrl and double click included. For the other styles
// Ctrl is tested before the double click, so both together open the value entry.
void DrumPanelImpl::pressControl(int control, bool ctrl, bool doubleClick) {
    // Negative when the control has no host parameter; the host is then told nothing, but the
    // value still changes.
    const int p = getControlHostParam(control);
    if (controls[control].style == ControlStyle::Toggle) {
        const float next = getControlValuePtr(control).load() > 0.5f ? 0.0f : 1.0f;
        setValueAsGesture(control, next);
        return;
    }
    if (ctrl) {
        beginValueEntry(control);
        return;
    }
    if (doubleClick) {
        setValueAsGesture(control, getControlDefault(control));
        return;
    }
    // The drag keeps its starting value, and each move computes the new value from that and
    // pressY. Nothing accumulates, so moving back to the starting height restores the value even
    // after it was clamped at an end.
    dragControl = control;
    dragStartValue = getControlNormalized(control);
    // Stays open for the whole drag; handleMouseUp makes the matching endEdit.
    if (p >= 0) host->beginEdit(p);
    window->setMouseCapture(true);
}

// One value set as a whole gesture, so hosts record it for automation and undo like a drag.
void DrumPanelImpl::setValueAsGesture(int control, float plain) {
    const int p = getControlHostParam(control);
    if (p >= 0) host->beginEdit(p);
    setControlValue(control, plain);
    if (p >= 0) host->endEdit(p);
}

void DrumPanelImpl::pressPad(int pad, float yInCell) {
    // Read once, so that the flash and the hit agree. An empty pad makes neither, but can still be
    // selected and dragged.
    const bool sounding = !liveKit().padIsEmpty(pad);
    if (sounding) {
        padFlash[pad] = 1.0f;
        addDirtyRect(padRect(pad));
    }
    selectPad(pad);
    // selectPad returns without flushing when the pad is selected already, so the flash needs its
    // own flush.
    flushDirtyRects();
    pressedPad = pad;
    window->setMouseCapture(true);
    if (sounding) engine->queueHit(pad, velocityAt(yInCell), false);
}

// --- Moving --------------------------------------------------------------------------------------

void DrumPanelImpl::handleMouseMove(float deviceX, float deviceY, bool shift) {
    if (closePending) return;
    const float x = toLogical(deviceX);
    const float y = toLogical(deviceY);
    // Both axes added, not the straight distance; the thresholds above are meant for this sum.
    const float distance = std::fabs(x - pressX) + std::fabs(y - pressY);
    if (dragControl >= 0) {
        const int steps = getControlParamInfo(dragControl).steps;
        // Pixels for the whole range. The max keeps the divisor at 1 or more should a step count
        // be negative.
        float pixels = steps == 0 ? kContinuousDragPixels
                                  : kSteppedDragPixels / static_cast<float>(std::max(steps, 1));
        if (shift) pixels *= kShiftFiner;
        // Up raises the value: from 0.5, 34 pixels up on a continuous knob add 34 / 170 = 0.2 and
        // give 0.7. With Shift the same travel adds about 0.033.
        setControlNormalized(dragControl, std::clamp(dragStartValue + (pressY - y) / pixels, 0.0f, 1.0f));
        return;
    }
    if (pressedPad >= 0) {
        // padDragMoved stays set once the threshold is passed, so coming back near the start keeps
        // the drag going instead of turning it into a click.
        if (!padDragMoved && distance <= kPadDragDistance) return;
        padDragMoved = true;
        window->setCursor(CursorKind::SizeAll);
        const int cell = hitTestPad(x, y);
        // Outside the cells there is no target, and a release there swaps nothing.
        const int target = cell >= 0 ? kCellsPerBank * bank + cell : -1;
        if (target == padDropTarget) return;
        // The old target is repainted to lose its highlight and the new one to gain it; moves
        // within one cell return above and cost no painting.
        if (padDropTarget >= 0) addDirtyRect(padRect(padDropTarget));
        padDropTarget = target;
        if (target >= 0) addDirtyRect(padRect(target));
        flushDirtyRects();
        return;
    }
    if (wavDragArmed || midiDragArmed) {
        if (distance <= kDragOutDistance) return;
        // Remembered before the flags are cleared. The flags go before the capture, since
        // releasing it re-enters handleMouseUp, and the drag must start with no gesture left open.
        const bool wav = wavDragArmed;
        wavDragArmed = false;
        midiDragArmed = false;
        window->setMouseCapture(false);
        if (wav) {
            dragPadAsWav();
        } else {
            dragGrooveAsMidi();
        }
        return;
    }
    hoverAt(x, y);
}

void DrumPanelImpl::hoverAt(float x, float y) {
    const int id = elementAt(x, y);
    if (id == hoverId) return;
    // Called on both sides of the change, because invalidateHovered works from hoverId: first for
    // the element left, then for the one entered.
    invalidateHovered();
    hoverId = id;
    invalidateHovered();
    addButtonRect(Button::HintBox);
    int cursor = CursorKind::Arrow;
    // Ids below FirstPadCell get the hand and pads keep the arrow. The test after this one
    // overrides it for places that can be dragged out; a strip without events is not one, as a
    // press there opens a menu.
    if (id >= 0 && id < ElementId::FirstPadCell) cursor = CursorKind::Hand;
    if (id == ElementId::Waveform || (id == ElementId::GrooveStrip && engine->groove.count > 0)) {
        cursor = CursorKind::SizeAll;
    }
    window->setCursor(cursor);
    flushDirtyRects();
}

// --- Releasing -----------------------------------------------------------------------------------

// Also the lost capture, and re-entered from its own capture release: each gesture is cleared
// before anything is called, so the nested call ends it and the outer one finds nothing.
void DrumPanelImpl::handleMouseUp() {
    if (closePending) return;
    if (window) window->setMouseCapture(false);
    if (dragControl >= 0) {
        // Looked up while dragControl still names the control; endEdit then comes after the
        // clearing.
        const int p = getControlHostParam(dragControl);
        dragControl = -1;
        if (p >= 0) host->endEdit(p);
    }
    if (pressedPad >= 0) {
        // Copied to locals so the members can be reset before swapPads calls the host.
        const int from = pressedPad;
        const int to = padDropTarget;
        const bool moved = padDragMoved;
        pressedPad = -1;
        padDropTarget = -1;
        padDragMoved = false;
        // Only a real drag onto another pad swaps. A drag that returns to its own cell has to
        // equal to from and changes nothing.
        if (moved && to >= 0 && to != from) swapPads(from, to);
        if (to >= 0) addDirtyRect(padRect(to));
        window->setCursor(CursorKind::Arrow);
        flushDirtyRects();
    }
    // A press on the waveform or strip that never went far enough ends here without effect.
    midiDragArmed = false;
    wavDragArmed = false;
}

// The lock covers only the exchange of the records; the host calls and the repaint run after it is
// released. The selection follows the dragged pad to its new place.
void DrumPanelImpl::swapPads(int from, int to) {
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        liveKit().swapPads(from, to);
    }
    selectedPad = to;
    // Both pads' values have changed under their parameters, so the host has to read them anew.
    host->refreshAllParameters();
    host->markDirty();
    markWaveformDue(0);
    requestFullRepaint();
}

void DrumPanelImpl::handleMouseLeave() {
    if (closePending || hoverId < 0) return;
    // Must run before hoverId is reset, or the element left would not be repainted.
    invalidateHovered();
    hoverId = ElementId::None;
    addButtonRect(Button::HintBox);
    flushDirtyRects();
}

// --- Right click ---------------------------------------------------------------------------------

void DrumPanelImpl::handleRightClick(float x, float y) {
    if (closePending) return;
    runModal([&] { rightClickAt(toLogical(x), toLogical(y)); });
}

void DrumPanelImpl::rightClickAt(float x, float y) {
    // An open entry ends here as on a left press; left open it would later land on whatever the
    // menus below select.
    if (textEditMode != TextEntryMode::None) {
        commitTextEdit(true);
        if (closePending) return;
    }
    // Hit tests take logical coordinates but menus open at device pixels: logical 100 at a uiScale
    // of 1.5 is 150.
    const int deviceX = static_cast<int>(x * uiScale);
    const int deviceY = static_cast<int>(y * uiScale);
    if (const int control = hitTestControl(x, y); control >= 0) {
        controlMenu(control, deviceX, deviceY);
        return;
    }
    if (const int cell = hitTestPad(x, y); cell >= 0) {
        // showPadMenu is given only a position, so the pad must be selected first. The same goes
        // for selectedLayer and showLayerMenu below.
        selectPad(kCellsPerBank * bank + cell);
        showPadMenu(deviceX, deviceY);
        return;
    }
    // The tab is checked first because these rectangles count only while their page is on show. A
    // right click steps a flair cell back, where a left click steps it forward.
    if (tab == Tab::Flair) {
        for (int k = 0; k < 16; ++k) {
            if (buttonRects[Button::FlairCell0 + k].contains(x, y)) {
                cycleFlairCell(k, -1);
                return;
            }
        }
    }
    if (tab == Tab::Sound) {
        for (int l = 0; l < kLayersPerPad; ++l) {
            if (buttonRects[Button::Layer1 + l].contains(x, y)) {
                selectedLayer = l;
                requestFullRepaint();
                showLayerMenu(deviceX, deviceY);
                return;
            }
        }
    }
}

// The host's own menu comes first. The small menu below appears when the control has no host
// parameter or the host reports that it showed nothing.
void DrumPanelImpl::controlMenu(int control, int deviceX, int deviceY) {
    const int p = getControlHostParam(control);
    if (p >= 0) {
        bool shown = false;
        // When runModal returns false the method leaves at once and uses no member afterwards,
        // since the panel may have been closed while the menu was open.
        if (!runModal([&] { shown = host->showParameterMenu(p, *window, deviceX, deviceY); })) return;
        if (shown) {
            requestFullRepaint();
            return;
        }
    }
    std::vector<MenuItem> items(2);
    items[0].id = 1;
    items[0].text = L"Reset to default";
    items[1].id = 2;
    items[1].text = L"Type a value";
    // Typing is offered for continuous controls only.
    items[1].disabled = controls[control].style == ControlStyle::Toggle ||
                        getControlParamInfo(control).steps >= 1;
    // Stays 0 when the menu is dismissed, which matches neither entry and leads only to the
    // repaint.
    int choice = 0;
    if (!runModal([&] { choice = window->showPopupMenu(items, deviceX, deviceY); })) return;
    if (choice == 2) {
        beginValueEntry(control);
        return;
    }
    if (choice == 1) setValueAsGesture(control, getControlDefault(control));
    requestFullRepaint();
}

// --- Wheel ---------------------------------------------------------------------------------------

void DrumPanelImpl::handleMouseWheel(float x, float y, float notches, bool shift) {
    // A NaN would pass through std::clamp and reach the parameter, and zero notches would make an
    // empty gesture.
    if (closePending || !std::isfinite(notches) || notches == 0.0f) return;
    const int control = hitTestControl(toLogical(x), toLogical(y));
    if (control < 0) return;
    const int steps = getControlParamInfo(control).steps;
    float delta = 0.0f;
    if (steps > 0) {
        // Fine wheels and touchpads send fractions of a notch: they add up to whole steps.
        if (wheelRest.control != control || wheelRest.tab != tab ||
            std::signbit(wheelRest.notches) != std::signbit(notches)) {
            // A remainder counts only for the same control, tab and direction, so half a notch
            // left from scrolling up does not delay the first step down.
            wheelRest = {control, tab, 0.0f};
        }
        // With 4 steps, three events of 0.4 add up to 0.4, 0.8 and 1.2: the first two return
        // below, the third moves one step (delta 0.25) and leaves 0.2.
        wheelRest.notches += notches;
        // Rounds towards zero, so -1.3 gives -1 and leaves -0.3 for the next event.
        const float whole = std::trunc(wheelRest.notches);
        // Returns before beginEdit, so the host sees no gesture without a change.
        if (whole == 0.0f) return;
        wheelRest.notches -= whole;
        delta = whole / static_cast<float>(steps);
    } else {
        delta = (shift ? kFineWheelStep : kWheelStep) * notches;
    }
    const int p = getControlHostParam(control);
    if (p >= 0) host->beginEdit(p);
    setControlNormalized(control, std::clamp(getControlNormalized(control) + delta, 0.0f, 1.0f));
    if (p >= 0) host->endEdit(p);
}

// --- Selection and buttons -----------------------------------------------------------------------

void DrumPanelImpl::selectPad(int pad) {
    if (pad == selectedPad) return;
    // Added while selectedPad is still the old pad, which must lose its mark; the new one follows
    // below.
    addDirtyRect(padRect(selectedPad));
    selectedPad = pad;
    selectedLayer = 0;
    addDirtyRect(padRect(pad));
    addDirtyRect(kTabArea);
    addDirtyRect(waveformRect);
    markWaveformDue(0);
    flushDirtyRects();
}

void DrumPanelImpl::stepKit(int direction) {
    const int row = currentBuiltinIndex();
    const int number = row < 0 ? -1 : flatKitNumber(row);
    // A kit that is not built in starts at number 0 whichever way the step goes. Otherwise the
    // count is added before the remainder, so stepping back from 0 gives the last kit and not -1.
    const int next = number < 0 ? 0 : (number + direction + kBuiltinKitCount) % kBuiltinKitCount;
    loadKitRecord(buildBuiltinKit(builtinKitByNumber(next)));
}

void DrumPanelImpl::stepGroove(int direction) {
    const int row = findGroove(engine->groove.id);
    // A groove that is not in the table has no neighbours, so stepping goes to the kit's first
    // groove.
    if (row < 0) {
        setGroove(findFirstGrooveOfKit());
        return;
    }
    const auto table = grooveTable();
    const int count = static_cast<int>(table.size());
    setGroove(table[static_cast<std::size_t>((row + direction + count) % count)].id);
}

void DrumPanelImpl::switchTab(int newTab) {
    // Stored before buildLayout, which is given no argument.
    tab = newTab;
    buildLayout();
    addDirtyRect(kTabArea);
    addButtonRect(Button::HintBox);
    flushDirtyRects();
}

void DrumPanelImpl::toggleLayer() {
    {
        // setLayer and setPadName may only be used under the engine lock. onKitChanged is called
        // after its release.
        std::lock_guard<std::mutex> hold(engine->lock);
        const LiveKit kit = liveKit();
        const KitFloat on = kit.layerValue(selectedPad, selectedLayer, LayerRow::On);
        if (on.load() >= 0.5f) {
            on.store(0.0f);
        } else {
            // Tested while the layer is still off, since switching it on would make the pad count
            // as not empty. The first layer of an empty pad starts from default values, and the
            // name is the pad's place in its bank, counted from 1.
            if (kit.padIsEmpty(selectedPad)) {
                kit.setLayer(selectedPad, selectedLayer, DrumLayer());
                char name[sizeof(DrumPad::name)];
                std::snprintf(name, sizeof name, "Pad %d", selectedPad % kCellsPerBank + 1);
                kit.setPadName(selectedPad, name);
            }
            // Must follow setLayer, which overwrites the whole record including the On value.
            on.store(1.0f);
        }
    }
    onKitChanged();
}

void DrumPanelImpl::togglePadSwitch(int row) {
    // One float written whole needs no engine lock, unlike the records in toggleLayer.
    const KitFloat value = liveKit().padValue(selectedPad, row);
    value.store(value.load() <= 0.5f ? 1.0f : 0.0f);
    onKitChanged();
}

void DrumPanelImpl::pressPlay() {
    if (engine->groove.count <= 0) setGroove(findFirstGrooveOfKit());
    // Own playback stops; with nothing running (a negative position) it starts. In the remaining
    // case a position moves although playing is false, and the press only ends the following
    // without starting own playback.
    if (engine->playing.load()) {
        engine->playing.store(false);
    } else if (engine->playPosition.load() < 0.0f) {
        engine->playing.store(true);
    } else {
        // Running with the host's song: stop following it.
        engine->followHost.store(false);
        host->markDirty();
        addButtonRect(Button::WithSong);
    }
    addButtonRect(Button::Play);
    flushDirtyRects();
}

void DrumPanelImpl::sendToPianoRoll() {
    if (engine->groove.count <= 0) {
        showGrooveMenu();
        return;
    }
    bool sent = false;
    if (!runModal([&] { sent = host->sendGrooveToPianoRoll(); })) return;
    // After a failed send, playback and following stay as they were.
    if (!sent) return;
    // The groove now plays from the piano roll, not twice.
    engine->followHost.store(false);
    engine->playing.store(false);
    host->markDirty();
    addButtonRect(Button::WithSong);
    addButtonRect(Button::Play);
    flushDirtyRects();
}

void DrumPanelImpl::changeFlair(bool rollAgain) {
    if (engine->groove.count <= 0) setGroove(findFirstGrooveOfKit());
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        FlairSettings& flair = engine->flair;
        if (rollAgain) {
            // Unsigned arithmetic, so overflow wraps. Each seed follows from the last: the same
            // starting seed gives the same series of rolls. Rolling also switches flair on.
            flair.seed = flair.seed * 1664525u + 1013904223u;
            flair.on = 1;
        } else {
            flair.on = flair.on == 0 ? 1 : 0;
        }
        // Loads the groove again by its id so its events take up the new settings, under the same
        // lock, so that no holder of the lock sees the one without the other.
        engine->loadGroove(engine->groove.id);
    }
    host->markDirty();
    addDirtyRect(kTabArea);
    addButtonRect(Button::GrooveName);
    addDirtyRect(grooveStripRect);
    flushDirtyRects();
}

void DrumPanelImpl::chooseFxState(int n) {
    if (n != liveKit().fxStateIndex()) {
        host->beginEdit(kFxStateHostParam);
        // The states 0 to 3 are spread over the parameter's range of 0 to 1: state 2 is sent as
        // about 0.667.
        host->setParameter(kFxStateHostParam, static_cast<float>(n) / 3.0f);
        host->endEdit(kFxStateHostParam);
        host->markDirty();
    }
    requestFullRepaint();
}

void DrumPanelImpl::clickButton(int b) {
    // The ranges are tested before the switch and turn an id into an index by subtraction, so the
    // ids within each group must stay consecutive.
    if (b >= Button::BankA && b < Button::BankA + kBankCount) {
        bank = b - Button::BankA;
        // Keeps the place within the bank: the fifth pad of one bank becomes the fifth pad of the
        // other.
        selectedPad = selectedPad % kCellsPerBank + kCellsPerBank * bank;
        selectedLayer = 0;
        markWaveformDue(0);
        requestFullRepaint();
        return;
    }
    if (b >= Button::Layer1 && b < Button::Layer1 + kLayersPerPad) {
        selectedLayer = b - Button::Layer1;
        requestFullRepaint();
        return;
    }
    // This range ends where the FX buttons begin, so FxDry must directly follow the last flair
    // cell.
    if (b >= Button::FlairCell0 && b < Button::FxDry) {
        cycleFlairCell(b - Button::FlairCell0, +1);
        return;
    }
    if (b >= Button::FxDry && b < Button::FxDry + kFxStateCount) {
        chooseFxState(b - Button::FxDry);
        return;
    }
    switch (b) {
    case Button::KitName: showKitMenu(); break;
    case Button::PrevKit: stepKit(-1); break;
    case Button::NextKit: stepKit(+1); break;
    case Button::Settings: showSettingsMenu(); break;
    case Button::TabSound: switchTab(Tab::Sound); break;
    case Button::TabPad: switchTab(Tab::Pad); break;
    case Button::TabMaster: switchTab(Tab::Master); break;
    case Button::TabQuick: switchTab(Tab::Quick); break;
    case Button::TabFlair: switchTab(Tab::Flair); break;
    case Button::LayerOnOff: toggleLayer(); break;
    case Button::Mute: togglePadSwitch(PadRow::Mute); break;
    case Button::Solo: togglePadSwitch(PadRow::Solo); break;
    case Button::Routing: showRoutingMenu(); break;
    case Button::PadName:
        beginTextEntry(TextEntryMode::RenamePad, decodeUtf8(nameOf(liveKit().padName(selectedPad))),
                       buttonRects[Button::PadName]);
        break;
    case Button::Play: pressPlay(); break;
    case Button::PrevGroove: stepGroove(-1); break;
    case Button::NextGroove: stepGroove(+1); break;
    case Button::GrooveName: showGrooveMenu(); break;
    case Button::WithSong:
        engine->followHost.store(!engine->followHost.load());
        host->markDirty();
        addButtonRect(Button::WithSong);
        flushDirtyRects();
        break;
    case Button::ToPianoRoll: sendToPianoRoll(); break;
    // Undo and redo are the same step with the two stacks exchanged.
    case Button::Undo: stepUndo(undoStack, redoStack); break;
    case Button::Redo: stepUndo(redoStack, undoStack); break;
    case Button::FlairOnOff: changeFlair(false); break;
    case Button::RollAgain: changeFlair(true); break;
    default: break;
    }
}
