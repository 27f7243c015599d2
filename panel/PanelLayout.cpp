// The fixed geometry of the editor, the control lists of the five tabs and the hit tests.
#include "panel/DrumPanelImpl.h"

#include <initializer_list>

namespace {

// Lays out the editor and answers what lies under the pointer. buildLayout refills the control
// list for the current tab and the rectangles of buttons, waveform and groove strip, and the hit
// tests read that state, so it must run again when the tab or the mixer-track setting changes. A
// control is known by its position in the list, which is also its element id, so ids of controls
// hold only until the next rebuild. elementAt turns a point into an id and elementRect turns an id
// back into the area to repaint.
struct RowEntry {
    int row;               // negative: a gap that still takes its position
    const wchar_t* label;  // null: the caption follows the layer's model
};

constexpr int kGap = -1;

// Fills lines of seven from the left, 75 pixels apart. Entry 9 falls in column 2 of the second
// line, at x = 495 + 150 = 645 and y = y0 + pitch. The order of entries also fixes the control
// indices.
void addRow(std::vector<PanelControl>& controls, ControlKind kind, float y0, float pitch,
            std::initializer_list<RowEntry> entries) {
    int n = 0;
    for (const RowEntry& entry : entries) {
        const LogicalRect cell{495.0f + 75.0f * static_cast<float>(n % 7),
                               y0 + pitch * static_cast<float>(n / 7), 72, 128};
        // Counted before the gap test, so a gap keeps its place empty while adding no control.
        ++n;
        if (entry.row < 0) continue;
        PanelControl control;
        control.kind = kind;
        control.row = entry.row;
        control.rect = cell;
        control.cell = cell;
        if (entry.label) control.label = entry.label;
        // Row numbers mean something only within their kind's table; Layer and AllLayers share
        // layerParams. The row must be valid there, as nothing checks it.
        const ParamInfo& info = kind == ControlKind::Pad      ? padParams[entry.row]
                                : kind == ControlKind::Master ? masterParams[entry.row]
                                                              : layerParams[entry.row];
        control.style = info.steps == 1 ? ControlStyle::Toggle : ControlStyle::Knob;
        controls.push_back(control);
    }
}

void addQuickTab(std::vector<PanelControl>& controls) {
    using namespace PadRow;
    addRow(controls, ControlKind::Pad, 158, 136,
           {{Tune, L"Pitch"}, {Decay, L"Length"}, {Punch, L"Punch"}, {Sustain, L"Tail"},
            {Reverb, L"Room"}, {Delay, L"Echo"}, {Level, L"Volume"}});
    PanelControl aggro;
    aggro.kind = ControlKind::Aggro;
    // The row is unused for this kind: getControlParamInfo returns aggroParam without reading it.
    aggro.row = 0;
    aggro.rect = aggro.cell = {676, 428, 160, 140};
    aggro.label = L"AGGRO";
    controls.push_back(aggro);
    // Starts one pitch below the pad rows (158 + 136 = 294), which leaves the space from 428 down
    // for AGGRO.
    addRow(controls, ControlKind::AllLayers, 294, 136,
           {{LayerRow::Body, L"Body"}, {LayerRow::Tone, L"Bright"}, {LayerRow::Snap, L"Snap"},
            {LayerRow::Noise, L"Rattle"}, {LayerRow::Drive, L"Dirt"},
            {LayerRow::Attack, L"Swell"}, {LayerRow::Vary, L"Vary"}});
}

void addSoundTab(std::vector<PanelControl>& controls) {
    using namespace LayerRow;
    // Three full lines of seven. VelLow comes last, so the VelHigh box that splitVelocityRange
    // appends directly follows it in the list.
    addRow(controls, ControlKind::Layer, 158, 136,
           {{Model, L"Model"}, {Tune, L"Tune"}, {Pitch, L"Pitch"}, {PitchTime, L"Pitch time"},
            {Decay, L"Decay"}, {Char, nullptr}, {Spread, nullptr},
            {Body, L"Body"}, {Snap, L"Snap"}, {Tone, L"Tone"}, {Drive, L"Drive"},
            {Attack, L"Attack"}, {Level, L"Level"}, {Vary, L"Vary"},
            {Noise, L"Noise"}, {NoiseDecay, L"Noise decay"}, {NoiseType, L"Noise type"},
            {NoiseReso, L"Noise reso"}, {VelLevel, L"Vel level"}, {VelTone, L"Vel tone"},
            {VelLow, L"Vel range"}});
}

void addPadTab(std::vector<PanelControl>& controls) {
    using namespace PadRow;
    addRow(controls, ControlKind::Pad, 158, 136,
           {{Level, L"Level"}, {Pan, L"Pan"}, {Tune, L"Tune"}, {Decay, L"Decay"},
            {Reverb, L"Reverb"}, {Delay, L"Delay"}, {Output, L"Output"},
            {Filter, L"Filter"}, {Cutoff, L"Cutoff"}, {Reso, L"Reso"}, {Grit, L"Grit"},
            {GritAmount, L"Amount"}, {Punch, L"Punch"}, {Sustain, L"Sustain"},
            {Low, L"Low"}, {Mid, L"Mid"}, {MidFreq, L"Mid freq"}, {High, L"High"},
            {Choke, L"Choke"}, {Note, L"Note"}});
}

void addMasterTab(std::vector<PanelControl>& controls) {
    using namespace MasterRow;
    // Gaps pad each group to a full line: three after the reverb's four rows push DelayTime to the
    // start of the second line.
    addRow(controls, ControlKind::Master, 140, 150,
           {{ReverbSize, L"Size"}, {ReverbDecay, L"Decay"}, {ReverbTone, L"Tone"},
            {ReverbLevel, L"Level"}, {kGap, nullptr}, {kGap, nullptr}, {kGap, nullptr},
            {DelayTime, L"Time"}, {DelayFeedback, L"Feedback"}, {DelayTone, L"Tone"},
            {DelayLevel, L"Level"}, {DelayPingPong, L"Ping-pong"}, {kGap, nullptr},
            {kGap, nullptr},
            {Compressor, L"Compressor"}, {CompPunch, L"Punch"}, {Glue, L"Glue"}, {Tape, L"Tape"},
            {Limiter, L"Limiter"}, {Velocity, L"Velocity"}, {Volume, L"Volume"}});
}

// The Vel low knob becomes the upper of two range boxes sharing its cell; Vel high lies below.
void splitVelocityRange(std::vector<PanelControl>& controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        PanelControl& low = controls[i];
        // The kind is tested as well because other kinds number their rows from their own tables,
        // where the same number may stand for something else.
        if (low.kind != ControlKind::Layer || low.row != LayerRow::VelLow) continue;
        low.style = ControlStyle::VelocityBox;
        low.rect = {low.cell.x + 4, low.cell.y + 34, 64, 26};
        // Copied after style and rect are set, so the upper box inherits both and the shared cell;
        // 32 pixels lower it clears the first box by 6.
        PanelControl high = low;
        high.row = LayerRow::VelHigh;
        high.label.reset();
        high.rect.y += 32;
        // Appending may move the list's storage and leave `low` dangling, so nothing may use it
        // after this.
        controls.push_back(high);
        return;
    }
}

}  // namespace

