// App::run: settings, start state, the frame window and its procedure, the message loop with the
// computer-keyboard pads and the Space key, and the window title with the caption colours.
#include "app/App.h"
#include "app/SettingValues.h"
#include "app/TestReport.h"
#include "panel/UiScale.h"
#include "winpanel/Settings.h"

#include <dwmapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Without a sizing border or a maximize box the user cannot resize the frame; its size comes from
// the panel, in run and resizeEditor.
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kTitleTimerMs = 2000;
// Counted in title-timer ticks: 5 ticks of 2000 ms save the state about every ten seconds.
constexpr uint32_t kSaveEveryTicks = 5;
constexpr UINT kReturnToChosenMs = 300;

// Not in every SDK's dwmapi.h.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmCaptionColor = 35;
constexpr DWORD kDwmTextColor = 36;

struct CaptionColours {
    COLORREF caption;
    COLORREF text;
};
// Indexed by the clamped "Skin" setting in updateTitle, so the rows must keep the order of its
// values. A COLORREF is 0x00BBGGRR: 0x376800 is red 0, green 0x68, blue 0x37.
constexpr CaptionColours kCaptionColours[3] = {
    {0x376800, 0xFFFFFF},   // Classic
    {0xEEF4F0, 0x223C0A},   // Light
    {0x191B18, 0xECF0EC},   // Dark
};

// No exception may unwind into the system's message loop: a message whose handling throws is
// dropped (and a window that cannot make its panel is not created).
LRESULT CALLBACK frameClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The App pointer passed to CreateWindowExW arrives here and is kept with the window. Messages
    // that come earlier find no pointer and get the default handling. WM_NCCREATE itself still
    // goes on to windowProc, whose default case lets creation continue.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<App*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (app == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Returning -1 from WM_CREATE makes CreateWindowExW destroy the window and return null, which
    // ends run with 1.
    const LRESULT failed = message == WM_CREATE ? -1 : 0;
    return callCatching(failed, [&] { return app->windowProc(window, message, wParam, lParam); });
}

bool registerFrameClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = frameClassProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kFrameWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The point just inside the caption of a window at (x, y); a stored position may hold anything, so
// it is formed without overflowing.
HMONITOR monitorUnder(int x, int y) {
    // A stored x of 2147483647 gives 2147483687 here, which is above INT32_MAX, so the position
    // counts as being on no monitor. Adding positive offsets cannot pass the lower limit, so only
    // the upper one is checked.
    const int64_t px = int64_t{x} + 40;
    const int64_t py = int64_t{y} + 20;
    if (px > INT32_MAX || py > INT32_MAX) return nullptr;
    return MonitorFromPoint({static_cast<LONG>(px), static_cast<LONG>(py)}, MONITOR_DEFAULTTONULL);
}

bool workAreaOf(HMONITOR monitor, WorkArea& work) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return false;
    const RECT& r = info.rcWork;
    work = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    return true;
}

// The frame window around a client of width x height.
SIZE frameSizeAround(int width, int height, DWORD style) {
    // AdjustWindowRect moves the left and top edges below zero, so the size is the difference of
    // the edges, not right and bottom alone.
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

// The largest scale up to percent whose frame fits the monitor's work area; percent when the
// monitor is not known.
int fittingScaleOn(HMONITOR monitor, int percent, DWORD style) {
    WorkArea work;
    if (!workAreaOf(monitor, work)) return percent;
    // An empty client leaves just the borders and the caption, the part of the frame that does not
    // grow with the scale.
    const SIZE frame = frameSizeAround(0, 0, style);
    return largestFittingScalePercent(percent, work, frame.cx, frame.cy);
}

}  // namespace

