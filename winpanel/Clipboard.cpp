// Clipboard text as CF_UNICODETEXT.
#include "winpanel/Clipboard.h"

#include "winpanel/TextConvert.h"

#include <windows.h>

#include <cstring>
#include <string_view>

// Carries text between UTF-8 strings and the system clipboard's UTF-16 blocks. Reading locks the
// block, limits the view to its size and copies the text out; writing fills a new movable block
// and hands it over.
std::string textOfUnicodeBlock(void* block) {
    if (block == nullptr) return {};
    const SIZE_T bytes = GlobalSize(block);
    const auto* units = static_cast<const wchar_t*>(GlobalLock(block));
    if (units == nullptr) return {};
    const std::wstring_view text(units, bytes / sizeof(wchar_t));
    std::string out = wideToUtf8(text);  // stops at a zero inside the block
    GlobalUnlock(block);
    return out;
}

std::string getClipboardText() {
    if (!OpenClipboard(nullptr)) return {};
    std::string text;
    // The clipboard keeps ownership of this block, so it is not freed, and its text is copied out
    // before the clipboard closes.
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) text = textOfUnicodeBlock(block);
    CloseClipboard();
    return text;
}

bool setClipboardText(const std::string& text) {
    const std::wstring wide = utf8ToWide(text);
    if (!OpenClipboard(nullptr)) return false;
    // The old contents are gone from here on, even if a later step fails.
    EmptyClipboard();
    bool taken = false;
    // One unit more for the closing zero: "abc" needs 4 units, 8 bytes.
    const SIZE_T bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* memory = GlobalLock(block)) {
            std::memcpy(memory, wide.c_str(), bytes);
            GlobalUnlock(block);
            taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (!taken) GlobalFree(block);  // the clipboard owns the block only when it took it
    }
    CloseClipboard();
    return taken;
}
