// Mouse, wheel, capture, timer and file-drop messages arrive at the panel as PanelEvents calls.
#include "PanelWindowFixture.h"

#include "winpanel/TextConvert.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

namespace {

using Log = std::vector<std::string>;

// Each coordinate keeps only its low 16 bits, so a negative one travels in two's complement: -5 is
// sent as 0xFFFB, and the receiver has to sign-extend that half to read -5 again.
LPARAM clientPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

TEST_F(PanelWindowTest, MouseMessagesArriveWithPositionAndKeys) {
    HWND w = panelHandle();
    SendMessageW(w, WM_MOUSEMOVE, MK_SHIFT, clientPoint(30, 45));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, clientPoint(300, 200));
    SendMessageW(w, WM_LBUTTONUP, 0, clientPoint(300, 200));
    SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, clientPoint(301, 201));
    SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, clientPoint(779, 530));
    // Outside the client while captured: signed halves.
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, clientPoint(-5, -70));
    // The held button is not logged, only Shift and Ctrl. A double click arrives as an ordinary
    // press marked "double", because Windows sends WM_LBUTTONDBLCLK in place of the second
    // WM_LBUTTONDOWN, and "up" carries no position.
    EXPECT_EQ(events.log, (Log{"move 30 45 shift", "down 300 200 ctrl", "up",
                               "down 301 201 shift double", "right 779 530", "move -5 -70"}));
}

int countOf(const Log& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// The real pointer enters and leaves: the first move asks for a leave notice, the notice comes
// once per visit.
// Device positions come through unrounded, so the panel's division by its scale gives back the
// logical point it drew at.
TEST_F(PanelWindowTest, EventsLandOnTheLogicalPointsOfThePanelsScale) {
    events.scale = kScale;
    HWND w = panelHandle();
    // The cast truncates toward zero, for negative points as well.
    auto device = [](float logical) { return static_cast<int>(logical * kScale); };
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(device(20), device(30)));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, clientPoint(device(346), device(352)));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, clientPoint(device(-4), device(-6)));
    SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, clientPoint(device(518), device(352)));
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, so this point
    // goes through screenPoint. The log still expects the client point, 100 200, in logical units.
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), screenPoint(device(100), device(200)));
    EXPECT_EQ(events.log, (Log{"down 20 30", "move 346 352", "move -4 -6", "right 518 352",
                               "wheel 100 200 1"}));
}

TEST_F(PanelWindowTest, LeaveIsReportedOncePerVisit) {
    for (int visit = 1; visit <= 2; ++visit) {
        SetCursorPos(100 + visit, 100);
        // Searching with rfind from position 0 can match only at the start, so this asks whether
        // the newest entry is a move. On the second visit the newest entry is still "leave" until
        // the pointer really enters again, so the first visit's move cannot satisfy the wait.
        ASSERT_TRUE(pumpUntil([&] { return !events.log.empty() && events.log.back().rfind("move", 0) == 0; }, 3000));
        SetCursorPos(1270, 1010);
        ASSERT_TRUE(pumpUntil([&] { return countOf(events.log, "leave") == visit; }, 3000));
        // A duplicate notice would come after the first one, so messages are handled for another
        // half second before the count is compared again.
        pumpFor(500);
        EXPECT_EQ(countOf(events.log, "leave"), visit);
    }
}

TEST_F(PanelWindowTest, WheelArrivesInNotchesAtTheClientPoint) {
    HWND w = panelHandle();
    // The high word holds the signed rotation, where 120 is one notch: -120 gives -1, 60 gives 0.5
    // and 360 gives 3. The low word holds the keys, which is how MK_SHIFT reaches the log.
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), screenPoint(40, 50));
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 60), screenPoint(700, 500));
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), screenPoint(0, 0));
    EXPECT_EQ(events.log, (Log{"wheel 40 50 -1", "wheel 700 500 0.5 shift", "wheel 0 0 3"}));
}

TEST_F(PanelWindowTest, CaptureIsTakenAndReleasedOnlyByItsHolder) {
    panel->setMouseCapture(true);
    EXPECT_EQ(GetCapture(), panelHandle());
    panel->setMouseCapture(false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events.log, (Log{"up"}));  // losing the capture ends a press

    // Here another window holds the capture. The panel's release must leave it alone, so the frame
    // keeps it and no second "up" is logged.
    SetCapture(frame);
    panel->setMouseCapture(false);
    EXPECT_EQ(GetCapture(), frame);
    EXPECT_EQ(events.log, (Log{"up"}));
    // The capture belongs to the whole thread, so the frame gives it back before the test ends.
    ReleaseCapture();
}

