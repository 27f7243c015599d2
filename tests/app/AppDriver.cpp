// Drives a running Tumbrello.exe from outside for the end-to-end test, the way a user and Windows
// would: finds its window, sends keys and mouse clicks, minimises and closes it; also writes and
// reads state files with the program's engine.
//   app_driver wait MS | client | client-on-screen | count | iconic | foreground | minimize
//   app_driver key SCAN | click PAD | settings-menu PERCENT | ui-cpu | close MS
//   app_driver write-state PATH KIT GROOVE-ROW FX | read-state PATH | setting NAME | set-setting NAME VALUE
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"
#include "panel/PanelGeometry.h"
#include "winpanel/Settings.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The window is looked up afresh on every call and no handle is kept. That is why null can mean
// both "not open yet" for wait and "gone" for close.
HWND frame() { return FindWindowW(L"TumbrelloApp", nullptr); }

// FindWindowW stops at one match, so this walks the top-level windows and counts each one of the
// class, hidden or minimised ones included. The count travels through the callback's LPARAM as a
// pointer to the local variable.
int countFrames() {
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM counter) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (std::wcscmp(name, L"TumbrelloApp") == 0) ++*reinterpret_cast<int*>(counter);
            // TRUE keeps the enumeration going; FALSE here would end it at the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

int fail(const char* why) {
    std::printf("error: %s\n", why);
    return 1;
}

// Builds the lParam a real key press carries: repeat count 1 in the low bits and the scan code
// from bit 16. Scan 30 gives 0x001E0001 for the press; the release adds bit 30 (was down) and bit
// 31 (going up). The messages are posted to the window itself, so it need not have the focus.
void sendKey(HWND window, int scan) {
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    const UINT vk = MapVirtualKeyW(static_cast<UINT>(scan), MAPVK_VSC_TO_VK);
    PostMessageW(window, WM_KEYDOWN, vk, down);
    Sleep(50);
    PostMessageW(window, WM_KEYUP, vk, up);
}

// A left click in the middle of a pad cell of the panel, at 100 %.
bool clickPad(HWND window, int pad) {
    // The mouse messages go straight to the child panel, because their coordinates are relative to
    // the client area of the window that receives them.
    HWND panel = FindWindowExW(window, nullptr, L"TumbrelloPanel", nullptr);
    if (panel == nullptr) return false;
    // The remainder folds a pad number onto its cell within a bank. No bank is switched here, so
    // the click lands on whichever bank the panel shows.
    const LogicalRect cell = padCellRect(pad % kCellsPerBank);
    const LPARAM at = MAKELPARAM(static_cast<int>(cell.x + cell.width / 2), static_cast<int>(cell.y + cell.height / 2));
    PostMessageW(panel, WM_MOUSEMOVE, 0, at);
    PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Sleep(80);
    PostMessageW(panel, WM_LBUTTONUP, 0, at);
    return true;
}

HWND visibleMenu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// Presses the settings button of the panel at a scale and prints 1 when a popup menu came up
// where the settings menu opens, under the button's lower-left corner (then closes it with
// Escape); else 0 and where a menu came up, if one did.
bool openSettingsMenu(HWND window, int percent) {
    HWND panel = FindWindowExW(window, nullptr, L"TumbrelloPanel", nullptr);
    if (panel == nullptr) return false;
    const LogicalRect button = fixedButtonRect(Button::Settings);
    const float s = static_cast<float>(percent) / 100.0f;
    const LPARAM at = MAKELPARAM(static_cast<int>((button.x + button.width / 2) * s),
                                 static_cast<int>((button.y + button.height / 2) * s));
    PostMessageW(panel, WM_MOUSEMOVE, 0, at);
    PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
    HWND menu = nullptr;
    for (int waited = 0; waited < 5000 && menu == nullptr; waited += 50) {
        Sleep(50);
        menu = visibleMenu();
    }
    POINT corner = {static_cast<LONG>(button.x * s), static_cast<LONG>((button.y + button.height) * s)};
    ClientToScreen(panel, &corner);
    RECT placed = {};
    if (menu != nullptr) GetWindowRect(menu, &placed);
    const bool there = menu != nullptr && std::abs(placed.left - corner.x) <= 4 && std::abs(placed.top - corner.y) <= 4;
    if (there) {
        std::printf("1\n");
    } else if (menu != nullptr) {
        std::printf("0 at %ld,%ld, not %ld,%ld\n", placed.left, placed.top, corner.x, corner.y);
    } else {
        std::printf("0\n");
    }
    if (menu != nullptr) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    for (int waited = 0; waited < 2000 && visibleMenu() != nullptr; waited += 50) Sleep(50);
    PostMessageW(panel, WM_LBUTTONUP, 0, at);
    return true;
}

