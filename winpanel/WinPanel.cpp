// The panel's Win32 child window: message dispatch, paint cycle, boxes, menus and dialogs.
#include "winpanel/WinPanel.h"

#include "winpanel/EditBox.h"
#include "winpanel/FileDrag.h"
#include "winpanel/PopupMenu.h"
#include "winpanel/ShellFolders.h"
#include "winpanel/TextConvert.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 33;
constexpr size_t kValueBoxUnits = 63;
constexpr size_t kSearchBoxUnits = 79;
constexpr size_t kDialogFileUnits = 1024;

// Set by registerPanelWindowClass and used for the window, its edit boxes and unregistering, so
// registration has to come before createPanelWindow.
HINSTANCE moduleInstance = nullptr;
PanelWindowFactory windowFactory = nullptr;

BOOL WINAPI systemTrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

const WinPanelSystemCalls kSystemCalls = {systemTrackPopupMenu, GetOpenFileNameW, GetSaveFileNameW,
                                          MessageBoxW};
// The table that menus, file dialogs and messages are called through. winPanelSystemCalls hands
// out a reference so entries can be replaced, and kSystemCalls keeps the originals for restoring
// them.
WinPanelSystemCalls systemCalls = kSystemCalls;

// The macros keep the sign: with the mouse captured, a point 5 pixels left of the window arrives
// as -5, where LOWORD would make it 65531.
float lowCoordinate(LPARAM lParam) { return static_cast<float>(GET_X_LPARAM(lParam)); }
float highCoordinate(LPARAM lParam) { return static_cast<float>(GET_Y_LPARAM(lParam)); }

bool contains(const RECT& outer, const DeviceRect& r) {
    return r.x >= outer.left && r.y >= outer.top && r.x + r.width <= outer.right &&
           r.y + r.height <= outer.bottom;
}

// In a 200 x 100 client, a rectangle at (-10, 20) sized 50 x 200 becomes (0, 20) sized 40 x 80.
// With no overlap the result is a default DeviceRect.
DeviceRect clipToClient(const DeviceRect& r, int clientWidth, int clientHeight) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, clientWidth);
    const int bottom = std::min(r.y + r.height, clientHeight);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

LPCWSTR systemCursor(int kind) {
    switch (kind) {
    case CursorKind::Hand: return IDC_HAND;
    case CursorKind::Cross: return IDC_CROSS;
    case CursorKind::SizeWE: return IDC_SIZEWE;
    case CursorKind::SizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

// "*.a;*.b", the filter's description and pattern alike.
std::wstring extensionPattern(const std::vector<std::string>& extensions) {
    std::wstring pattern;
    for (const std::string& extension : extensions) {
        pattern += pattern.empty() ? L"*." : L";*.";
        pattern += utf8ToWide(extension);
    }
    return pattern;
}

// One entry: description, zero, pattern, zero, zero.
std::wstring singleFilter(const std::wstring& pattern) {
    // For "*.mid" this builds *.mid, zero, *.mid, zero, zero. The zeros are appended as single
    // characters because a string literal would end at its first zero.
    std::wstring filter = pattern;
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
    filter += L'\0';
    return filter;
}

// No exception may unwind into the host's or the system's message loop: a message whose handling
// throws is dropped, and the back buffer with it, so that the next paint covers the whole panel.
LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* panel = static_cast<WinPanel*>(creation->lpCreateParams);
        panel->attach(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
    }
    auto* panel = reinterpret_cast<WinPanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (panel == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    try {
        return panel->handleMessage(message, wParam, lParam);
    } catch (...) {
        panel->dropBackBuffer();
        return 0;
    }
}

// BeginPaint and its EndPaint, however the paint between them ends.
struct PaintScope {
    HWND window;
    PAINTSTRUCT info{};
    HDC dc;
    explicit PaintScope(HWND w) : window(w), dc(BeginPaint(w, &info)) {}
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window, &info); }
};

}  // namespace

WinPanelSystemCalls& winPanelSystemCalls() { return systemCalls; }
void restoreWinPanelSystemCalls() { systemCalls = kSystemCalls; }

ATOM registerPanelWindowClass(HINSTANCE instance) {
    moduleInstance = instance;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // Without this style the second press of a double click would arrive as another
    // WM_LBUTTONDOWN, and doubleClick would never be true.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = panelWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kPanelWindowClass;
    return RegisterClassExW(&windowClass);
}

// Windows refuses while a window of the class still exists, so every panel has to be destroyed
// first.
bool unregisterPanelWindowClass() {
    return UnregisterClassW(kPanelWindowClass, moduleInstance) != FALSE;
}

