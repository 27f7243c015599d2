// System DPI (looked up at run time: older systems lack GetDpiForSystem) and the tick clock.
#include "winpanel/SystemInfo.h"

#include <windows.h>

int dpiToPercent(int dpi) { return dpi > 0 ? dpi * 100 / 96 : 100; }

int getSystemDpiPercent() {
    using GetDpiForSystemFn = UINT(WINAPI*)();
    HMODULE user32 = GetModuleHandleW(L"user32");
    if (user32 == nullptr) return 100;
    void* found = reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem"));
    const auto getDpi = reinterpret_cast<GetDpiForSystemFn>(found);
    if (getDpi == nullptr) return 100;
    return dpiToPercent(static_cast<int>(getDpi()));
}

uint32_t getTickCountMs() { return GetTickCount(); }