int App::run(HINSTANCE instance, int showCommand) {
    tempoOverride.store(clampTempoSetting(readSetting("App tempo", 0)));
    keyboardPads = readSetting("App keys", 1) != 0;
    bufferChoice = clampBufferSetting(readSetting("App buffer", 1));

    stateFilePath = getStateFilePath();
    const bool restored = loadStateFile();
    if (!restored) startWithFirstKit(engine);
    // Set after both ways of starting, so the flag ends up false whether the state was restored or
    // the first kit was loaded.
    engine.followHost.store(false);
    testReport().startState(*this, restored);

    if (!registerFrameClass(instance)) return 1;
    int x = readSetting("App x", static_cast<int>(CW_USEDEFAULT));
    int y = readSetting("App y", static_cast<int>(CW_USEDEFAULT));
    HMONITOR monitor = x == static_cast<int>(CW_USEDEFAULT) ? nullptr : monitorUnder(x, y);
    // Covers a missing setting as well as a position on a monitor that is gone. Both coordinates
    // are replaced together, so a half-valid pair is never used.
    if (monitor == nullptr) {
        x = CW_USEDEFAULT;
        y = CW_USEDEFAULT;
    }
    // The stored "Scale" may be more than this monitor shows (a DPI default, a larger monitor
    // before): the panel starts at the largest that fits, and "Scale" stays as chosen.
    const int chosen = static_cast<int>(std::lround(getUiScale() * 100.0f));
    const HMONITOR target = monitor != nullptr ? monitor : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // The scale has to be set before the panel's width and height are read for the frame size
    // below.
    useUiScalePercent(fittingScaleOn(target, chosen, kFrameStyle));
    const SIZE frame = frameSizeAround(getPanelWidth(), getPanelHeight(), kFrameStyle);
    WorkArea work;
    if (monitor != nullptr && workAreaOf(monitor, work)) keepWithin(work, frame.cx, frame.cy, x, y);
    // WM_CREATE runs inside this call, so frameWindow and panel are set when it returns, and the
    // engine must already hold its starting state.
    HWND window = CreateWindowExW(0, kFrameWindowClass, L"Tumbrello", kFrameStyle, x, y, frame.cx, frame.cy,
                                  nullptr, nullptr, instance, this);
    if (window == nullptr) return 1;

    // Registered after the window exists, because the callbacks post to frameWindow. If this fails
    // the program still runs, just without endpoint notifications.
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   deviceEnumerator.putVoid())) &&
        deviceEnumerator) {
        deviceEnumerator->RegisterEndpointNotificationCallback(this);
    }

    chosenOutput = static_cast<uint32_t>(readSetting("App output", 0));
    startAudio();
    refreshMidiInputs();
    // Called before the window is shown, so it first appears with its caption colours and status.
    updateTitle();
    ShowWindow(window, showCommand);
    SetTimer(window, kTitleTimer, kTitleTimerMs, nullptr);
    testReport().window(window);

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Pad keys are taken before translation, so they produce no character message and do not
        // reach the focused window.
        if (handlePadKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // AddRef and Release do not count, so a registration does not keep this object alive: it has
    // to be withdrawn before the App goes.
    if (deviceEnumerator) {
        deviceEnumerator->UnregisterEndpointNotificationCallback(this);
        deviceEnumerator.reset();
    }
    return 0;
}

void App::resizeEditor(int width, int height) {
    if (frameWindow == nullptr) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(frameWindow, GWL_STYLE));
    const SIZE frame = frameSizeAround(width, height, style);
    RECT placed;
    WorkArea work;
    // The position is ignored unless the corner has to move; SWP_NOMOVE is then cleared below.
    // Until that happens x and y are mere placeholders.
    UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE;
    int x = 0, y = 0;
    // Grown from its top-left corner, the frame could reach past the screen's edge, and the
    // settings button with it: it moves back within the work area.
    if (GetWindowRect(frameWindow, &placed) &&
        workAreaOf(MonitorFromWindow(frameWindow, MONITOR_DEFAULTTONEAREST), work)) {
        x = placed.left;
        y = placed.top;
        keepWithin(work, frame.cx, frame.cy, x, y);
        if (x != placed.left || y != placed.top) flags &= ~static_cast<UINT>(SWP_NOMOVE);
    }
    SetWindowPos(frameWindow, nullptr, x, y, frame.cx, frame.cy, flags);
}

int App::largestEditorScale(int percent) {
    if (frameWindow == nullptr) return percent;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(frameWindow, GWL_STYLE));
    return fittingScaleOn(MonitorFromWindow(frameWindow, MONITOR_DEFAULTTONEAREST), percent, style);
}

