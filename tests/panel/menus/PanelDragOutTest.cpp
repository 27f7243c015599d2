// Under the real window layer: a pad's hit dragged out of the editor as a WAV file lands on a
// drop target of the test's own, which receives the temporary file's path.
#include "engine/BuiltinKits.h"
#include "panel/DrumPanelImpl.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/support/RecordingDropTarget.h"
#include "winpanel/TextConvert.h"
#include "winpanel/WinPanel.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <fstream>
#include <vector>

namespace {

// Performs a real OLE drag between two windows of this process: one holds the panel with a fake
// host, the other a recording drop target. The cursor is placed over the target before
// dragPadAsWav() runs, and the path received is then opened and checked as a WAV file. OLE has to
// be initialised before the target is registered, and is shut down after the target is revoked and
// both windows are destroyed.
const wchar_t* const kWindowClass = L"TumbrelloDragOutTest";

// Stops at an empty queue or after 1000 messages, so a window that keeps producing messages cannot
// hang the test.
void pumpUntilIdle() {
    MSG message;
    for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

HWND makeWindow(const wchar_t* title, int x, int y, int width, int height) {
    return CreateWindowExW(WS_EX_TOPMOST, kWindowClass, title, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                           width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}


TEST(PanelDragOut, APadsWavLandsOnAnotherWindowAndReadsBack) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    registerPanelWindowClass(GetModuleHandleW(nullptr));
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    HWND frame = makeWindow(L"Editor", 0, 0, 1040, 708);
    HWND other = makeWindow(L"drop here", 1060, 780, 200, 200);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(other, nullptr);
    RecordingDropTarget target;
    ASSERT_EQ(RegisterDragDrop(other, &target), S_OK);

    FakeDrumHost host;
    host.engine.applyKit(buildBuiltinKit(0));
    auto* panel = static_cast<DrumPanelImpl*>(createDrumPanel(frame, &host));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getNativeHandle(), nullptr);
    pumpUntilIdle();
    // The centre of the target window: 1060 + 100 and 780 + 100.
    SetCursorPos(1160, 880);
    pumpUntilIdle();

    panel->selectedPad = 0;
    panel->dragPadAsWav();   // no button is down: the drag drops where it starts

    EXPECT_EQ(target.drops, 1);
    const std::wstring tail = L"\\Tumbrello\\House - Kick.wav";
    // Guards the subtraction below, which would wrap around if the path were shorter than the
    // tail.
    ASSERT_GT(target.droppedPath.size(), tail.size());
    EXPECT_EQ(target.droppedPath.substr(target.droppedPath.size() - tail.size()), tail);
    std::ifstream file(target.droppedPath.c_str(), std::ios::binary);
    std::vector<char> header(12);
    file.read(header.data(), 12);
    // A RIFF file starts with a four-byte tag and a four-byte size, so the form type WAVE stands
    // at offset 8.
    EXPECT_EQ(std::string(header.data(), 4), "RIFF");
    EXPECT_EQ(std::string(header.data() + 8, 4), "WAVE");
    EXPECT_TRUE(host.noCallUnderLock());
    // Closed before the deletion, because Windows refuses to delete a file that is open without
    // delete sharing.
    file.close();
    DeleteFileW(target.droppedPath.c_str());

    panel->close();
    RevokeDragDrop(other);
    DestroyWindow(other);
    DestroyWindow(frame);
    pumpUntilIdle();
    OleUninitialize();
}

}  // namespace
