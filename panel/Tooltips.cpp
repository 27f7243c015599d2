// The hint box's texts: what the element under the pointer is and does.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "panel/Utf8Text.h"

#include <cmath>

namespace {

// Turns the id under the pointer into the text of the hint box. getHoverText sorts hoverId into a
// control, a pad cell, the waveform, the groove strip or a button, and falls back to general help.
// For a control it joins caption, value and the sentence from getControlDescription, which looks
// it up by the control's kind and row. The tables are matched to rows by position alone, so their
// order must follow the row enumerations. Nothing here changes the panel's state.
constexpr const wchar_t* kPadHint =
    L"Click a pad to hear and select it: higher up is harder.\n"
    L"Drag it onto another pad to swap them. Right-click for more.";
constexpr const wchar_t* kWaveformHint =
    L"The selected pad's hit.\nDrag it out of the window to get it as a WAV file.";
constexpr const wchar_t* kGrooveStripHint =
    L"The groove, one row for each pad it plays.\n"
    L"Drag it out of the window to get it as a MIDI file with this kit's notes.";
// Takes the place of kGrooveStripHint while the groove has no notes, when there is nothing to drag
// out.
constexpr const wchar_t* kNoGrooveHint =
    L"Grooves are drum patterns for every kit.\nClick to pick one.";
constexpr const wchar_t* kPlayHint =
    L"Plays the groove on its own, at the song's tempo.\nClick again to stop.";
constexpr const wchar_t* kGrooveButtonsHint =
    L"Grooves: patterns in the style of each kit, each with variations (Intro, Break, Fill...). "
    L"This kit's own come first.\n"
    L"Speed, Swing and Feel at the top of the menu change how any groove is played, also in its "
    L"MIDI.";
constexpr const wchar_t* kWithSongHint =
    L"On: the groove starts and stops with the song and keeps to its bars.\n"
    L"Off: it plays only from its own Play button.";
constexpr const wchar_t* kPianoRollHint =
    L"Puts the groove into the piano roll of this channel, with this kit's notes.\n"
    L"With song switches off, so the groove does not play twice.";
constexpr const wchar_t* kTrackRoutingHint =
    L"Sends pads to their own mixer tracks,\ncounted from this channel's track.";
constexpr const wchar_t* kOutputRoutingHint = L"Sends pads to their own outputs.";
constexpr const wchar_t* kFlairTabHint =
    L"Flair: adds fills, variations, extra hits and pauses to the groove,\n"
    L"so it becomes an eight-bar part of its own. A dot shows when it is on.";
constexpr const wchar_t* kFlairOnOffHint =
    L"Switches Flair on and off. Off, the groove plays as it was written.";
constexpr const wchar_t* kRollAgainHint =
    L"Deals a new version with the same settings.\n"
    L"The version you have is saved with the project and goes into the piano roll and MIDI as "
    L"you hear it.";
// Starts with a line break because getHoverText appends it directly to one of the
// kFlairColumnTexts.
constexpr const wchar_t* kFlairCellEnd =
    L"\nClick for the next choice, right-click for the one before.";
constexpr const wchar_t* kFxStatesHint =
    L"FX states: Dry has no reverb, echo or bus compression. Room, Mix and Big add more space "
    L"and glue.\n"
    L"AGGRO works in all four. Knobs you turn on MASTER and PAD are kept in the state you are in.";
constexpr const wchar_t* kUndoHint = L"Undo: takes back the last change to the kit, fifty steps deep.";
constexpr const wchar_t* kRedoHint = L"Redo: brings back what Undo took away.";
// The numbers of kits are plain text: nothing updates them when the library changes, so they have
// to be edited by hand.
constexpr const wchar_t* kKitHint =
    L"Kits: 15 drum kits, 8 percussion kits and your own, in categories.\n"
    L"Drop a kit, category or sound file on the window to add it.";
constexpr const wchar_t* kPadNameHint = L"The selected pad. Click to rename it.";
constexpr const wchar_t* kLayersHint =
    L"Up to four layers for each pad, each with its own sound and velocity range.\n"
    L"Right-click to copy, paste or split the velocity evenly.";

// One text for each column of the Flair grid. getHoverText takes the cell number modulo 4, so
// cells must be numbered row by row, four to a row.
constexpr const wchar_t* kFlairColumnTexts[4] = {
    L"How often it comes: never, or in the last bar of every 1, 2, 4 or 8 bars.",
    L"How long it lasts: half a beat, a beat, half a bar or the whole bar.",
    L"Where in the bar it sits: at the start, in the middle or at the end.",
    L"How much it changes the groove.",
};

// Indexed directly by c.row, so a row added to LayerRow needs its text at the same position. If
// the list falls short, the compiler fills the end with null pointers without complaint, and
// building a std::wstring from null is undefined. That is why rows without a text hold an empty
// string.
constexpr const wchar_t* kLayerDescriptions[LayerRow::Count] = {
    L"How the body is made: analog style, FM, metal, or a modelled skin, plate, bar, bell, tube, "
    L"string or cymbal.",
    L"The pitch the body settles on. For a cymbal: its size, smaller to the right.",
    L"How long the body rings.",
    L"Brightness: more overtones and a harder strike to the right.",
    L"The click at the very start of the hit.",
    L"Level of the body, the pitched part.",
    L"Level of the noise: snare wires, hat sizzle, claps, breath.",
    L"Warm overdrive inside the sound.",
    L"How far above its tune the hit starts before it falls.",
    L"How fast the pitch falls.",
    L"",   // rows 10 and 11 follow the model
    L"",
    L"How long the noise lasts.",
    L"Low, band or high noise, or the bursts of a clap.",
    L"Sharpness of the noise filter.",
    L"Fade-in time: zero for drums, longer for swells and risers.",
    L"How much louder a harder hit is.",
    L"How much brighter a harder hit is.",
    L"Small changes from hit to hit, so repeats do not sound like a machine.",
    L"Level of this layer.",
    L"This layer plays for hits from this strength (0 to 127)...",
    L"...up to this strength.",
    L"",
    L"",
};

// Shared by models 4 to 7 in the table below, which differ only in where the mallet strikes.
constexpr const wchar_t* kMalletMaterial =
    L"From skin or wood, which lose their overtones fast, to metal, which keeps them.";
// Rows 10 and 11 of the layer by its model.
constexpr const wchar_t* kModelDescriptions[11][2] = {
    {L"From a round sine to a triangle with more edge.",
     L"The curve of the pitch fall: lingering to the left, dropping at once to the right."},
    {L"How much the second oscillator bends the first: clean to clangy.",
     L"The pitch of the second oscillator against the first, from half to eight times."},
    {L"Adds ring modulation between the six oscillators: more clang.",
     L"Pulls the six oscillators together or apart."},
    {L"From square waves to softer triangles.",
     L"The distance between the two oscillators, from unison to an octave."},
    {kMalletMaterial, L"Where the mallet strikes: the edge to the left, the middle to the right."},
    {kMalletMaterial, L"Where the mallet strikes: the edge to the left, the middle to the right."},
    {kMalletMaterial, L"Where the mallet strikes: the end to the left, the middle to the right."},
    {kMalletMaterial, L"Where the mallet strikes: the rim to the left, the waist to the right."},
    {L"More breath noise and a shorter ring.",
     L"Moves the breath to higher harmonics, like blowing harder."},
    {L"How fast the string loses its brightness.",
     L"Where the string is plucked: near its end to the left, the middle to the right."},
    {L"How much the highs swell in after the stick lands: a ride's ping to the left, a crash's "
     L"wash to the right.",
     L"Where the stick lands: the bell to the left, the edge to the right."},
};

// Indexed by c.row like the layer table, with the same need for an entry in each place. The Output
// entry is not read: getControlDescription picks that sentence by what the host offers.
constexpr const wchar_t* kPadDescriptions[PadRow::Count] = {
    L"The pad's volume.",
    L"Left or right.",
    L"Tunes the whole pad, in semitones.",
    L"Makes the whole pad shorter or longer.",
    L"The pad's filter: off, low pass, band pass or high pass.",
    L"Where the filter works.",
    L"Emphasis at the cutoff.",
    L"Drive warms, Crush lowers the bit depth and sample rate, Fold wraps the wave over itself.",
    L"How much grit.",
    L"Transient shaper: more or less of the hit's start.",
    L"Transient shaper: more or less of its tail.",
    L"Low shelf at 110 Hz.",
    L"The middle band, at the frequency of the next knob.",
    L"Centre of the middle band.",
    L"High shelf at 7 kHz.",
    L"Send to the reverb bus.",
    L"Send to the delay bus.",
    L"",   // Output depends on the host
    L"Pads in the same group cut each other, as a closed hat cuts the open one.",
    L"The note that plays this pad.",
    L"",
    L"",
    L"",
};

// Indexed by c.row, the same index getHoverText uses for masterParams, so both tables must keep
// one order or a caption would appear over another knob's description.
constexpr const wchar_t* kMasterDescriptions[MasterRow::Count] = {
    L"Volume of the main output.",
    L"The size of the room.",
    L"How long the reverb rings.",
    L"Darker or brighter reverb.",
    L"Level of the reverb bus.",
    L"Delay time, in step with the song's tempo.",
    L"How many repeats.",
    L"Darker or brighter repeats.",
    L"Level of the delay bus.",
    L"Repeats jump between left and right.",
    L"Compressor on the main output: tighter and denser.",
    L"Lets more of each hit's start through the compressor.",
    L"Tape saturation: rounds the peaks and thickens the lows.",
    L"Slow, gentle compression that holds the kit together.",
    L"Keeps the main output below full scale.",
    L"How much the playing strength matters, for the whole kit.",
};

// Texts for the controls that act on all layers at once, worded for the whole sound and not for
// one layer. A row not listed gets an empty string, so its hint shows just caption and value.
const wchar_t* quickLayerDescription(int row) {
    switch (row) {
    case LayerRow::Tone: return L"Darker and softer to the left, brighter and harder to the right.";
    case LayerRow::Snap: return L"The stick or beater: more click at the start of each hit.";
    case LayerRow::Body: return L"The drum's own tone: the boom of a kick, the ring of a tom.";
    case LayerRow::Noise: return L"The noise in it: snare wires, a cymbal's wash, a clap's air.";
    case LayerRow::Drive: return L"Drives the sound into saturation, from warm to broken.";
    case LayerRow::Attack: return L"A slower start: the hit fades in instead of striking.";
    case LayerRow::Vary: return L"Each hit a little different, as a player's are.";
    default: return L"";
    }
}

// Model rounded to the nearest integer and clamped to 0..10; a NaN counts as 0.
int modelIndex(float model) {
    // Written as a negated test so that NaN, which fails every comparison, lands here together
    // with the negative values. With "model < 0" a NaN would get through to the cast below, where
    // its conversion to int is undefined.
    if (!(model >= 0.0f)) return 0;
    // Caught before rounding, so infinity and huge values never reach the cast. Together the two
    // tests keep the result inside the 11 rows of kModelDescriptions.
    if (model > 10.0f) return 10;
    return static_cast<int>(roundHalfAway(model));
}

}  // namespace

