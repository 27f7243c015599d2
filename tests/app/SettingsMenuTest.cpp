// The program's settings items: their tree, checks and texts, and what each command stores and
// restarts.
#include "FakeAudio.h"
#include "FakeMidi.h"

#include "app/App.h"
#include "winpanel/Settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests delete values under this key directly, so a reading of -1 later proves that a command
// stored nothing.
const wchar_t* const kKey = L"Software\\Tumbrello";

// Runs the app's menu against two fake outputs and a fake MIDI system that starts with no devices.
// The tests build the tree, run a command by its id, then look at the stored setting, the app's
// fields and the fakes' records.
class SettingsMenu : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (const wchar_t* name : {L"App output", L"App buffer", L"App tempo", L"App keys"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name);
        audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000));
        audio.add(L"{usb}", L"USB Headset", floatFormat(2, 48000));
        app = std::make_unique<App>();
    }
    void TearDown() override {
        // The app goes before COM is closed, so whatever it still holds is let go while the
        // apartment exists.
        app.reset();
        CoUninitialize();
    }
    // Builds a fresh tree on each call; checks set by a command show only in a tree built after
    // it.
    std::vector<MenuItem> build() {
        std::vector<MenuItem> items;
        app->addMenuItems(items);
        return items;
    }
    // Separators become "-", so one comparison covers both the order of the items and where the
    // dividers stand.
    static std::vector<std::wstring> texts(const std::vector<MenuItem>& items) {
        std::vector<std::wstring> out;
        for (const MenuItem& m : items) out.push_back(m.separator ? L"-" : m.text);
        return out;
    }
    int activations() {
        // The render thread adds to this list while the test runs, so it is read under the fake's
        // lock.
        std::lock_guard<std::mutex> hold(audio.mutex);
        return static_cast<int>(audio.activations.size());
    }
    bool waitActivations(int n) {
        // Waits up to 600 times 5 ms, about three seconds, for the render thread. The count is
        // read once more afterwards, so an activation during the last sleep still counts.
        for (int i = 0; i < 600 && activations() < n; ++i) Sleep(5);
        return activations() >= n;
    }

    FakeAudio audio;
    FakeMidi midi;
    std::unique_ptr<App> app;
};

TEST_F(SettingsMenu, ListsOutputsBuffersMidiTempoAndKeys) {
    app->bufferChoice = 2;
    const std::vector<MenuItem> items = build();
    EXPECT_EQ(texts(items), (std::vector<std::wstring>{L"Audio output", L"MIDI inputs", L"Groove tempo",
                                                       L"Play pads from the computer keyboard"}));
    EXPECT_EQ(items[3].id, 20300);
    EXPECT_TRUE(items[3].checked);

    const std::vector<MenuItem>& audioItems = items[0].children;
    EXPECT_EQ(texts(audioItems),
              (std::vector<std::wstring>{L"Windows default: Speakers", L"Speakers", L"USB Headset", L"-",
                                         L"Short buffer: plays at once", L"Medium buffer",
                                         L"Long buffer: for a busy computer", L"-", L""}));
    // Output ids are 20000 for the Windows default and 20000 plus the device's position from 1, so
    // the second device is 20002. Buffer ids are 20100 plus the choice, so choice 2 is 20102.
    EXPECT_EQ(audioItems[0].id, 20000);
    EXPECT_TRUE(audioItems[0].checked);
    EXPECT_EQ(audioItems[2].id, 20002);
    EXPECT_FALSE(audioItems[2].checked);
    EXPECT_EQ(audioItems[6].id, 20102);
    EXPECT_TRUE(audioItems[6].checked);
    EXPECT_FALSE(audioItems[5].checked);
    EXPECT_TRUE(audioItems[8].disabled);
    EXPECT_EQ(audioItems[8].id, 0);

    ASSERT_EQ(items[1].children.size(), 1u);
    EXPECT_EQ(items[1].children[0].text, L"No MIDI inputs found. Plug one in and it is used at once");
    EXPECT_TRUE(items[1].children[0].disabled);

    const std::vector<MenuItem>& tempo = items[2].children;
    // One item for the groove's own tempo, a separator and 25 tempos from 60 to 180 in steps of 5.
    // Item i stands for 60 + 5 * (i - 2) bpm, so item 15 is 125, where the second column begins.
    // The id is 20400 plus the tempo.
    ASSERT_EQ(tempo.size(), 27u);
    EXPECT_EQ(tempo[0].text, L"Each groove's own tempo");
    EXPECT_TRUE(tempo[0].checked);
    EXPECT_TRUE(tempo[1].separator);
    EXPECT_EQ(tempo[2].text, L"60 bpm");
    EXPECT_EQ(tempo[2].id, 20460);
    EXPECT_EQ(tempo[15].text, L"125 bpm");
    for (std::size_t i = 2; i < tempo.size(); ++i) EXPECT_EQ(tempo[i].columnBreak, i == 15);
    EXPECT_EQ(tempo[26].text, L"180 bpm");
}

TEST_F(SettingsMenu, WithoutADefaultOutputTheFirstItemIsPlain) {
    audio.defaultIndex = -1;
    EXPECT_EQ(build()[0].children[0].text, L"Windows default");
}