void setPanelWindowFactory(PanelWindowFactory factory) { windowFactory = factory; }

std::unique_ptr<PanelWindow> createPanelWindow(void* parentWindow, int width, int height,
                                               PanelEvents* events) {
    if (windowFactory != nullptr) return windowFactory(parentWindow, width, height, events);
    // The object is made before the window because CreateWindowExW sends messages to it before
    // returning.
    auto panel = std::make_unique<WinPanel>(events);
    ensureGdiplusStarted();
    // WS_EX_ACCEPTFILES makes dropped files arrive as WM_DROPFILES, and WS_CLIPCHILDREN keeps the
    // copy in paint from drawing over the edit boxes.
    HWND window = CreateWindowExW(WS_EX_ACCEPTFILES, kPanelWindowClass, L"",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                  static_cast<HWND>(parentWindow), nullptr, moduleInstance,
                                  panel.get());
    // WM_NCCREATE attached the handle already; a window that could not be made leaves the object
    // without one, and every operation then does nothing.
    if (window != nullptr) SetTimer(window, kTimerId, kTimerPeriodMs, nullptr);
    return panel;
}

WinPanel::~WinPanel() {
    for (Delivery* d = deliveries; d != nullptr; d = d->outer) d->windowGone = true;
    if (hwnd != nullptr) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);  // no message reaches this object any more
        DestroyWindow(hwnd);                        // takes the boxes and the timer with it
        hwnd = nullptr;
    }
    valueBox = nullptr;
    searchBox = nullptr;
    // Freed also when the panel did not end its value edit before closing.
    if (valueFont != nullptr) DeleteObject(valueFont);
    if (searchFont != nullptr) DeleteObject(searchFont);
    dropBackBuffer();
}

