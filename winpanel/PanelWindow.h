// The panel's window: repaint requests, capture, pointer, size, menus, text boxes, dialogs,
// messages and file drag-out. Coordinates are device pixels of the client area.
#pragma once

#include "winpanel/CursorKind.h"
#include "winpanel/DeviceRect.h"
#include "winpanel/MenuItem.h"

#include <memory>
#include <string>
#include <vector>

class PanelEvents;

// Every operation belongs to the thread that created the window. The modal ones (menu, dialogs,
// message, drag-out) keep messages flowing, so onTimer and onPaint may arrive while they wait.
class PanelWindow {
public:
    // Destroys the native window, its text boxes and graphics resources; no event follows.
    virtual ~PanelWindow() = default;

    virtual void* getNativeHandle() = 0;
    virtual void invalidateAll() = 0;
    virtual void invalidateRect(const DeviceRect& r) = 0;
    // false releases the capture only when this window holds it (a nested onMouseUp follows).
    virtual void setMouseCapture(bool on) = 0;
    virtual void setCursor(int kind) = 0;
    // Keeps position and stacking order; the next paint is a full repaint.
    virtual void resize(int width, int height) = 0;
    // Top-left corner at client (x, y); the chosen id, 0 when dismissed.
    virtual int showPopupMenu(const std::vector<MenuItem>& items, int x, int y) = 0;
    // Replaces an open value box silently; the new one shows text centred, all selected, focused.
    virtual void beginTextEdit(const std::wstring& text, int x, int y, int width, int height) = 0;
    // The box's text (at most 63 UTF-16 units) and closes it; "" when none is open.
    virtual std::wstring endTextEdit() = 0;
    virtual void beginSearchBox(const std::wstring& text, int x, int y, int width, int height) = 0;
    // At most 79 UTF-16 units; "" when none is open.
    virtual std::wstring getSearchText() = 0;
    virtual void focusSearchBox() = 0;
    virtual void endSearchBox() = 0;
    // Extensions without the dot; the UTF-8 path of an existing file, "" when cancelled.
    virtual std::string openFileDialog(const std::vector<std::string>& extensions) = 0;
    // Asks before overwriting; the UTF-8 path, "" when cancelled.
    virtual std::string saveFileDialog(const std::string& folder, const std::string& fileName,
                                       const std::string& extension) = 0;
    // Modal, OK button, caption "Tumbrello".
    virtual void showMessage(const wchar_t* text) = 0;
    // Drags that existing file (UTF-8 path) to other programs as a copy; returns when the drag
    // ends. Nothing happens when the shell cannot take the file.
    virtual void dragFileOut(const std::string& path) = 0;
};

// The Win32 window (a child of parentWindow, width x height device pixels) delivering to events,
// which must outlive it. The window class must have been registered first.
std::unique_ptr<PanelWindow> createPanelWindow(void* parentWindow, int width, int height,
                                               PanelEvents* events);

// Lets tests run the panel against a window of their own; nullptr restores the Win32 window.
using PanelWindowFactory = std::unique_ptr<PanelWindow> (*)(void* parentWindow, int width,
                                                           int height, PanelEvents* events);
void setPanelWindowFactory(PanelWindowFactory factory);
