// App::run in this process: the settings it starts with, the frame window around the panel, the
// editor's resize request, and closing, which saves the state and stops everything.
#include "FakeAudio.h"

#include "app/App.h"
#include "app/SettingValues.h"
#include "app/SystemSeams.h"
#include "panel/UiScale.h"
#include "winpanel/Settings.h"
#include "winpanel/WinPanel.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <new>

namespace {

TEST(SettingValues, ClampAsTheProgramReadsThem) {
    const int tempos[][2] = {{0, 0}, {35, 0}, {39, 0}, {40, 40}, {90, 90}, {300, 300}, {400, 300}, {-5, 0}};
    for (const auto& t : tempos) EXPECT_EQ(clampTempoSetting(t[0]), t[1]) << t[0];
    EXPECT_EQ(clampBufferSetting(-1), 0);
    EXPECT_EQ(clampBufferSetting(7), 2);
    EXPECT_EQ(clampSkinSetting(2), 2);
    EXPECT_EQ(clampSkinSetting(9), 2);
}

// What the frame looked like while the loop ran, seen from a timer of the UI thread.
struct Seen {
    App* app = nullptr;
    bool sameWindow = false;
    bool hasPanel = false;
    RECT client = {}, resized = {}, frame = {}, resizedFrame = {}, work = {};
    std::wstring title;
};
Seen seen;

void CALLBACK inspectThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    App& app = *seen.app;
    HWND frame = FindWindowW(kFrameWindowClass, nullptr);
    seen.sameWindow = frame != nullptr && frame == app.frameWindow;
    seen.hasPanel = FindWindowExW(frame, nullptr, kPanelWindowClass, nullptr) != nullptr && app.panel != nullptr;
    GetClientRect(frame, &seen.client);
    GetWindowRect(frame, &seen.frame);
    // Grown from where it stands, the frame would reach past the screen's right and bottom edges.
    SetWindowPos(frame, nullptr, 600, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    app.resizeEditor(1200, 850);   // within the 1280 x 1024 screen, which bounds a top-level window
    GetClientRect(frame, &seen.resized);
    GetWindowRect(frame, &seen.resizedFrame);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
    seen.work = monitor.rcWork;
    app.updateTitle();
    wchar_t title[128] = {};
    GetWindowTextW(frame, title, 128);
    seen.title = title;
    PostMessageW(frame, WM_CLOSE, 0, 0);
}

TEST(FrameWindow, RunsWithItsSettingsAroundThePanelAndSavesOnClose) {
    OleInitialize(nullptr);
    registerPanelWindowClass(GetModuleHandleW(nullptr));
    FakeAudio audio;
    audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000));
    writeSetting("App x", 5000);   // on no monitor: the system places the window
    writeSetting("App y", 5000);
    // More than the 1280 x 1024 screen of the tests shows: the frame takes 100 %, the largest
    // size that fits, and the choice stays stored for a larger screen.
    setUiScalePercent(200);
    writeSetting("App tempo", 400);
    writeSetting("App buffer", 7);
    writeSetting("App keys", 0);
    const std::wstring statePath = getStateFilePath();
    DeleteFileW(statePath.c_str());

    auto app = std::make_unique<App>();
    seen = {};
    seen.app = app.get();
    // Long enough for the render thread to start; the timer fires inside the message loop.
    SetTimer(nullptr, 0, 500, inspectThenClose);
    EXPECT_EQ(app->run(GetModuleHandleW(nullptr), SW_SHOWNORMAL), 0);

    EXPECT_TRUE(seen.sameWindow);
    EXPECT_TRUE(seen.hasPanel);
    EXPECT_EQ(seen.client.right - seen.client.left, 1040);
    EXPECT_EQ(seen.client.bottom - seen.client.top, 708);
    EXPECT_EQ(readSetting("Scale", 0), 200);
    EXPECT_LT(seen.frame.left, 5000);
    EXPECT_EQ(seen.resized.right - seen.resized.left, 1200);
    EXPECT_EQ(seen.resized.bottom - seen.resized.top, 850);
    EXPECT_LE(seen.resizedFrame.right, seen.work.right) << "moved back within the screen";
    EXPECT_LE(seen.resizedFrame.bottom, seen.work.bottom);
    EXPECT_GE(seen.resizedFrame.left, seen.work.left);
    EXPECT_GE(seen.resizedFrame.top, seen.work.top);
    EXPECT_EQ(seen.title, L"Tumbrello");
    EXPECT_EQ(app->tempoOverride.load(), 300);
    EXPECT_EQ(app->bufferChoice, 2);
    EXPECT_FALSE(app->keyboardPads);
    EXPECT_FALSE(app->engine.followHost.load());
    EXPECT_STREQ(app->engine.kit.name, "House");

    // Closed: the panel is gone, the stream stopped, the state written.
    EXPECT_EQ(app->panel, nullptr);
    EXPECT_FALSE(app->runningFlag.load());
    EXPECT_FALSE(app->renderThread.joinable());
    std::ifstream in(statePath.c_str(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, app->engine.saveState());
    in.close();
    DeleteFileW(statePath.c_str());
    for (const wchar_t* name : {L"App x", L"App y", L"App tempo", L"App buffer", L"App keys", L"Scale"})
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Tumbrello", name);
    app.reset();
    OleUninitialize();
}

// A message whose handling throws inside the frame's window procedure is dropped there: the
// program runs on and closes as always.
struct Dropped {
    App* app = nullptr;
    bool returned = false;
    bool stillThere = false;
};
Dropped dropped;

UINT WINAPI failingMidiCount() { throw std::bad_alloc(); }

void CALLBACK throwThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND frame = dropped.app->frameWindow;
    midiSystemCalls().getNumDevs = failingMidiCount;   // the title timer polls the MIDI inputs
    SendMessageW(frame, WM_TIMER, kTitleTimer, 0);
    restoreMidiSystemCalls();
    dropped.returned = true;
    dropped.stillThere = IsWindow(frame) && dropped.app->panel != nullptr;
    PostMessageW(frame, WM_CLOSE, 0, 0);
}

TEST(FrameWindow, AMessageWhoseHandlingThrowsIsDroppedAndTheProgramRunsOn) {
    OleInitialize(nullptr);
    registerPanelWindowClass(GetModuleHandleW(nullptr));
    FakeAudio audio;
    audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000));
    const std::wstring statePath = getStateFilePath();
    auto app = std::make_unique<App>();
    dropped = {};
    dropped.app = app.get();
    SetTimer(nullptr, 0, 300, throwThenClose);
    EXPECT_EQ(app->run(GetModuleHandleW(nullptr), SW_SHOWNORMAL), 0);
    EXPECT_TRUE(dropped.returned);
    EXPECT_TRUE(dropped.stillThere);
    EXPECT_EQ(app->panel, nullptr) << "closed as always";
    DeleteFileW(statePath.c_str());
    app.reset();
    OleUninitialize();
}

}  // namespace
