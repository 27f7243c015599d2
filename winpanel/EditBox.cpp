// Value box and search box procedures.
#include "winpanel/EditBox.h"

#include "winpanel/WinPanel.h"

namespace {

// Opens standard edit controls with replaced window procedures and reads their text back. The
// original procedure is kept in a window property and still gets whatever the new one does not
// handle. Enter, Escape, loss of focus and the search box's navigation keys become messages posted
// to the parent window, which decides what happens to the box.
const wchar_t* const kOldProcedure = L"old";

WNDPROC previousProcedure(HWND box) {
    return reinterpret_cast<WNDPROC>(GetPropW(box, kOldProcedure));
}

LRESULT callPrevious(WNDPROC previous, HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    return previous != nullptr ? CallWindowProcW(previous, box, message, wParam, lParam)
                               : DefWindowProcW(box, message, wParam, lParam);
}

// Posted, not sent, so the parent acts after the box's procedure has returned and may then destroy
// the box. The handle in lParam tells it which box the message came from.
void postToPanel(HWND box, UINT message, WPARAM code) {
    PostMessageW(GetParent(box), message, code, reinterpret_cast<LPARAM>(box));
}

// Keys and messages both boxes treat alike; true when handled, with the result in out.
bool handleCommon(HWND box, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                  LRESULT& out) {
    switch (message) {
    case WM_NCDESTROY:
        // This is the last message a window gets, so the property goes now; the caller has already
        // read the previous procedure from it.
        RemovePropW(box, kOldProcedure);
        out = callPrevious(previous, box, message, wParam, lParam);
        return true;
    case WM_GETDLGCODE:
        out = DLGC_WANTALLKEYS;  // every key, also inside hosts' dialog managers
        return true;
    case WM_CHAR:
        // TranslateMessage turns these keys into characters 13 and 27, the same values as their
        // key codes. Left to the edit control, they would beep.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {  // no beep, no character
            out = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK valueEditProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = previousProcedure(box);
    LRESULT result = 0;
    if (handleCommon(box, message, wParam, lParam, previous, result)) return result;
    // Not returned early: the edit control must also see the focus leave. If the parent closes the
    // box after Enter, this can post a second message with code 0 behind the first one's 1.
    if (message == WM_KILLFOCUS) postToPanel(box, WM_TEXT_EDIT_DONE, 0);
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Enter gives 1; Escape gives 0, the same code as lost focus.
        postToPanel(box, WM_TEXT_EDIT_DONE, wParam == VK_RETURN ? 1 : 0);
        return 0;
    }
    return callPrevious(previous, box, message, wParam, lParam);
}

// The numbers are what the parent receives with WM_SEARCH_KEY, so both sides must agree on them. 0
// means the key stays with the edit control, as letters and the left and right arrows do.
int searchKeyCode(WPARAM key) {
    switch (key) {
    case VK_UP: return 1;
    case VK_DOWN: return 2;
    case VK_RETURN: return 3;
    case VK_ESCAPE: return 4;
    case VK_PRIOR: return 5;
    case VK_NEXT: return 6;
    default: return 0;
    }
}

LRESULT CALLBACK searchEditProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = previousProcedure(box);
    LRESULT result = 0;
    if (handleCommon(box, message, wParam, lParam, previous, result)) return result;
    if (message == WM_KEYDOWN) {
        if (const int code = searchKeyCode(wParam); code != 0) {
            postToPanel(box, WM_SEARCH_KEY, static_cast<WPARAM>(code));
            return 0;
        }
    }
    return callPrevious(previous, box, message, wParam, lParam);
}

}  // namespace

// The font height follows the box: 22 px gives -13 and 33 px gives -19, since the division drops
// the fraction. When the box cannot be made, font is left as it was.
HWND createEditBox(EditBoxKind kind, HWND parent, HINSTANCE instance, const std::wstring& text,
                   int x, int y, int width, int height, HFONT& font) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    if (kind == EditBoxKind::Value) style |= ES_CENTER;
    HWND box = CreateWindowExW(0, L"EDIT", text.c_str(), style, x, y, width, height, parent,
                               nullptr, instance, nullptr);
    if (box == nullptr) return nullptr;
    const WNDPROC procedure = kind == EditBoxKind::Value ? valueEditProc : searchEditProc;
    // The property is set before the procedure is swapped, so the new one always finds it.
    SetPropW(box, kOldProcedure, reinterpret_cast<HANDLE>(GetWindowLongPtrW(box, GWLP_WNDPROC)));
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    // 13 px text in a 22 px box, scaled with the box; negative: character height.
    font = CreateFontW(-13 * height / 22, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0,
                       L"Segoe UI");
    // The control uses the font without owning it, so the caller must delete it only once the box
    // no longer needs it.
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SetFocus(box);
    return box;
}

std::wstring cutUtf16(std::wstring text, size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    size_t keep = maxUnits;
    // A high surrogate in the last kept place would lose its other half, so it is dropped too. One
    // letter followed by a pair is 3 units; cut to 2, only the letter remains.
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    return text;
}

std::wstring readEditBoxText(HWND box, size_t maxUnits) {
    const int length = GetWindowTextLengthW(box);
    if (length <= 0) return {};
    // One unit more for the closing zero that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(box, text.data(), length + 1);
    // The length asked for beforehand may exceed the real one, so the text is trimmed to the count
    // actually copied, which also removes the zero.
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return cutUtf16(std::move(text), maxUnits);
}
