// A PanelWindow for panel tests that behaves like the Win32 one where the panel depends on it:
// releasing the capture delivers a nested mouse-up, modal calls keep "messages" flowing through a
// hook, and every request is recorded.
#pragma once

#include "winpanel/PanelEvents.h"
#include "winpanel/PanelWindow.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakePanelWindow final : public PanelWindow {
public:
    FakePanelWindow(int w, int h, PanelEvents* receiver) : width(w), height(h), events(receiver) {}
    ~FakePanelWindow() override;

    void* getNativeHandle() override { return this; }
    void invalidateAll() override { ++invalidateAllCount; }
    void invalidateRect(const DeviceRect& r) override { invalidated.push_back(r); }
    void setMouseCapture(bool on) override;
    void setCursor(int kind) override { cursor = kind; }
    void resize(int w, int h) override;
    int showPopupMenu(const std::vector<MenuItem>& items, int x, int y) override;
    void beginTextEdit(const std::wstring& text, int x, int y, int w, int h) override;
    std::wstring endTextEdit() override;
    void beginSearchBox(const std::wstring& text, int x, int y, int w, int h) override;
    std::wstring getSearchText() override { return searchText; }
    void focusSearchBox() override {}
    void endSearchBox() override { searchOpen = false; }
    std::string openFileDialog(const std::vector<std::string>& extensions) override;
    std::string saveFileDialog(const std::string& folder, const std::string& fileName,
                               const std::string& extension) override;
    void showMessage(const wchar_t* text) override;
    void dragFileOut(const std::string& path) override;

    // Scripted answers, taken in order; an empty queue answers 0 or "".
    std::deque<int> menuChoices;
    std::deque<std::string> dialogPaths;
    // Runs inside every modal call, as the message loop of a real modal call would deliver
    // timer ticks, paints or a host's close.
    std::function<void()> duringModal;

    // What the panel asked for.
    int width, height;
    int invalidateAllCount = 0;
    std::vector<DeviceRect> invalidated;
    bool captured = false;
    int cursor = 0;
    std::vector<std::pair<int, int>> resizes;
    struct ShownMenu {
        std::vector<MenuItem> items;
        int x, y;
    };
    std::vector<ShownMenu> menus;
    bool textBoxOpen = false;
    std::wstring textBoxText;   // what the "user" has typed into the open box
    DeviceRect textBoxRect;
    bool searchOpen = false;
    std::wstring searchText;
    std::vector<std::vector<std::string>> openDialogs;
    struct SaveDialog {
        std::string folder, fileName, extension;
    };
    std::vector<SaveDialog> saveDialogs;
    std::vector<std::wstring> messages;
    std::vector<std::string> drags;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

private:
    void modal();
    PanelEvents* events;
};

// Installs a factory that makes FakePanelWindows and remembers the newest one.
void installFakePanelWindows();
void restorePanelWindows();
// The window the newest panel made; null once that panel deleted it.
FakePanelWindow* lastFakeWindow();
