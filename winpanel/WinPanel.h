// The Win32 child window behind PanelWindow: GDI+ back buffer, 33 ms timer, mouse, wheel and
// file-drop events, popup menus, the value and search boxes, dialogs, messages and drag-out.
#pragma once

#include "winpanel/BackBuffer.h"
#include "winpanel/PanelEvents.h"
#include "winpanel/PanelWindow.h"

#include <windows.h>
#include <commdlg.h>

// Posted by the edit boxes to the panel window; lParam is the box that sent it.
constexpr UINT WM_TEXT_EDIT_DONE = WM_APP;      // wParam 1 Enter, 0 Escape or loss of focus
constexpr UINT WM_SEARCH_KEY = WM_APP + 1;      // wParam 1 Up ... 6 Page Down

constexpr const wchar_t* kPanelWindowClass = L"TumbrelloPanel";

// Each deliverable registers the class when it starts or is loaded, before the first panel; the
// module instance is kept for every child window. The plug-ins unregister it when unloaded.
ATOM registerPanelWindowClass(HINSTANCE moduleInstance);
bool unregisterPanelWindowClass();

// The calls that run modal system UI, replaceable by tests; each defaults to the system call.
struct WinPanelSystemCalls {
    BOOL(WINAPI* trackPopupMenu)(HMENU menu, UINT flags, int x, int y, HWND owner);
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW* dialog);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW* dialog);
    int(WINAPI* messageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
};
WinPanelSystemCalls& winPanelSystemCalls();
void restoreWinPanelSystemCalls();

class WinPanel final : public PanelWindow {
public:
    explicit WinPanel(PanelEvents* receiver) : events(receiver) {}
    WinPanel(const WinPanel&) = delete;
    WinPanel& operator=(const WinPanel&) = delete;
    ~WinPanel() override;

    void* getNativeHandle() override { return hwnd; }
    void invalidateAll() override;
    void invalidateRect(const DeviceRect& r) override;
    void setMouseCapture(bool on) override;
    void setCursor(int kind) override;
    void resize(int width, int height) override;
    int showPopupMenu(const std::vector<MenuItem>& items, int x, int y) override;
    void beginTextEdit(const std::wstring& text, int x, int y, int width, int height) override;
    std::wstring endTextEdit() override;
    void beginSearchBox(const std::wstring& text, int x, int y, int width, int height) override;
    std::wstring getSearchText() override;
    void focusSearchBox() override;
    void endSearchBox() override;
    std::string openFileDialog(const std::vector<std::string>& extensions) override;
    std::string saveFileDialog(const std::string& folder, const std::string& fileName,
                               const std::string& extension) override;
    void showMessage(const wchar_t* text) override;
    void dragFileOut(const std::string& path) override;

    // Called by the class's window procedure: WM_NCCREATE attaches the handle.
    void attach(HWND window) { hwnd = window; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void dropBackBuffer() { buffer.release(); }

private:
    // A message being delivered to the events, however its handling ends: while it lasts what
    // they invalidate waits to be presented; windowGone tells it that the panel deleted this
    // window meanwhile.
    struct Delivery {
        explicit Delivery(WinPanel& w) : window(w), outer(w.deliveries) { w.deliveries = this; }
        ~Delivery() {
            if (!windowGone) window.deliveries = outer;
        }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;
        WinPanel& window;
        Delivery* outer;
        bool windowGone = false;
    };
    LRESULT deliver(UINT message, WPARAM wParam, LPARAM lParam);
    DeviceRect paintBuffer(bool fullRepaint);
    void paint();
    void presentPending();
    void present(HDC screen, HRGN area, const RECT& box, const RECT& client);
    void dropFiles(HDROP drop);
    void forgetDestroyedWindows();

    PanelEvents* events;
    HWND hwnd = nullptr;
    HWND valueBox = nullptr;
    HWND searchBox = nullptr;
    HFONT valueFont = nullptr;
    HFONT searchFont = nullptr;
    bool leaveArmed = false;
    BackBuffer buffer;
    Delivery* deliveries = nullptr;
    // Invalidated during the message under way, to be presented when it ends.
    std::vector<DeviceRect> pendingRects;
};
