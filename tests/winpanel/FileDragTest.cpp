// Dragging a file out under Wine: the drag starts and ends, cancelled by Escape on a thread where
// only COM was started, or dropped on the test's own drop target with the file's path.
#include "PanelWindowFixture.h"

#include "tests/support/RecordingDropTarget.h"
#include "winpanel/FileDrag.h"
#include "winpanel/TextConvert.h"

#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

// A real file under the temporary folder, named with a forward-slash UTF-8 path as the panel
// builds them.
struct DragFile {
    std::wstring windowsPath;
    std::string panelPath;

    DragFile() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        std::wstring folder = std::wstring(temp) + L"Tumbrello drag test";
        CreateDirectoryW(folder.c_str(), nullptr);
        windowsPath = folder + L"\\Kit \x00C4 - Kick.wav";
        HANDLE file = CreateFileW(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, "RIFF", 4, &written, nullptr);
        CloseHandle(file);
        panelPath = wideToUtf8(windowsPath);
        std::replace(panelPath.begin(), panelPath.end(), '\\', '/');
    }
    ~DragFile() { DeleteFileW(windowsPath.c_str()); }
};

TEST(FileDrag, EscapeCancelsADragOnAThreadThatOnlyStartedCom) {
    DragFile file;
    HRESULT result = E_UNEXPECTED;
    std::thread ui([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // as the standalone program does
        PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
        result = runFileDrag(file.panelPath);
        CoUninitialize();
    });
    ui.join();
    EXPECT_EQ(result, DRAGDROP_S_CANCEL);
}

TEST(FileDrag, AFileTheShellCannotTakeStartsNoDrag) {
    EXPECT_TRUE(FAILED(runFileDrag("C:/no such folder/missing.wav")));
    EXPECT_TRUE(FAILED(runFileDrag("")));
}

TEST(FileDrag, AMultithreadedThreadCannotDragAndSaysSo) {
    DragFile file;
    HRESULT result = S_OK;
    std::thread worker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = runFileDrag(file.panelPath);
        CoUninitialize();
    });
    worker.join();
    EXPECT_TRUE(FAILED(result));
}


TEST_F(PanelWindowTest, DragOutDropsTheFileOnAnotherWindow) {
    DragFile file;
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));  // for the test's own drop target
    HWND other = CreateWindowExW(WS_EX_TOPMOST, kTestWindowClass, L"drop here", WS_POPUP | WS_VISIBLE, 900,
                                 700, 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    RecordingDropTarget target;
    ASSERT_EQ(RegisterDragDrop(other, &target), S_OK);
    pumpUntilIdle();
    SetCursorPos(1000, 800);
    pumpUntilIdle();
    panel->setMouseCapture(true);
    events.log.clear();

    panel->dragFileOut(file.panelPath);  // no button is down: the drag drops where it starts

    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events.log, (std::vector<std::string>{"up"}));  // the capture went to the drag
    EXPECT_EQ(target.enters, 1);
    EXPECT_EQ(target.offered, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedPath, file.windowsPath);
    RevokeDragDrop(other);
    DestroyWindow(other);
    OleUninitialize();
}

}  // namespace