int writeState(const char* path, int kitRow, int grooveRow, int fx) {
    DrumEngine engine;
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        // The kit must be assigned first: the effect state is selected on the kit object, and a
        // later assignment would overwrite it.
        engine.kit = buildBuiltinKit(kitRow);
        engine.kit.selectFxState(fx, false);
        engine.loadGroove(grooveTable()[grooveRow].id);
    }
    const std::vector<uint8_t> bytes = engine.saveState();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : fail("cannot write the state file");
}

int readState(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so the verdict is left to loadState.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DrumEngine engine;
    if (!engine.loadState(bytes.data(), bytes.size())) return fail("the state file does not load");
    // The precision caps the name at 31 characters, even if no terminator comes earlier.
    std::printf("kit=%.31s groove=%d fx=%d\n", engine.kit.name, static_cast<int>(engine.groove.id),
                engine.kit.fxStateIndex());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("no command");
    const std::string command = argv[1];
    const int arg = argc > 2 ? std::atoi(argv[2]) : 0;
    if (command == "write-state" && argc == 6)
        return writeState(argv[2], std::atoi(argv[3]), firstGrooveOfGenre(std::atoi(argv[3])) + std::atoi(argv[4]),
                          std::atoi(argv[5]));
    if (command == "read-state" && argc == 3) return readState(argv[2]);
    if (command == "setting" && argc == 3) {
        std::printf("%d\n", readSetting(argv[2], -1));
        return 0;
    }
    if (command == "set-setting" && argc == 4) {
        writeSetting(argv[2], std::atoi(argv[3]));
        return 0;
    }
    if (command == "count") {
        std::printf("%d\n", countFrames());
        return 0;
    }
    if (command == "wait") {
        for (int waited = 0; waited < arg; waited += 50) {
            HWND window = frame();
            if (window != nullptr && IsWindowVisible(window)) return 0;
            Sleep(50);
        }
        return fail("no Tumbrello window");
    }
    HWND window = frame();
    if (window == nullptr) return fail("no Tumbrello window");
    if (command == "client") {
        RECT r = {};
        GetClientRect(window, &r);
        std::printf("%ldx%ld\n", r.right - r.left, r.bottom - r.top);
    } else if (command == "client-on-screen") {
        // The client's left, top, right and bottom on the screen, then the screen's size.
        RECT r = {};
        GetClientRect(window, &r);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        std::printf("%ld %ld %ld %ld %d %d\n", r.left, r.top, r.right, r.bottom, GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN));
    } else if (command == "ui-cpu") {
        // The CPU time the program's UI thread has taken so far and the time now, both in ms.
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetWindowThreadProcessId(window, nullptr));
        FILETIME created, exited, kernel, user;
        if (thread == nullptr || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) return fail("no UI thread");
        CloseHandle(thread);
        const auto ms = [](const FILETIME& t) {
            return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
        };
        std::printf("%.1f %llu\n", ms(kernel) + ms(user), static_cast<unsigned long long>(GetTickCount64()));
    } else if (command == "settings-menu") {
        if (!openSettingsMenu(window, arg)) return fail("no panel window");
    } else if (command == "iconic") {
        std::printf("%d\n", IsIconic(window) ? 1 : 0);
    } else if (command == "foreground") {
        std::printf("%d\n", GetForegroundWindow() == window ? 1 : 0);
    } else if (command == "minimize") {
        ShowWindow(window, SW_MINIMIZE);
    } else if (command == "key") {
        sendKey(window, arg);
    } else if (command == "click") {
        if (!clickPad(window, arg)) return fail("no panel window");
    } else if (command == "close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        for (int waited = 0; waited < arg; waited += 50) {
            if (frame() == nullptr) return 0;
            Sleep(50);
        }
        return fail("the window did not close");
    } else {
        return fail("unknown command");
    }
    return 0;
}