TEST_F(PanelWindowTest, ReleasingTheCaptureInsideMouseUpNestsASecondMouseUp) {
    panel->setMouseCapture(true);
    int depth = 0;
    int deepest = 0;
    // Releasing the capture notifies the window synchronously, before the release returns. The
    // first "up" runs at depth 1 and releases; the loss is reported as a second "up" at depth 2.
    // That inner call no longer finds the panel holding the capture, so the nesting stops there.
    // Handlers of a mouse-up must therefore tolerate being entered again.
    events.onUp = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        panel->setMouseCapture(false);
        --depth;
    };
    SendMessageW(panelHandle(), WM_LBUTTONUP, 0, clientPoint(5, 5));
    EXPECT_EQ(events.log, (Log{"up", "up"}));
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PanelWindowTest, TimerTicksAndMergesTicksMissedWhileBusy) {
    // Five ticks first prove that the timer runs, so the single tick expected below cannot come
    // from a timer that has only just started.
    ASSERT_TRUE(pumpUntil([&] { return events.ticks >= 5; }, 5000));
    events.ticks = 0;
    Sleep(300);  // about nine periods without handling messages
    pumpUntilIdle();
    // Windows does not queue one WM_TIMER for each elapsed period; it produces one when the queue
    // is next read. The whole 300 ms pause therefore yields one tick, and code driven by ticks
    // cannot measure time by counting them.
    EXPECT_EQ(events.ticks, 1);
}

// A drop as the shell builds it: DROPFILES, then zero-terminated wide names, then one more zero.
HGLOBAL makeDrop(const std::vector<std::wstring>& files) {
    // The count starts at 1 for the zero that closes the list. Names of 3 and 5 units need 1 + 4 +
    // 6 = 11 units, or 22 bytes after the header.
    size_t units = 1;
    for (const std::wstring& file : files) units += file.size() + 1;
    // GMEM_ZEROINIT supplies the closing zero of the list, which the copy loop never writes, and
    // clears the header fields that are not set below.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * 2);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // pFiles is a byte offset from the start of the block. It has to agree with header + 1 below,
    // where the names are written.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(header + 1);
    for (const std::wstring& file : files) {
        // One unit more than the length is copied, so each name brings its own terminating zero.
        std::memcpy(names, file.c_str(), (file.size() + 1) * 2);
        names += file.size() + 1;
    }
    GlobalUnlock(block);
    // The caller receives the handle unlocked. Both tests pass it on with WM_DROPFILES and do not
    // free it afterwards.
    return block;
}

TEST_F(PanelWindowTest, DroppedFilesReportTheFirstAsUtf8) {
    HGLOBAL drop = makeDrop({L"C:\\Kits\\Tr\x00FCmmer \x30C9\x30E9\x30E0.tumbrello",
                             L"C:\\Kits\\second.tumbrello", L"C:\\Kits\\third.tumbpad"});
    SendMessageW(panelHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    // Three names are dropped but one entry is logged, so the second and third must not produce
    // events of their own.
    EXPECT_EQ(events.log, (Log{"drop C:\\Kits\\Tr\xC3\xBCmmer \xE3\x83\x89\xE3\x83\xA9\xE3\x83\xA0.tumbrello"}));
}

TEST_F(PanelWindowTest, ALongDroppedPathArrivesWhole) {
    // Longer than any fixed buffer of 1,024 units: cut, it would name another file.
    std::wstring path = L"\\\\?\\C:\\Kits\\";
    // Thirty folders of 50 letters and a backslash make 1,530 units; with the 12-unit prefix and
    // the 12-unit file name the path has 1,554. The letter wraps to "a" again after 26 folders.
    // The path is only text and no such file is created.
    for (int i = 0; i < 30; ++i) path += std::wstring(50, static_cast<wchar_t>(L'a' + i % 26)) + L"\\";
    path += L"Kick.tumbpad";
    ASSERT_GT(path.size(), 1500u);
    SendMessageW(panelHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({path})), 0);
    ASSERT_EQ(events.log.size(), 1u);
    EXPECT_EQ(events.log[0], "drop " + wideToUtf8(path));
}

TEST_F(PanelWindowTest, CursorKindsShowTheirSystemPointers) {
    // Kinds outside the known range, here 7 and -1, fall back to the arrow.
    const std::pair<int, LPCWSTR> kinds[] = {{0, IDC_ARROW}, {1, IDC_HAND}, {2, IDC_CROSS},
                                             {3, IDC_SIZEWE}, {4, IDC_SIZEALL}, {7, IDC_ARROW},
                                             {-1, IDC_ARROW}};
    for (const auto& [kind, shape] : kinds) {
        panel->setCursor(kind);
        // System cursors are shared, so loading the same shape again gives the same handle and the
        // handles can be compared directly.
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, shape)) << kind;
    }
}

