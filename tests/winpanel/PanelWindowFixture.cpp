// Frame window, panel child and message pumps for the panel window tests.
#include "PanelWindowFixture.h"

namespace {

// Supplies the windows and message pumps that the panel tests run on. One frame window is created
// per suite, and each test gets a new panel inside it that reports to the fixture's events.
// Everything runs on the test's thread, so queued messages are handled only while one of the pumps
// runs.
const wchar_t* const kFrameClass = L"TumbrelloTestFrame";

}  // namespace

// The header's extern declaration gives this constant external linkage, while kFrameClass stays
// private here.
const wchar_t* const kTestWindowClass = kFrameClass;

namespace {

void registerClassesOnce() {
    // A window class is registered for the whole process, so later suites must skip this.
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerPanelWindowClass(GetModuleHandleW(nullptr));
    WNDCLASSEXW frameClass = {};
    frameClass.cbSize = sizeof(frameClass);
    frameClass.lpfnWndProc = DefWindowProcW;
    frameClass.hInstance = GetModuleHandleW(nullptr);
    frameClass.lpszClassName = kFrameClass;
    frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&frameClass);
}

}  // namespace

int pumpUntilIdle(int limit) {
    MSG message;
    int count = 0;
    while (count < limit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++count;
    }
    return count;
}

// The condition is tested before the time, so one that already holds succeeds even with a timeout
// of 0. Unsigned subtraction keeps the elapsed time right when the tick count wraps.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
        // Waits at most 10 ms, so a condition that depends on time is checked again even when no
        // message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pumpUntilIdle();
    }
    return true;
}

void pumpFor(int milliseconds) {
    const DWORD start = GetTickCount();
    // The extra second lets the condition end the wait before the timeout does.
    pumpUntil([&] { return GetTickCount() - start >= static_cast<DWORD>(milliseconds); },
              milliseconds + 1000);
}

HWND PanelWindowTest::frame = nullptr;

void PanelWindowTest::SetUpTestSuite() {
    registerClassesOnce();
    frame = CreateWindowExW(0, kFrameClass, L"Panel test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                            0, 0, kWidth + 40, kHeight + 40, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(frame);
    pumpUntilIdle();
}

void PanelWindowTest::TearDownTestSuite() {
    if (frame != nullptr) DestroyWindow(frame);
    frame = nullptr;
    pumpUntilIdle();
}

void PanelWindowTest::SetUp() {
    ASSERT_NE(frame, nullptr);
    // Capture and focus belong to the thread and could carry over from the test before.
    SetCapture(nullptr);
    ReleaseCapture();
    SetFocus(frame);
    panel = createPanelWindow(frame, kWidth, kHeight, &events);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panelHandle(), nullptr);
    pumpUntilIdle();
}

void PanelWindowTest::TearDown() {
    // The panel goes first and its last messages are handled before the replaced system calls are
    // put back.
    panel.reset();
    pumpUntilIdle();
    restoreWinPanelSystemCalls();
    setCreateDibSectionForTests(nullptr);
}

void PanelWindowTest::recreatePanel() {
    panel.reset();
    // Cleared after the old panel is gone, so events from its closing do not appear in the new
    // log.
    events = RecordingEvents();
    panel = createPanelWindow(frame, kWidth, kHeight, &events);
    pumpUntilIdle();
}

// Packs screen coordinates into 16 bits each, x in the low word, as mouse messages carry them.
LPARAM PanelWindowTest::screenPoint(int clientX, int clientY) const {
    POINT point = {clientX, clientY};
    ClientToScreen(panelHandle(), &point);
    return MAKELPARAM(point.x, point.y);
}