void App::closeWindowParts() {
    // The state is saved first, while engine and panel still stand. Audio and MIDI stop before the
    // panel closes, and clearing the pointer keeps later focus messages and a second call away
    // from it.
    saveStateFile();
    stopAudio();
    closeMidiInputs();
    testReport().close(*this);
    if (panel != nullptr) panel->close();
    panel = nullptr;
}

LRESULT App::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // The window is stored before the panel is built, so that a host call made during its
            // creation, such as resizeEditor, finds the frame.
            frameWindow = window;
            midiSink.window.store(window);
            panel = createDrumPanel(window, this);
            return panel != nullptr ? 0 : -1;
        case WM_DESTROY:
            // The MIDI callback reads this from another thread; clearing it leaves no destroyed
            // window to post to.
            midiSink.window.store(nullptr);
            PostQuitMessage(0);
            return 0;
        case WM_SETFOCUS:
            if (panel != nullptr) SetFocus(static_cast<HWND>(panel->getNativeHandle()));
            return 0;
        case WM_CLOSE:
            closeWindowParts();
            DestroyWindow(window);
            return 0;
        case WM_ENDSESSION:
            // A false wParam means that the session goes on after all. When it is true the process
            // may be ended once this returns, so the closing work cannot wait for WM_CLOSE.
            if (wParam != FALSE) closeWindowParts();
            return 0;
        case WM_TIMER:
            if (wParam == kTitleTimer) {
                engine.applyRequestedKit();   // a program change whose message was lost
                refreshMidiInputs();
                updateTitle();
                if (chosenOutputReturned()) SetTimer(window, kRestartTimer, kReturnToChosenMs, nullptr);
                if (++timerTicks % kSaveEveryTicks == 0) saveStateFile();
            } else if (wParam == kRestartTimer) {
                // Window timers repeat, so this one is killed to restart the audio just once.
                KillTimer(window, kRestartTimer);
                startAudio();
            }
            return 0;
        case WM_KIT_REQUESTED:
            engine.applyRequestedKit();
            return 0;
        case WM_EXITSIZEMOVE: {
            RECT r;
            // A minimized window reports a position far off the screen, which must not be stored
            // as the place to open at.
            if (!IsIconic(window) && GetWindowRect(window, &r)) {
                writeSetting("App x", r.left);
                writeSetting("App y", r.top);
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_AUDIO_LOST:
        case WM_DEVICES_CHANGED:
        case WM_DEFAULT_DEVICE_CHANGED: {
            const int delay = restartDelayFor(message);
            // Setting a timer that is already pending replaces it, so a burst of device messages
            // ends in one restart, timed from the last of them.
            if (delay >= 0) SetTimer(window, kRestartTimer, static_cast<UINT>(delay), nullptr);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void App::updateTitle() {
    std::wstring title = L"Tumbrello";
    // While a stream runs its status stays out of the title; otherwise the text tells why there is
    // no sound.
    if (!runningFlag.load()) {
        const std::wstring status = copyStatusText();
        if (!status.empty()) title += L"  -  " + status;
    }
    if (title != lastTitle) {
        lastTitle = title;
        if (frameWindow != nullptr) SetWindowTextW(frameWindow, title.c_str());
    }
    const int skin = clampSkinSetting(readSetting("Skin", 0));
    // appliedSkin starts at -1, so the first call with a window applies the colours; later timer
    // calls stop here until the setting changes.
    if (skin == appliedSkin || frameWindow == nullptr) return;
    appliedSkin = skin;
    const BOOL dark = skin != 1;
    DwmSetWindowAttribute(frameWindow, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
    DwmSetWindowAttribute(frameWindow, kDwmCaptionColor, &kCaptionColours[skin].caption, sizeof(COLORREF));
    DwmSetWindowAttribute(frameWindow, kDwmTextColor, &kCaptionColours[skin].text, sizeof(COLORREF));
    if (IsWindowVisible(frameWindow))
        SetWindowPos(frameWindow, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}