void WinPanel::invalidateAll() {
    pendingRects.clear();   // the paint message for the whole window brings them too
    if (hwnd != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
}

void WinPanel::invalidateRect(const DeviceRect& r) {
    if (hwnd == nullptr) return;
    if (deliveries != nullptr) {   // presented when the message under way ends
        pendingRects.push_back(r);
        return;
    }
    const RECT area = {r.x, r.y, r.x + r.width, r.y + r.height};
    InvalidateRect(hwnd, &area, FALSE);
}

void WinPanel::setMouseCapture(bool on) {
    if (hwnd == nullptr) return;
    if (on)
        SetCapture(hwnd);
    else if (GetCapture() == hwnd)
        ReleaseCapture();  // WM_CAPTURECHANGED arrives as a nested onMouseUp
}

void WinPanel::setCursor(int kind) { SetCursor(LoadCursorW(nullptr, systemCursor(kind))); }

void WinPanel::resize(int width, int height) {
    // With the buffer gone, the next paint makes a new one and reports a full repaint, even when
    // the size has not changed.
    dropBackBuffer();
    if (hwnd != nullptr)
        SetWindowPos(hwnd, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int WinPanel::showPopupMenu(const std::vector<MenuItem>& items, int x, int y) {
    if (hwnd == nullptr) return 0;
    HMENU menu = buildPopupMenu(items);
    if (menu == nullptr) return 0;
    POINT corner = {x, y};
    ClientToScreen(hwnd, &corner);
    // Either button chooses; the command comes back as the result, no message is sent.
    const UINT flags = TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON;
    const int chosen = static_cast<int>(systemCalls.trackPopupMenu(menu, flags, corner.x, corner.y,
                                                                   hwnd));
    DestroyMenu(menu);
    return chosen;
}

void WinPanel::beginTextEdit(const std::wstring& text, int x, int y, int width, int height) {
    endTextEdit();
    if (hwnd == nullptr) return;
    valueBox = createEditBox(EditBoxKind::Value, hwnd, moduleInstance, text, x, y, width, height,
                             valueFont);
}

std::wstring WinPanel::endTextEdit() {
    if (valueBox == nullptr) return {};
    // Cleared first: the report the box posts when it loses the focus no longer matches.
    HWND box = valueBox;
    valueBox = nullptr;
    // Read while the control still exists, and the font is deleted only after the box that uses it
    // is destroyed.
    std::wstring text = readEditBoxText(box, kValueBoxUnits);
    DestroyWindow(box);
    if (valueFont != nullptr) DeleteObject(valueFont);
    valueFont = nullptr;
    return text;
}

void WinPanel::beginSearchBox(const std::wstring& text, int x, int y, int width, int height) {
    endSearchBox();
    if (hwnd == nullptr) return;
    searchBox = createEditBox(EditBoxKind::Search, hwnd, moduleInstance, text, x, y, width, height,
                              searchFont);
}

std::wstring WinPanel::getSearchText() {
    return searchBox != nullptr ? readEditBoxText(searchBox, kSearchBoxUnits) : std::wstring();
}

void WinPanel::focusSearchBox() {
    if (searchBox != nullptr && GetFocus() != searchBox) SetFocus(searchBox);
}

void WinPanel::endSearchBox() {
    if (searchBox == nullptr) return;
    HWND box = searchBox;
    // Cleared before the box is destroyed, so a WM_SEARCH_KEY from it fails the handle check in
    // handleMessage.
    searchBox = nullptr;
    DestroyWindow(box);
    if (searchFont != nullptr) DeleteObject(searchFont);
    searchFont = nullptr;
}

std::string WinPanel::openFileDialog(const std::vector<std::string>& extensions) {
    const std::wstring filter = singleFilter(extensionPattern(extensions));
    std::wstring file(kDialogFileUnits, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!systemCalls.getOpenFileName(&dialog)) return {};
    // The buffer keeps its full 1024 units; wideToUtf8 stops at the first zero and so returns the
    // path alone.
    return wideToUtf8(file);
}

std::string WinPanel::saveFileDialog(const std::string& folder, const std::string& fileName,
                                     const std::string& extension) {
    // The dialog structure holds only pointers, so these strings stay in named locals until the
    // call returns.
    const std::wstring filter = singleFilter(L"*." + utf8ToWide(extension));
    const std::wstring initialFolder = toShellPath(folder);
    const std::wstring defaultExtension = utf8ToWide(extension);
    std::wstring file = cutUtf16(utf8ToWide(fileName), kDialogFileUnits - 1);
    // The name was cut to at most 1023 units, so growing to 1024 leaves a closing zero and gives
    // the dialog room for the full path.
    file.resize(kDialogFileUnits, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initialFolder.c_str();
    // Appended when the user types a name without an extension: "song" is returned as "song.mid"
    // for "mid".
    dialog.lpstrDefExt = defaultExtension.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
    if (!systemCalls.getSaveFileName(&dialog)) return {};
    return wideToUtf8(file);
}

void WinPanel::showMessage(const wchar_t* text) {
    systemCalls.messageBox(hwnd, text != nullptr ? text : L"", L"Tumbrello", MB_OK);
}

void WinPanel::dragFileOut(const std::string& path) { runFileDrag(path); }

LRESULT WinPanel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        paint();
        return 0;
    }
    LRESULT result = 0;
    bool windowGone = false;
    {
        Delivery delivery(*this);
        result = deliver(message, wParam, lParam);
        windowGone = delivery.windowGone;
    }
    if (windowGone) return result;   // the panel closed this window meanwhile
    presentPending();
    return result;
}

LRESULT WinPanel::deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool shift = (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
    const bool ctrl = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        events->onTimer();
        return 0;
    case WM_MOUSEMOVE:
        if (!leaveArmed) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            leaveArmed = true;
        }
        events->onMouseMove(lowCoordinate(lParam), highCoordinate(lParam), shift);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        events->onMouseDown(lowCoordinate(lParam), highCoordinate(lParam), shift, ctrl,
                            message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        events->onMouseUp();
        return 0;
    case WM_RBUTTONDOWN:
        events->onRightClick(lowCoordinate(lParam), highCoordinate(lParam));
        return 0;
    case WM_MOUSEWHEEL: {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
        ScreenToClient(hwnd, &point);
        const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / 120.0f;
        events->onMouseWheel(static_cast<float>(point.x), static_cast<float>(point.y), notches,
                             shift);
        return 0;
    }
    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_MOUSELEAVE:
        leaveArmed = false;
        events->onMouseLeave();
        return 0;
    case WM_TEXT_EDIT_DONE:
        if (valueBox != nullptr && reinterpret_cast<HWND>(lParam) == valueBox)
            events->onTextEditDone(wParam != 0);
        return 0;
    case WM_SEARCH_KEY:
        if (searchBox != nullptr && reinterpret_cast<HWND>(lParam) == searchBox)
            events->onSearchKey(static_cast<int>(wParam));
        return 0;
    case WM_NCDESTROY: {
        HWND window = hwnd;
        forgetDestroyedWindows();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The host destroyed its window (and so this one) before the panel closed: keep no stale handles.
void WinPanel::forgetDestroyedWindows() {
    HWND window = hwnd;
    // Later messages for this window go straight to DefWindowProcW. The fonts and the back buffer
    // stay until the destructor frees them.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    hwnd = nullptr;
    valueBox = nullptr;
    searchBox = nullptr;
}

void WinPanel::dropFiles(HDROP drop) {
    // Asked for its length first, so a long path arrives whole and never names another file.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0) {
        // The length leaves out the closing zero, so one unit is added for it and resize drops it
        // again. Only the first of several files, index 0, is read.
        std::wstring name(static_cast<size_t>(length) + 1, L'\0');
        const UINT read = DragQueryFileW(drop, 0, name.data(), length + 1);
        if (read > 0) {
            name.resize(read);
            events->onFileDropped(wideToUtf8(name));
        }
    }
    DragFinish(drop);
}

DeviceRect WinPanel::paintBuffer(bool fullRepaint) {
    Gdiplus::Graphics graphics(buffer.gdiplusBitmap());
    const DeviceRect painted = events->onPaint({graphics, buffer.view()}, fullRepaint);
    graphics.Flush(Gdiplus::FlushIntentionSync);
    return painted;
}

void WinPanel::paint() {
    const PaintScope scope(hwnd);
    const PAINTSTRUCT& paintInfo = scope.info;
    HDC screen = scope.dc;
    RECT client = {};
    GetClientRect(hwnd, &client);
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    DeviceRect painted;
    if (clientWidth > 0 && clientHeight > 0) {
        bool fullRepaint = false;
        if (!buffer.hasSize(clientWidth, clientHeight)) {
            fullRepaint = true;
            // No buffer, no paint: the update region is validated by EndPaint, so nothing loops.
            if (!buffer.create(screen, clientWidth, clientHeight)) return;
        }
        painted = paintBuffer(fullRepaint);
        const RECT& update = paintInfo.rcPaint;
        BitBlt(screen, update.left, update.top, update.right - update.left,
               update.bottom - update.top, buffer.dc(), update.left, update.top, SRCCOPY);
    }
    // What the panel painted outside this update still has to reach the screen; outside the
    // client it never can, so it is clipped first or the window would repaint forever.
    painted = clipToClient(painted, clientWidth, clientHeight);
    if (!painted.isEmpty() && !contains(paintInfo.rcPaint, painted)) {
        const RECT area = {painted.x, painted.y, painted.x + painted.width, painted.y + painted.height};
        InvalidateRect(hwnd, &area, FALSE);
    }
}

// What the events of one message invalidated is painted and put on the screen as the message
// ends: the pixels a WM_PAINT of those rectangles would bring, without an invalidation and a paint
// message through the window system for every rectangle of every timer tick. A window that
// cannot show them now (hidden, minimised, no back buffer yet) is invalidated instead.
void WinPanel::presentPending() {
    if (pendingRects.empty()) return;
    std::vector<DeviceRect> rects;
    rects.swap(pendingRects);
    if (hwnd == nullptr) return;
    RECT client = {};
    GetClientRect(hwnd, &client);
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    if (area == nullptr) return;
    for (const DeviceRect& r : rects) {
        const DeviceRect c = clipToClient(r, client.right, client.bottom);
        if (c.isEmpty()) continue;
        HRGN piece = CreateRectRgn(c.x, c.y, c.x + c.width, c.y + c.height);
        if (piece != nullptr) CombineRgn(area, area, piece, RGN_OR);
        DeleteObject(piece);
    }
    RECT box = {};
    if (GetRgnBox(area, &box) != NULLREGION) {
        const bool showable = buffer.hasSize(client.right, client.bottom) && IsWindowVisible(hwnd) &&
                              !IsIconic(GetAncestor(hwnd, GA_ROOT));
        HDC screen = showable ? GetDC(hwnd) : nullptr;
        if (screen == nullptr) {
            InvalidateRgn(hwnd, area, FALSE);
        } else {
            present(screen, area, box, client);
            ReleaseDC(hwnd, screen);
        }
    }
    DeleteObject(area);
}

// As a paint's copy: the area through its box, and what the panel painted beyond that box too.
void WinPanel::present(HDC screen, HRGN area, const RECT& box, const RECT& client) {
    const DeviceRect painted = clipToClient(paintBuffer(false), client.right, client.bottom);
    SelectClipRgn(screen, area);
    BitBlt(screen, box.left, box.top, box.right - box.left, box.bottom - box.top, buffer.dc(), box.left, box.top,
           SRCCOPY);
    if (painted.isEmpty() || contains(box, painted)) return;
    SelectClipRgn(screen, nullptr);
    BitBlt(screen, painted.x, painted.y, painted.width, painted.height, buffer.dc(), painted.x, painted.y, SRCCOPY);
}
