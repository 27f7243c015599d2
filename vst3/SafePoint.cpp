// The UI thread's safe point: a message-only window whose timer hands work from the audio thread
// (kit program changes, FX-state switches) to the thread that may block and allocate.
#include <windows.h>

#include "vst3/Module.h"
#include "vst3/Plugin.h"

namespace {

constexpr UINT_PTR kSafePointTimer = 1;
constexpr UINT kSafePointMs = 50;

// An exception must not unwind into the host's message loop: the tick is dropped, the next one
// tries again.
void CALLBACK onSafePoint(HWND window, UINT, UINT_PTR, DWORD) {
    auto* plugin = reinterpret_cast<Plugin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (plugin != nullptr) runCatching([plugin] { plugin->runSafePoint(); });
}

}  // namespace

void Plugin::startSafePointTimer() {
    if (safePointWindow != nullptr) return;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  static_cast<HINSTANCE>(moduleInstance()), nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window, kSafePointTimer, kSafePointMs, onSafePoint);
    safePointWindow = window;
}

void Plugin::stopSafePointTimer() {
    HWND window = static_cast<HWND>(safePointWindow);
    safePointWindow = nullptr;
    if (window == nullptr) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);   // from now on a late tick finds no plug-in
    KillTimer(window, kSafePointTimer);
    // A host that terminates on another thread than it initialised on: the owner thread closes it.
    if (!DestroyWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
}
