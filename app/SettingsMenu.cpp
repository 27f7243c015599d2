// The program's own items at the top of the editor's settings menu: audio output and buffer,
// MIDI inputs, a fixed groove tempo and the computer-keyboard pads.
#include "app/App.h"
#include "winpanel/Settings.h"
#include "winpanel/TextConvert.h"

#include <string>

namespace {

// The id ranges must stay disjoint, because runMenuCommand tells the commands apart by range
// alone.
constexpr int kDefaultOutputId = 20000;
constexpr int kFirstOutputId = 20001;
// The output ids end below the buffer ids: never more devices than fit between them.
constexpr int kMaxListedOutputs = 90;
constexpr int kFirstBufferId = 20100;
constexpr int kFirstMidiId = 20200;
// Ids 20200 to 20299, which end just below kKeyboardPadsId.
constexpr int kMaxListedMidiInputs = 100;
constexpr int kKeyboardPadsId = 20300;
// A tempo's id is this base plus its bpm, so 125 bpm is 20525 and the base itself, 0 bpm, means
// each groove's own tempo.
constexpr int kOwnTempoId = 20400;
constexpr int kMinTempo = 60;
constexpr int kMaxTempo = 180;
constexpr int kTempoStep = 5;
constexpr int kSecondColumnTempo = 125;
// The highest bpm runMenuCommand accepts, the same limit as in clampTempoSetting; the menu itself
// lists tempos only up to kMaxTempo.
constexpr int kMaxTempoSetting = 300;

MenuItem item(int id, std::wstring text, bool checked = false) {
    MenuItem m;
    m.id = id;
    m.text = std::move(text);
    m.checked = checked;
    return m;
}

MenuItem separator() {
    MenuItem m;
    m.separator = true;
    return m;
}

MenuItem submenu(std::wstring text, std::vector<MenuItem> children) {
    MenuItem m;
    m.text = std::move(text);
    m.children = std::move(children);
    return m;
}

}  // namespace

// Stores the listed devices in outputDevices, since an output id is only an index into that list;
// runMenuCommand must see the same list to pick the device the user clicked.
void App::addMenuItems(std::vector<MenuItem>& items) {
    std::wstring defaultName;
    outputDevices = listOutputDevices(&defaultName);
    // With 90 devices the last id is 20090, still below the first buffer id.
    if (outputDevices.size() > kMaxListedOutputs) outputDevices.resize(kMaxListedOutputs);

    std::vector<MenuItem> audio;
    // A chosenOutput of 0 stands for the default device; any other value is the hash of a device
    // id.
    audio.push_back(item(kDefaultOutputId, defaultName.empty() ? L"Windows default" : L"Windows default: " + defaultName,
                         chosenOutput == 0));
    for (std::size_t i = 0; i < outputDevices.size(); ++i) {
        audio.push_back(item(kFirstOutputId + static_cast<int>(i), outputDevices[i].name,
                             chosenOutput == deviceIdHash(outputDevices[i].id)));
    }
    audio.push_back(separator());
    const wchar_t* const bufferNames[3] = {L"Short buffer: plays at once", L"Medium buffer",
                                           L"Long buffer: for a busy computer"};
    for (int b = 0; b < 3; ++b) audio.push_back(item(kFirstBufferId + b, bufferNames[b], bufferChoice == b));
    audio.push_back(separator());
    // Id 0 matches no range in runMenuCommand, so this line is information only.
    MenuItem status = item(0, copyStatusText());
    status.disabled = true;
    audio.push_back(status);

    std::vector<MenuItem> midi;
    const std::size_t midiCount = std::min<std::size_t>(midiNames.size(), kMaxListedMidiInputs);
    for (std::size_t i = 0; i < midiCount; ++i) {
        std::wstring name = utf8ToWide(midiNames[i]);
        // Enabled but not opened means that midi.open failed; refreshMidiInputs tries again on its
        // next call.
        if (midiEnabled[i] && !midiOpened[i]) name += L" (in use by another program)";
        midi.push_back(item(kFirstMidiId + static_cast<int>(i), name, midiEnabled[i]));
    }
    if (midi.empty()) {
        MenuItem none = item(0, L"No MIDI inputs found. Plug one in and it is used at once");
        none.disabled = true;
        midi.push_back(none);
    }

    std::vector<MenuItem> tempo;
    // Read once, so that all the check marks below agree on one value.
    const int override = tempoOverride.load();
    tempo.push_back(item(kOwnTempoId, L"Each groove's own tempo", override == 0));
    tempo.push_back(separator());
    for (int t = kMinTempo; t <= kMaxTempo; t += kTempoStep) {
        // A stored tempo off the 5 bpm grid or above 180 leaves every tempo item unchecked.
        MenuItem m = item(kOwnTempoId + t, std::to_wstring(t) + L" bpm", override == t);
        // The 13 tempos from 60 to 120 stay in the first column, the 12 from 125 to 180 go to the
        // second.
        m.columnBreak = t == kSecondColumnTempo;
        tempo.push_back(m);
    }

    items.push_back(submenu(L"Audio output", std::move(audio)));
    items.push_back(submenu(L"MIDI inputs", std::move(midi)));
    items.push_back(submenu(L"Groove tempo", std::move(tempo)));
    items.push_back(item(kKeyboardPadsId, L"Play pads from the computer keyboard", keyboardPads));
}

// Each setting is changed in memory and written to the settings at once. The output and buffer
// branches call startAudio last, after the new choice is in place. Ids outside the ranges are
// ignored.
void App::runMenuCommand(int id) {
    const int outputs = static_cast<int>(outputDevices.size());
    const int midiInputs = static_cast<int>(std::min<std::size_t>(midiNames.size(), kMaxListedMidiInputs));
    if (id == kDefaultOutputId) {
        chosenOutput = 0;
        writeSetting("App output", 0);
        startAudio();
    } else if (id >= kFirstOutputId && id < kFirstOutputId + outputs) {
        chosenOutput = deviceIdHash(outputDevices[id - kFirstOutputId].id);
        writeSetting("App output", static_cast<int>(chosenOutput));
        startAudio();
    } else if (id >= kFirstBufferId && id <= kFirstBufferId + 2) {
        bufferChoice = id - kFirstBufferId;
        writeSetting("App buffer", bufferChoice);
        startAudio();
    } else if (id >= kFirstMidiId && id < kFirstMidiId + midiInputs) {
        const std::size_t i = static_cast<std::size_t>(id - kFirstMidiId);
        // The stored switch means "off": an enabled input writes 1, and refreshMidiInputs takes 0,
        // also its default, as enabled.
        writeSetting(midiInputSwitchName(midiNames[i]).c_str(), midiEnabled[i] ? 1 : 0);
        // With a device present the sizes then differ, so the refresh closes all inputs, rereads
        // their switches and opens the enabled ones.
        midiNames.clear();   // the next refresh rebuilds the table
        refreshMidiInputs();
    } else if (id == kKeyboardPadsId) {
        keyboardPads = !keyboardPads;
        writeSetting("App keys", keyboardPads ? 1 : 0);
    } else if (id >= kOwnTempoId && id <= kOwnTempoId + kMaxTempoSetting) {
        // The offset from the base is the bpm itself, and 0 removes the fixed tempo.
        tempoOverride.store(id - kOwnTempoId);
        writeSetting("App tempo", id - kOwnTempoId);
    }
}
