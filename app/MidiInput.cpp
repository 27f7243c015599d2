// MIDI inputs: the table of devices polled every 2 s, opening and closing them, and the input
// callback that turns notes into pad hits and releases and program changes into kit requests.
#include "app/App.h"
#include "app/SystemSeams.h"
#include "engine/BuiltinKits.h"
#include "winpanel/Settings.h"
#include "winpanel/TextConvert.h"

#include <string>

namespace {

constexpr UINT kMidiData = 0x3C3;   // MIM_DATA

void takeShortMessage(MidiSink& sink, uint32_t word) {
    DrumEngine& engine = *sink.engine;
    const uint32_t status = word & 0xFF;
    const int first = static_cast<int>((word >> 8) & 0x7F);
    const int second = static_cast<int>((word >> 16) & 0x7F);
    switch (status & 0xF0) {
        case 0x90: playNoteOn(engine, first, static_cast<float>(second) / 127.0f); return;
        case 0x80: playNoteOff(engine, first); return;
        case 0xC0: {
            engine.requestBuiltinKit(builtinKitByNumber(first % kBuiltinKitCount));
            const HWND window = sink.window.load();
            if (window != nullptr) PostMessageW(window, WM_KIT_REQUESTED, 0, 0);
            return;
        }
        default: return;
    }
}

}  // namespace

std::vector<MidiInputName> listMidiInputNames() {
    std::vector<MidiInputName> names;
    const MidiSystemCalls& midi = midiSystemCalls();
    const UINT count = midi.getNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIDIINCAPSW caps = {};
        if (midi.getDevCaps(id, &caps, sizeof(caps)) != MMSYSERR_NOERROR) continue;
        caps.szPname[MAXPNAMELEN - 1] = L'\0';
        names.push_back({wideToUtf8(caps.szPname), id});
    }
    return names;
}

// MIDI API thread. Touches only the engine's lock-free paths; a program change is handed to the
// UI thread, which may hold the engine lock for as long as a kit load takes.
void CALLBACK midiInputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message != kMidiData || instance == 0) return;
    runCatching([&] { takeShortMessage(*reinterpret_cast<MidiSink*>(instance), static_cast<uint32_t>(param1)); });
}

void App::openMidiInput(int index) {
    HMIDIIN handle = nullptr;
    const MidiSystemCalls& midi = midiSystemCalls();
    if (midi.open(&handle, midiDeviceIds[index], reinterpret_cast<DWORD_PTR>(&midiInputCallback),
                  reinterpret_cast<DWORD_PTR>(&midiSink), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        midiHandles[index] = nullptr;
        return;
    }
    midiHandles[index] = handle;
    midi.start(handle);
    midiOpened[index] = true;
}

void App::closeMidiInputs() {
    const MidiSystemCalls& midi = midiSystemCalls();
    for (HMIDIIN handle : midiHandles) {
        if (handle == nullptr) continue;
        midi.stop(handle);
        midi.reset(handle);
        midi.close(handle);
    }
    midiHandles.clear();
}

void App::refreshMidiInputs() {
    const std::vector<MidiInputName> found = listMidiInputNames();
    bool same = !midiHandles.empty() && found.size() == midiNames.size();
    for (std::size_t i = 0; same && i < found.size(); ++i) {
        same = found[i].name == midiNames[i] && found[i].deviceId == midiDeviceIds[i];
    }
    if (same) {
        for (std::size_t i = 0; i < midiNames.size(); ++i) {
            if (midiEnabled[i] && !midiOpened[i]) openMidiInput(static_cast<int>(i));
        }
        return;
    }
    closeMidiInputs();
    const std::size_t count = found.size();
    midiNames.clear();
    midiDeviceIds.clear();
    for (const MidiInputName& input : found) {
        midiNames.push_back(input.name);
        midiDeviceIds.push_back(input.deviceId);
    }
    midiEnabled.assign(count, true);
    midiOpened.assign(count, false);
    midiHandles.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        midiEnabled[i] = readSetting(midiInputSwitchName(midiNames[i]).c_str(), 0) == 0;
        if (midiEnabled[i]) openMidiInput(static_cast<int>(i));
    }
    // Marks the table as built when there is no input, so the next empty poll changes nothing.
    if (count == 0) midiHandles.push_back(nullptr);
}

std::string midiInputSwitchName(const std::string& deviceName) {
    return "App MIDI off " + std::to_string(deviceIdHash(utf8ToWide(deviceName)));
}