// The fixture's two outputs and these 98 make 100. Unlimited, the hundredth would get id 20100,
// which is the short buffer. With 90 listed, item 0 is the default, items 1 to 90 are devices, 91
// is the separator and 92 the first buffer.
TEST_F(SettingsMenu, ListsAtMostNinetyOutputsSoTheirIdsStayBelowTheBufferIds) {
    for (int i = 0; i < 98; ++i) audio.add(L"{d" + std::to_wstring(i) + L"}", L"Out " + std::to_wstring(i), floatFormat(2, 48000));
    const std::vector<MenuItem> audioItems = build()[0].children;
    EXPECT_EQ(audioItems[90].id, 20090);
    EXPECT_TRUE(audioItems[91].separator);
    EXPECT_EQ(audioItems[92].id, 20100);
    // An id past the listed devices names nothing.
    app->runMenuCommand(20091);
    EXPECT_EQ(readSetting("App output", -1), -1);
}

TEST_F(SettingsMenu, TempoAndKeyboardCommandsStoreTheirValues) {
    build();
    app->runMenuCommand(20490);
    EXPECT_EQ(app->tempoOverride.load(), 90);
    EXPECT_EQ(readSetting("App tempo", -1), 90);
    const std::vector<MenuItem> tempo = build()[2].children;
    // Item 8 is 60 + 5 * 6 = 90.
    EXPECT_TRUE(tempo[8].checked);   // 90 bpm
    EXPECT_FALSE(tempo[0].checked);
    app->runMenuCommand(20400);
    EXPECT_EQ(app->tempoOverride.load(), 0);
    EXPECT_EQ(readSetting("App tempo", -1), 0);

    app->runMenuCommand(20300);
    EXPECT_FALSE(app->keyboardPads);
    EXPECT_EQ(readSetting("App keys", -1), 0);
    EXPECT_FALSE(build()[3].checked);
    app->runMenuCommand(20300);
    EXPECT_EQ(readSetting("App keys", -1), 1);

    // The gaps do nothing.
    for (int id : {20103, 20150, 20199, 20250, 20301, 20701, 29999}) app->runMenuCommand(id);
    EXPECT_EQ(readSetting("App buffer", -1), -1);
    EXPECT_EQ(readSetting("App output", -1), -1);
    EXPECT_EQ(app->tempoOverride.load(), 0);
    EXPECT_TRUE(app->keyboardPads);
}

// A restart shows only as one more activation, so each command is followed by a wait for a higher
// count, even where the chosen value stays the same.
TEST_F(SettingsMenu, OutputAndBufferCommandsStoreAndRestartEvenWhenUnchanged) {
    build();
    app->runMenuCommand(20002);
    EXPECT_EQ(app->chosenOutput, deviceIdHash(std::wstring(L"{usb}")));
    // The hash is an unsigned 32-bit value kept in a signed setting, so it can read back negative
    // and is cast before the comparison.
    EXPECT_EQ(static_cast<uint32_t>(readSetting("App output", 0)), app->chosenOutput);
    ASSERT_TRUE(waitActivations(1));
    {
        // The block releases the lock before the next wait, which takes the same mutex and would
        // otherwise never get it.
        std::lock_guard<std::mutex> hold(audio.mutex);
        EXPECT_EQ(audio.activations.back(), L"{usb}");
    }
    EXPECT_TRUE(build()[0].children[2].checked);

    app->runMenuCommand(20101);   // the buffer already in use
    EXPECT_EQ(readSetting("App buffer", -1), 1);
    EXPECT_TRUE(waitActivations(2));

    app->runMenuCommand(20000);
    // 0 stands for "follow the Windows default", which in the fake is the first endpoint, the
    // speakers.
    EXPECT_EQ(app->chosenOutput, 0u);
    EXPECT_EQ(readSetting("App output", -1), 0);
    EXPECT_TRUE(waitActivations(3));
    {
        std::lock_guard<std::mutex> hold(audio.mutex);
        EXPECT_EQ(audio.activations.back(), L"{speakers}");
    }
}

TEST_F(SettingsMenu, MidiCommandSwitchesAnInputOffAndOnAtOnce) {
    // "Drums" is held by another program, so it stays listed with a note in its text instead of
    // disappearing.
    midi.devices = {{L"Keys", false, false}, {L"Drums", false, true}};
    const std::string keysSwitch = "App MIDI off " + std::to_string(deviceIdHash(std::wstring(L"Keys")));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, (L"App MIDI off " + std::to_wstring(deviceIdHash(std::wstring(L"Keys")))).c_str());
    app->refreshMidiInputs();
    const std::vector<MenuItem> midiItems = build()[1].children;
    EXPECT_EQ(texts(midiItems), (std::vector<std::wstring>{L"Keys", L"Drums (in use by another program)"}));
    EXPECT_EQ(midiItems[0].id, 20200);
    EXPECT_TRUE(midiItems[0].checked);

    app->runMenuCommand(20200);
    EXPECT_EQ(readSetting(keysSwitch.c_str(), -1), 1);
    // No poll runs between the command and this check, so the command itself must have closed the
    // input. The stored value is an off switch: 1 keeps the input closed and 0 lets it open again.
    EXPECT_TRUE(midi.open.empty());
    EXPECT_FALSE(build()[1].children[0].checked);
    app->runMenuCommand(20200);
    EXPECT_EQ(readSetting(keysSwitch.c_str(), -1), 0);
    EXPECT_EQ(midi.open, (std::set<UINT>{0}));
    app->closeMidiInputs();
}

}  // namespace