// The index is not checked here; getHoverText calls this only after testing it against controls. A
// kind without a case gives an empty text.
std::wstring DrumPanelImpl::getControlDescription(int control) {
    const PanelControl& c = controls[control];
    switch (c.kind) {
    case ControlKind::Aggro: return L"The whole kit: 50 as made, down mellow, up driven and clipped.";
    case ControlKind::AllLayers: return quickLayerDescription(c.row);
    case ControlKind::Layer:
        // These two rows mean something different for each model, so their entries in
        // kLayerDescriptions are empty and the text comes from the table by model.
        if (c.row == LayerRow::Char || c.row == LayerRow::Spread) {
            // Read from the live kit at each call, so the hint follows a change of model. It is a
            // single load() without engine->lock.
            const float model = liveKit().layerValue(selectedPad, selectedLayer, LayerRow::Model).load();
            // Column 0 is Char and column 1 is Spread. With model 9.0, Spread gives the sentence
            // on where the string is plucked.
            return kModelDescriptions[modelIndex(model)][c.row == LayerRow::Spread ? 1 : 0];
        }
        return kLayerDescriptions[c.row];
    case ControlKind::Master: return kMasterDescriptions[c.row];
    case ControlKind::Pad:
        if (c.row != PadRow::Output) return kPadDescriptions[c.row];
        // Mixer tracks are asked about first, so a host that has them gets the track wording
        // whatever its output count. The last sentence is left for a single output.
        if (host->hasMixerTracks()) {
            return L"The mixer track this pad plays on, counted from the channel's own track.";
        }
        if (host->getOutputCount() > 1) return L"The output this pad plays on.";
        return L"The app has one output: pads play on Main.";
    }
    return {};
}

