// MIDI input: the callback's notes, releases and program changes, and the device table's polls.
#include "FakeMidi.h"

#include "app/App.h"
#include "engine/BuiltinKits.h"
#include "engine/PadEvent.h"
#include "winpanel/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// The words waiting in the engine's event queue, oldest first.
std::vector<uint32_t> queued(DrumEngine& engine) {
    // Leaves readIndex where it is, so a test must move it up after a check or the next comparison
    // sees the old words again.
    std::vector<uint32_t> words;
    const int written = engine.writeIndex.load();
    for (int i = engine.readIndex; i != written; ++i) words.push_back(engine.eventRing[i & (kEventRingSize - 1)].load());
    return words;
}

// Delivers a short message as the MIDI API does: on a thread of its own.
void deliver(App& app, uint32_t shortMessage, UINT message = 0x3C3) {
    // The join ends the callback before this returns. The queue can then be read without waiting,
    // and the references captured by the lambda stay valid for as long as the thread runs.
    std::thread([&] {
        midiInputCallback(nullptr, message, reinterpret_cast<DWORD_PTR>(&app.midiSink), shortMessage, 0);
    }).join();
}

// Status goes in the low byte, then note, then velocity: channel 9, note 36, velocity 127 gives
// 0x7F2499.
uint32_t noteOn(int channel, int note, int velocity) {
    return static_cast<uint32_t>(0x90 | channel) | (note << 8) | (velocity << 16);
}

TEST(MidiCallback, NotesPlayEveryPadOnTheirNoteAndReleaseOnce) {
    auto app = std::make_unique<App>();
    DrumEngine& e = app->engine;
    // Gives each pad a note of its own from 60 up, so that after the next two lines only pads 3
    // and 40 answer to note 36.
    for (int pad = 0; pad < kPadCount; ++pad) e.kit.pads[pad].values[PadRow::Note] = 60.0f + pad;
    e.kit.pads[3].values[PadRow::Note] = 36.0f;
    e.kit.pads[40].values[PadRow::Note] = 36.7f;   // Note values count truncated
    deliver(*app, noteOn(9, 36, 127));
    // One message queues a hit for each matching pad, in pad order. Velocity 127 becomes the full
    // level 65535, and the last argument is true here where the keyboard pads pass false.
    EXPECT_EQ(queued(e), (std::vector<uint32_t>{PadEvent::hit(3, 65535, true), PadEvent::hit(40, 65535, true)}));
    e.readIndex = e.writeIndex.load();

    deliver(*app, 0x80 | (36 << 8) | (64 << 16));
    deliver(*app, noteOn(0, 36, 0));   // velocity 0 is a note-off
    // A release names the note, not a pad, so each note-off queues one word although two pads
    // share note 36.
    EXPECT_EQ(queued(e), (std::vector<uint32_t>{PadEvent::release(36), PadEvent::release(36)}));
    e.readIndex = e.writeIndex.load();

    // No pad on note 20: nothing on note-on, still a release on note-off.
    deliver(*app, noteOn(2, 20, 100));
    EXPECT_TRUE(queued(e).empty());
    deliver(*app, 0x82 | (20 << 8));
    EXPECT_EQ(queued(e), (std::vector<uint32_t>{PadEvent::release(20)}));
    e.readIndex = e.writeIndex.load();

    // Control changes, pitch bend, system messages and other callback messages are ignored.
    deliver(*app, 0xB0 | (7 << 8) | (100 << 16));
    deliver(*app, 0xE0 | (0 << 8) | (64 << 16));
    deliver(*app, 0xF8);
    // Pad 1 sits on note 61, so this would queue a hit if the callback did not check the message
    // type first.
    deliver(*app, noteOn(0, 61, 100), 0x3C1);   // MIM_OPEN
    EXPECT_TRUE(queued(e).empty());
}

TEST(MidiCallback, ProgramChangeLoadsTheFlatKitNumberOnTheUiThread) {
    auto app = std::make_unique<App>();
    // A message-only window is never shown but still has a queue for posted messages, which is all
    // the request needs.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    app->frameWindow = window;
    app->midiSink.window.store(window);
    const std::string before = app->engine.kit.name;

    deliver(*app, 0xC5 | (25 << 8));   // program 25 on channel 6: kit number 25 mod 23 = 2
    // The callback thread only asked: the kit is untouched until the UI thread takes the request.
    EXPECT_EQ(std::string(app->engine.kit.name), before);
    // The request is handed to windowProc directly, because this window has the STATIC class and
    // dispatching the message would not reach the app.
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, window, WM_KIT_REQUESTED, WM_KIT_REQUESTED, PM_REMOVE));
    app->windowProc(window, m.message, m.wParam, m.lParam);
    const DrumKit expected = buildBuiltinKit(builtinKitByNumber(2));
    EXPECT_STREQ(app->engine.kit.name, expected.name);
    EXPECT_EQ(app->engine.kit.builtinIndex(), builtinKitByNumber(2));
    DestroyWindow(window);
}

class MidiTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The second name holds a non-ASCII letter, so the tests also cover the conversion to
        // UTF-8, where U+00C4 becomes the bytes C3 84.
        midi.devices = {{L"Keys", false, false}, {L"Pads \x00C4", false, false}};
        // The off switches live in the registry and outlast the process. One left by an earlier
        // run would keep an input closed, so they are removed both before and after each test.
        for (const wchar_t* name : {L"Keys", L"Pads \x00C4", L"Beats"}) RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Tumbrello", switchName(name).c_str());
        app = std::make_unique<App>();
    }
    void TearDown() override {
        // The inputs are closed while the fake is still installed, so the check below proves that
        // the app gave every handle back.
        app->closeMidiInputs();
        EXPECT_TRUE(midi.open.empty());
        for (const wchar_t* name : {L"Keys", L"Pads \x00C4", L"Beats"}) RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Tumbrello", switchName(name).c_str());
    }
    static std::wstring switchName(const wchar_t* device) {
        return L"App MIDI off " + std::to_wstring(deviceIdHash(std::wstring(device)));
    }
    // Declared before the app so that it is destroyed after it, and the app never outlives the
    // fake calls.
    FakeMidi midi;
    std::unique_ptr<App> app;
};

TEST_F(MidiTable, OpensEveryInputWithTheEngineSinkAndKeepsSwitchedOffOnesClosed) {
    writeSetting(("App MIDI off " + std::to_string(deviceIdHash(std::wstring(L"Pads \x00C4")))).c_str(), 1);
    app->refreshMidiInputs();
    EXPECT_EQ(app->midiNames, (std::vector<std::string>{"Keys", "Pads \xC3\x84"}));
    EXPECT_EQ(app->midiEnabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(app->midiOpened, (std::vector<bool>{true, false}));
    EXPECT_EQ(midi.open, (std::set<UINT>{0}));
    EXPECT_EQ(midi.instance, reinterpret_cast<DWORD_PTR>(&app->midiSink));
    EXPECT_EQ(midi.callback, reinterpret_cast<DWORD_PTR>(&midiInputCallback));
    // An unchanged poll opens nothing again.
    app->refreshMidiInputs();
    // One open in total: device 0 on the first poll, while device 1 is switched off.
    EXPECT_EQ(midi.opens, 1);
}

TEST_F(MidiTable, ABusyInputIsRetriedAtEveryPollUntilItIsFree) {
    midi.devices[1].busy = true;
    app->refreshMidiInputs();
    EXPECT_EQ(app->midiOpened, (std::vector<bool>{true, false}));
    // A device that could not be opened keeps its place with a null handle, so the names, flags
    // and handles still share one index.
    EXPECT_EQ(app->midiHandles[1], nullptr);
    midi.devices[1].busy = false;
    app->refreshMidiInputs();
    EXPECT_EQ(app->midiOpened, (std::vector<bool>{true, true}));
    EXPECT_EQ(midi.open, (std::set<UINT>{0, 1}));
}

TEST_F(MidiTable, AChangedListClosesEverythingAndReopensWhatRemains) {
    app->refreshMidiInputs();
    EXPECT_EQ(midi.open.size(), 2u);
    midi.devices.erase(midi.devices.begin());   // "Keys" unplugged: "Pads" moves to id 0
    app->refreshMidiInputs();
    EXPECT_EQ(app->midiNames, (std::vector<std::string>{"Pads \xC3\x84"}));
    EXPECT_EQ(midi.open, (std::set<UINT>{0}));
    // Two opens at first and one after the change. "Pads" was open as id 1 and is now id 0, so its
    // old handle no longer fits and it has to be opened again.
    EXPECT_EQ(midi.opens, 3);

    midi.devices.clear();
    app->refreshMidiInputs();
    EXPECT_TRUE(midi.open.empty());
    EXPECT_TRUE(app->midiNames.empty());
    EXPECT_EQ(app->midiHandles.size(), 1u);   // built, with no input
    midi.devices = {{L"Beats", false, false}};
    app->refreshMidiInputs();
    EXPECT_EQ(midi.open, (std::set<UINT>{0}));
}

// The unreadable device gets no name in the table, so "Keys" is entry 0 there but must still be
// opened by its system id 1. Using the table index as the id would open the wrong device.
TEST_F(MidiTable, AnUnreadableDeviceDoesNotShiftTheOthersIds) {
    midi.devices = {{L"Broken", true, false}, {L"Keys", false, false}};
    app->refreshMidiInputs();
    EXPECT_EQ(app->midiNames, (std::vector<std::string>{"Keys"}));
    EXPECT_EQ(midi.open, (std::set<UINT>{1}));
}

}  // namespace