TEST_F(PanelWindowTest, NoEventReachesTheClientOnceTheWindowIsGone) {
    // The handle is copied first because the panel object no longer exists when IsWindow is asked.
    HWND w = panelHandle();
    panel->setMouseCapture(true);
    panel->beginTextEdit(L"1", 0, 0, 50, 22);
    panel.reset();  // destroys the window holding the capture and an open box
    pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
    // Losing the capture normally logs "up", as the capture test shows; during destruction even
    // that must be held back.
    EXPECT_TRUE(events.log.empty());
}

TEST_F(PanelWindowTest, AHostThatDestroysItsWindowFirstLeavesAQuietPanel) {
    panel.reset();
    HWND host = CreateWindowExW(0, kTestWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The new panel is a child of the host, so destroying the host destroys the panel's window
    // while the C++ object lives on.
    panel = createPanelWindow(host, 300, 200, &events);
    panel->beginTextEdit(L"5", 0, 0, 60, 22);
    DestroyWindow(host);  // takes the panel window and its box with it
    EXPECT_EQ(panel->getNativeHandle(), nullptr);
    // From here on each call meets a panel without a window. Capture must not be taken, the edit
    // text is empty and the menu answers 0, the same as a cancelled menu.
    panel->invalidateAll();
    panel->setMouseCapture(true);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(panel->endTextEdit(), L"");
    EXPECT_EQ(panel->showPopupMenu({MenuItem{}}, 0, 0), 0);
    pumpUntilIdle();
    EXPECT_TRUE(events.log.empty());
    // The destructor also has to cope with a window that is already gone, so it runs here inside
    // the test.
    panel.reset();
}

// Stands in for the window in headless tests of the panel.
class StubWindow final : public PanelWindow {
public:
    // With no window behind it, the stub does nothing on commands and answers queries as if the
    // user had cancelled: an empty string for dialogs and 0 for menus.
    void* getNativeHandle() override { return nullptr; }
    void invalidateAll() override {}
    void invalidateRect(const DeviceRect&) override {}
    void setMouseCapture(bool) override {}
    void setCursor(int) override {}
    void resize(int, int) override {}
    int showPopupMenu(const std::vector<MenuItem>&, int, int) override { return 0; }
    void beginTextEdit(const std::wstring&, int, int, int, int) override {}
    std::wstring endTextEdit() override { return {}; }
    void beginSearchBox(const std::wstring&, int, int, int, int) override {}
    std::wstring getSearchText() override { return {}; }
    void focusSearchBox() override {}
    void endSearchBox() override {}
    std::string openFileDialog(const std::vector<std::string>&) override { return {}; }
    std::string saveFileDialog(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    void showMessage(const wchar_t*) override {}
    void dragFileOut(const std::string&) override {}
};

// Written by the stub factory so that the test can see that the requested width reached it.
int stubWidth = 0;
std::unique_ptr<PanelWindow> makeStubWindow(void*, int width, int, PanelEvents*) {
    stubWidth = width;
    return std::make_unique<StubWindow>();
}

TEST_F(PanelWindowTest, TheFactoryCanBeReplacedForHeadlessPanels) {
    setPanelWindowFactory(makeStubWindow);
    auto stub = createPanelWindow(nullptr, 1040, 708, &events);
    // A null factory brings back the real window. This comes before the checks, so a failing one
    // cannot leave the stub in place for later tests.
    setPanelWindowFactory(nullptr);
    EXPECT_NE(dynamic_cast<StubWindow*>(stub.get()), nullptr);
    EXPECT_EQ(stubWidth, 1040);
    auto real = createPanelWindow(frame, 100, 100, &events);
    EXPECT_NE(dynamic_cast<WinPanel*>(real.get()), nullptr);
    EXPECT_NE(real->getNativeHandle(), nullptr);
}

TEST_F(PanelWindowTest, TheClassCanBeUnregisteredForAPluginUnload) {
    // Windows refuses to unregister a class while a window of it exists, so the panel has to go
    // first.
    panel.reset();
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kPanelWindowClass, &info));
    EXPECT_TRUE(unregisterPanelWindowClass());
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), kPanelWindowClass, &info));
    // The class is registered again and a panel created from it, which shows that unregistering
    // can be undone within the same process.
    EXPECT_NE(registerPanelWindowClass(GetModuleHandleW(nullptr)), 0);
    recreatePanel();
    EXPECT_NE(panelHandle(), nullptr);
}

}  // namespace
