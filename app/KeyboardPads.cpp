// The computer-keyboard pads and the Space key, taken from the message loop before dispatch.
#include "app/App.h"
#include "app/Keyboard.h"
#include "grooves/GrooveTable.h"

#include <algorithm>

namespace {

// The class name is compared without regard to case; a null window counts as no edit box.
bool isEditBox(HWND window) {
    wchar_t name[16] = {};
    return window != nullptr && GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"Edit") == 0;
}

}  // namespace

// Returns true to keep the message from dispatch; a pad key's release and repeats are taken too,
// but play nothing.
bool App::handlePadKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return false;
    if (!keyboardPads || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const auto bits = static_cast<uint32_t>(message.lParam);
    // Bit 24 marks an extended key, which can share a scan code with a pad key.
    if ((bits & (1u << 24)) != 0 || isEditBox(GetFocus())) return false;
    const int scan = static_cast<int>((bits >> 16) & 0xFF);
    // Bit 30 is set if the key was already down, so auto-repeat does not retrigger.
    const bool press = message.message == WM_KEYDOWN && (bits & (1u << 30)) == 0;
    if (scan == kSpaceScanCode) {
        if (press) toggleGroovePlay();
        return true;
    }
    const int pad = padForScanCode(scan);
    if (pad < 0) return false;
    if (press) engine.queueHit(pad, GetKeyState(VK_SHIFT) < 0 ? 0.5f : 0.9f, false);
    return true;
}

void App::toggleGroovePlay() {
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (engine.groove.count == 0) {
            // A negative index falls back to genre 0, a negative row to row 0.
            const int genre = std::max(engine.kit.builtinIndex(), 0);
            const int row = std::max(firstGrooveOfGenre(genre), 0);
            engine.loadGroove(grooveTable()[row].id);
            engine.changeCounter.fetch_add(1);
        }
    }
    // A failed exchange reloads `playing`, so the flip applies to the current value.
    bool playing = engine.playing.load();
    while (!engine.playing.compare_exchange_weak(playing, !playing)) {
    }
}
