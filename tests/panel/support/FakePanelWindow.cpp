// FakePanelWindow and the window factory that hands it to panels under test.
#include "tests/panel/support/FakePanelWindow.h"

namespace {
// Records what a panel asks of its window and answers menus and file dialogs from queues filled by
// the test. Modal calls store the request first, then run the test's hook, and take any answer
// last, so the hook can still inspect the request or queue a choice. newest points to the latest
// window the factory made without owning it; ownership goes to the caller through the unique_ptr.
FakePanelWindow* newest = nullptr;

std::unique_ptr<PanelWindow> makeFake(void*, int width, int height, PanelEvents* events) {
    auto window = std::make_unique<FakePanelWindow>(width, height, events);
    newest = window.get();
    return window;
}
}  // namespace

// alive is shared, so whoever copied the pointer can still read false after the window is gone.
FakePanelWindow::~FakePanelWindow() {
    *alive = false;
    // Destroying an older window must not hide a newer one.
    if (newest == this) newest = nullptr;
}

void FakePanelWindow::setMouseCapture(bool on) {
    if (on) {
        captured = true;
        return;
    }
    // Releasing a capture that is not held sends no mouse-up.
    if (!captured) return;
    // Cleared before the event goes out, so a release made inside onMouseUp() returns at the check
    // above instead of recursing.
    captured = false;
    events->onMouseUp();   // Win32 reports the lost capture as WM_CAPTURECHANGED: a nested mouse-up
}

void FakePanelWindow::resize(int w, int h) {
    width = w;
    height = h;
    resizes.emplace_back(w, h);
}

void FakePanelWindow::modal() {
    if (duringModal) duringModal();
}

int FakePanelWindow::showPopupMenu(const std::vector<MenuItem>& items, int x, int y) {
    menus.push_back({items, x, y});
    modal();
    if (menuChoices.empty()) return 0;
    const int choice = menuChoices.front();
    menuChoices.pop_front();
    return choice;
}

void FakePanelWindow::beginTextEdit(const std::wstring& text, int x, int y, int w, int h) {
    textBoxOpen = true;
    textBoxText = text;
    textBoxRect = {x, y, w, h};
}

std::wstring FakePanelWindow::endTextEdit() {
    // Ending a box that is not open gives an empty string, even if textBoxText still holds earlier
    // text.
    if (!textBoxOpen) return {};
    textBoxOpen = false;
    // Returns at most 63 characters, however much text the test put into the box.
    return textBoxText.substr(0, 63);
}

void FakePanelWindow::beginSearchBox(const std::wstring& text, int, int, int, int) {
    searchOpen = true;
    searchText = text;
}

std::string FakePanelWindow::openFileDialog(const std::vector<std::string>& extensions) {
    openDialogs.push_back(extensions);
    modal();
    if (dialogPaths.empty()) return {};
    std::string path = dialogPaths.front();
    dialogPaths.pop_front();
    return path;
}

std::string FakePanelWindow::saveFileDialog(const std::string& folder, const std::string& fileName,
                                            const std::string& extension) {
    saveDialogs.push_back({folder, fileName, extension});
    modal();
    if (dialogPaths.empty()) return {};
    std::string path = dialogPaths.front();
    dialogPaths.pop_front();
    return path;
}

void FakePanelWindow::showMessage(const wchar_t* text) {
    // Null is recorded as an empty message, since a std::wstring cannot be built from a null
    // pointer.
    messages.emplace_back(text ? text : L"");
    modal();
}

void FakePanelWindow::dragFileOut(const std::string& path) {
    drags.push_back(path);
    modal();
}

void installFakePanelWindows() { setPanelWindowFactory(&makeFake); }
void restorePanelWindows() { setPanelWindowFactory(nullptr); }
FakePanelWindow* lastFakeWindow() { return newest; }
