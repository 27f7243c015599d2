// App::run: settings, start state, the frame window and its procedure, the message loop with the
// computer-keyboard pads and the Space key, and the window title with the caption colours.
#include "app/App.h"
#include "app/SettingValues.h"
#include "app/TestReport.h"
#include "panel/UiScale.h"
#include "winpanel/Settings.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kTitleTimerMs = 2000;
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
constexpr CaptionColours kCaptionColours[3] = {
    {0x376800, 0xFFFFFF},   // Classic
    {0xEEF4F0, 0x223C0A},   // Light
    {0x191B18, 0xECF0EC},   // Dark
};

// No exception may unwind into the system's message loop: a message whose handling throws is
// dropped (and a window that cannot make its panel is not created).
LRESULT CALLBACK frameClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<App*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (app == nullptr) return DefWindowProcW(window, message, wParam, lParam);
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
bool onAMonitor(int x, int y) {
    const int64_t px = int64_t{x} + 40;
    const int64_t py = int64_t{y} + 20;
    if (px > INT32_MAX || py > INT32_MAX) return false;
    return MonitorFromPoint({static_cast<LONG>(px), static_cast<LONG>(py)}, MONITOR_DEFAULTTONULL) != nullptr;
}

}  // namespace

int App::run(HINSTANCE instance, int showCommand) {
    tempoOverride.store(clampTempoSetting(readSetting("App tempo", 0)));
    keyboardPads = readSetting("App keys", 1) != 0;
    bufferChoice = clampBufferSetting(readSetting("App buffer", 1));

    stateFilePath = getStateFilePath();
    const bool restored = loadStateFile();
    if (!restored) startWithFirstKit(engine);
    engine.followHost.store(false);
    testReport().startState(*this, restored);

    if (!registerFrameClass(instance)) return 1;
    RECT r = {0, 0, getPanelWidth(), getPanelHeight()};
    AdjustWindowRect(&r, kFrameStyle, FALSE);
    int x = readSetting("App x", static_cast<int>(CW_USEDEFAULT));
    int y = readSetting("App y", static_cast<int>(CW_USEDEFAULT));
    if (x == static_cast<int>(CW_USEDEFAULT) || !onAMonitor(x, y)) {
        x = CW_USEDEFAULT;
        y = CW_USEDEFAULT;
    }
    HWND window = CreateWindowExW(0, kFrameWindowClass, L"Tumbrello", kFrameStyle, x, y, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, instance, this);
    if (window == nullptr) return 1;

    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   deviceEnumerator.putVoid())) &&
        deviceEnumerator) {
        deviceEnumerator->RegisterEndpointNotificationCallback(this);
    }

    chosenOutput = static_cast<uint32_t>(readSetting("App output", 0));
    startAudio();
    refreshMidiInputs();
    updateTitle();
    ShowWindow(window, showCommand);
    SetTimer(window, kTitleTimer, kTitleTimerMs, nullptr);
    testReport().window(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (handlePadKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    if (deviceEnumerator) {
        deviceEnumerator->UnregisterEndpointNotificationCallback(this);
        deviceEnumerator.reset();
    }
    return 0;
}

void App::closeWindowParts() {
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
            frameWindow = window;
            midiSink.window.store(window);
            panel = createDrumPanel(window, this);
            return panel != nullptr ? 0 : -1;
        case WM_DESTROY:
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
                KillTimer(window, kRestartTimer);
                startAudio();
            }
            return 0;
        case WM_KIT_REQUESTED:
            engine.applyRequestedKit();
            return 0;
        case WM_EXITSIZEMOVE: {
            RECT r;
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
            if (delay >= 0) SetTimer(window, kRestartTimer, static_cast<UINT>(delay), nullptr);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void App::updateTitle() {
    std::wstring title = L"Tumbrello";
    if (!runningFlag.load()) {
        const std::wstring status = copyStatusText();
        if (!status.empty()) title += L"  -  " + status;
    }
    if (title != lastTitle) {
        lastTitle = title;
        if (frameWindow != nullptr) SetWindowTextW(frameWindow, title.c_str());
    }
    const int skin = clampSkinSetting(readSetting("Skin", 0));
    if (skin == appliedSkin || frameWindow == nullptr) return;
    appliedSkin = skin;
    const BOOL dark = skin != 1;
    DwmSetWindowAttribute(frameWindow, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
    DwmSetWindowAttribute(frameWindow, kDwmCaptionColor, &kCaptionColours[skin].caption, sizeof(COLORREF));
    DwmSetWindowAttribute(frameWindow, kDwmTextColor, &kCaptionColours[skin].text, sizeof(COLORREF));
    if (IsWindowVisible(frameWindow))
        SetWindowPos(frameWindow, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}