// Control indices, pad cells and buttons share one range of ids, so the order of the tests
// matters: an id below controls.size() is taken as a control before any ElementId is compared.
std::wstring DrumPanelImpl::getHoverText() {
    const int id = hoverId;
    if (id >= 0 && id < static_cast<int>(controls.size())) {
        const PanelControl& c = controls[id];
        std::wstring caption;
        if (c.kind == ControlKind::Aggro) {
            caption = L"Aggro";
        } else if (c.kind == ControlKind::Master) {
            caption = decodeUtf8(masterParams[c.row].name);
        } else if (c.kind == ControlKind::AllLayers || tab == Tab::Quick) {
            // On the Quick tab a control is captioned by its own label, even if it is a Layer
            // control, so this test must come before the velocity rows. A control without a label
            // gets an empty caption.
            caption = c.label.value_or(L"");
        } else if (c.kind == ControlKind::Layer &&
                   (c.row == LayerRow::VelLow || c.row == LayerRow::VelHigh)) {
            // The low and high boxes are two ends of one range and share a caption; their
            // descriptions tell them apart.
            caption = L"Vel range";
        } else {
            caption = getControlLabel(id);
        }
        // The first line reads "caption: value" and the description starts on the second.
        return caption + L": " + controlValueText(id) + L"\n" + getControlDescription(id);
    }
    // Takes all ids from the first pad cell up to the first button. Waveform and GrooveStrip are
    // tested afterwards, so their ids must lie outside this range or their hints would not show.
    if (id >= ElementId::FirstPadCell && id < ElementId::FirstButton) return kPadHint;
    if (id == ElementId::Waveform) return kWaveformHint;
    if (id == ElementId::GrooveStrip) return engine->groove.count > 0 ? kGrooveStripHint : kNoGrooveHint;
    // From here on ids are counted from the first button, to match the Button constants.
    const int button = id - ElementId::FirstButton;
    // Relies on the Flair cells sitting directly before FxDry in Button: a button inserted between
    // them would be given a cell's hint. Cell 6 gives 6 % 4 = 2, the text on where in the bar it
    // sits.
    if (button >= Button::FlairCell0 && button < Button::FxDry) {
        // The first text is made a std::wstring because two plain string pointers cannot be added.
        return std::wstring(kFlairColumnTexts[(button - Button::FlairCell0) % 4]) + kFlairCellEnd;
    }
    switch (button) {
    case Button::Play: return kPlayHint;
    case Button::PrevGroove:
    case Button::GrooveName:
    case Button::NextGroove: return kGrooveButtonsHint;
    case Button::WithSong: return kWithSongHint;
    case Button::ToPianoRoll: return kPianoRollHint;
    case Button::Routing: return host->hasMixerTracks() ? kTrackRoutingHint : kOutputRoutingHint;
    case Button::TabFlair: return kFlairTabHint;
    case Button::FlairOnOff: return kFlairOnOffHint;
    case Button::RollAgain: return kRollAgainHint;
    // The four FX states have consecutive numbers and share one hint. The layer and bank buttons
    // below are matched the same way, so each group must stay unbroken in Button.
    case Button::FxDry:
    case Button::FxDry + 1:
    case Button::FxDry + 2:
    case Button::FxDry + 3: return kFxStatesHint;
    case Button::Undo: return kUndoHint;
    case Button::Redo: return kRedoHint;
    case Button::KitName: return kKitHint;
    case Button::PadName: return kPadNameHint;
    case Button::Layer1:
    case Button::Layer1 + 1:
    case Button::Layer1 + 2:
    case Button::Layer1 + 3: return kLayersHint;
    case Button::BankA:
    case Button::BankA + 1:
    case Button::BankA + 2:
    case Button::BankA + 3:
        // The note names are asked for on each call instead of being written into the text. The
        // last pad of bank A is kCellsPerBank - 1 because pads count from 0.
        return L"Four banks of 16 pads. Bank A plays notes " + padNoteName(0) + L" to " +
               padNoteName(kCellsPerBank - 1) + L",\nB, C and D the next 16 notes each.";
    default:
        // Also reached when the pointer is over nothing with a hint of its own, so the box shows
        // general help and does not go blank.
        return L"Drag a knob up or down. Shift is finer, a double-click resets.\n"
               L"Ctrl+click types a value. Bank A plays the notes from " +
               padNoteName(0) + L" up.";
    }
}