// Rows count upwards while y grows downwards, hence 3 - cell / 4. Cell 5 is column 1 of the second
// row from the bottom, at (136, 308). The 8 pixels between cells belong to no pad.
LogicalRect padCellRect(int cell) {
    return {20.0f + 116.0f * static_cast<float>(cell % 4),
            76.0f + 116.0f * static_cast<float>(3 - cell / 4), 108, 108};
}

// Rectangles of different tabs may share a place, such as 11, 16 and 30 near the top left of the
// tab area; isButtonActive decides which one counts.
LogicalRect fixedButtonRect(int b) {
    if (b >= 4 && b <= 7) return {20.0f + 46.0f * static_cast<float>(b - 4), 540, 40, 32};
    if (b >= 11 && b <= 14) return {504.0f + 44.0f * static_cast<float>(b - 11), 118, 40, 28};
    if (b >= 32 && b <= 47) {
        const int k = b - 32;
        return {600.0f + 104.0f * static_cast<float>(k % 4),
                204.0f + 54.0f * static_cast<float>(k / 4), 98, 38};
    }
    if (b >= 48 && b <= 51) {
        const int n = b - 48;
        return {n % 2 == 0 ? 504.0f : 578.0f, n < 2 ? 474.0f : 518.0f, 68, 38};
    }
    switch (b) {
    case 0: return {352, 14, 300, 34};
    case 1: return {316, 14, 32, 34};
    case 2: return {656, 14, 32, 34};
    case 3: return {978, 14, 42, 34};
    case 8: return {564, 76, 70, 30};
    case 9: return {636, 76, 70, 30};
    case 10: return {708, 76, 70, 30};
    case 15: return {686, 118, 70, 28};
    case 16: return {504, 118, 70, 28};
    case 17: return {580, 118, 70, 28};
    case 18: return {212, 540, 264, 32};
    case 19: return {852, 76, 168, 30};
    case 20: return {20, 584, 44, 36};
    case 21: return {70, 584, 28, 36};
    case 22: return {102, 584, 246, 36};
    case 23: return {352, 584, 28, 36};
    case 24: return {386, 584, 90, 36};
    case 25: return {906, 584, 114, 36};
    case 26: return {492, 76, 70, 30};
    case 27: return {902, 14, 34, 34};
    case 28: return {940, 14, 34, 34};
    case 29: return {780, 76, 70, 30};
    case 30: return {504, 122, 96, 30};
    case 31: return {606, 122, 104, 30};
    case 52: return {700, 14, 186, 34};
    case 53: return {20, 636, 456, 56};
    // An empty rectangle contains no point, so an unknown number can't be hit.
    default: return {};
    }
}

