// Program entry: one instance, DPI awareness, OLE on the UI thread, the panel's window class, App.
#include "app/App.h"
#include "winpanel/WinPanel.h"

#include <ole2.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Never released: it goes with the process.
    CreateMutexW(nullptr, TRUE, L"Tumbrello standalone");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        HWND first = FindWindowW(kFrameWindowClass, nullptr);
        if (first != nullptr) {
            if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
            SetForegroundWindow(first);
        }
        return 0;
    }
    SetProcessDPIAware();
    // OLE rather than plain COM: dragging files out of the editor needs its drag-and-drop tracker.
    const bool oleReady = SUCCEEDED(OleInitialize(nullptr));
    registerPanelWindowClass(instance);
    int result = 1;
    {
        auto app = std::make_unique<App>();
        result = app->run(instance, showCommand);
    }
    if (oleReady) OleUninitialize();
    return result;
}
