// The DLL's entry points: FL's factory and the module entry that owns the panel window class.
#include <windows.h>

#include "fl/FLDrums.h"
#include "winpanel/WinPanel.h"

// FL's factory, looked up by its plain name. GUI thread.
extern "C" __declspec(dllexport) TFruityPlug* FL_CALL CreatePlugInstance(TFruityPlugHost* host,
                                                                          intptr_t tag) noexcept {
    try {
        return new FLDrums(host, tag);
    } catch (...) {
        return nullptr;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) registerPanelWindowClass(instance);
    if (reason == DLL_PROCESS_DETACH) unregisterPanelWindowClass();
    return TRUE;
}