LogicalRect grooveStripRectFor(bool hasMixerTracks) {
    // The narrow strip ends at 900, clear of the ToPianoRoll button at 906; the wide one runs to
    // 1020, that button's right edge.
    return {492, 584, hasMixerTracks ? 408.0f : 528.0f, 36};
}

void DrumPanelImpl::buildLayout() {
    controls.clear();
    valueCache.clear();   // control indices change: the next tick reads the new list afresh
    for (int b = 0; b < kButtonCount; ++b) buttonRects[b] = fixedButtonRect(b);
    waveformRect = kWaveformRect;
    grooveStripRect = grooveStripRectFor(host->hasMixerTracks());
    switch (tab) {
    case Tab::Quick: addQuickTab(controls); break;
    case Tab::Sound: addSoundTab(controls); break;
    case Tab::Pad: addPadTab(controls); break;
    case Tab::Master: addMasterTab(controls); break;
    default: break;   // FLAIR: its buttons serve instead of controls
    }
    // Must follow the tab's own list. Only the Sound tab has a Layer VelLow row, so the others
    // pass through unchanged.
    splitVelocityRange(controls);
}

const ParamInfo& DrumPanelImpl::getControlParamInfo(int control) const {
    // The index is not checked: the -1 of a missed hit test must be caught before calling this.
    const PanelControl& c = controls[control];
    switch (c.kind) {
    case ControlKind::Pad: return padParams[c.row];
    case ControlKind::Master: return masterParams[c.row];
    case ControlKind::Aggro: return aggroParam;
    default: return layerParams[c.row];
    }
}

int DrumPanelImpl::hitTestControl(float x, float y) const {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Tests rect, not cell, so in the split velocity cell only the two boxes respond.
        if (controls[i].rect.contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

// Gives the cell within the shown bank, 0 to 15, not a pad number across banks.
int DrumPanelImpl::hitTestPad(float x, float y) const {
    for (int c = 0; c < kCellsPerBank; ++c) {
        if (padCellRect(c).contains(x, y)) return c;
    }
    return -1;
}

bool DrumPanelImpl::isButtonActive(int b) const {
    if (b >= 11 && b <= 15) return tab == Tab::Sound;
    if (b == 16 || b == 17) return tab == Tab::Pad || tab == Tab::Quick;
    if (b == Button::WithSong) return !host->isStandalone();
    if (b == Button::ToPianoRoll) return host->hasMixerTracks();
    if (b >= 30 && b <= 47) return tab == Tab::Flair;
    if (b >= 48 && b <= 51) return tab == Tab::Quick;
    // What remains is active on every tab; the meter, the hint box and negative numbers are not.
    return b >= 0 && b < kClickableButtons;
}

LogicalRect DrumPanelImpl::elementRect(int id) const {
    if (id < 0) return {};
    if (id < ElementId::FirstPadCell) {
        // Returns the whole cell so that caption and value are repainted too. An id past the end,
        // perhaps left from a longer list, gives an empty rectangle.
        return id < static_cast<int>(controls.size()) ? controls[id].cell : LogicalRect{};
    }
    if (id < ElementId::FirstPadCell + kCellsPerBank) return padCellRect(id - ElementId::FirstPadCell);
    if (id < ElementId::FirstButton) return {};
    if (id < ElementId::FirstButton + kButtonCount) return buttonRects[id - ElementId::FirstButton];
    if (id < ElementId::Waveform) return {};
    if (id == ElementId::GrooveStrip) return grooveStripRect;
    return waveformRect;
}

int DrumPanelImpl::elementAt(float x, float y) const {
    // Controls win over pads, then the waveform, the groove strip and last the buttons.
    if (const int control = hitTestControl(x, y); control >= 0) return control;
    if (const int cell = hitTestPad(x, y); cell >= 0) return ElementId::FirstPadCell + cell;
    if (waveformRect.contains(x, y)) return ElementId::Waveform;
    if (grooveStripRect.contains(x, y)) return ElementId::GrooveStrip;
    for (int b = kClickableButtons - 1; b >= 0; --b) {
        // The activity test comes with the hit, so a button of another tab at the same place is
        // passed over.
        if (isButtonActive(b) && buttonRects[b].contains(x, y)) return ElementId::FirstButton + b;
    }
    return ElementId::None;
}
