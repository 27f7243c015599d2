// Popup menus, file dialogs and message boxes: what the window hands the system and returns.
#include "PanelWindowFixture.h"

#include "winpanel/PopupMenu.h"

namespace {

// What the system was asked to show; each seam answers with a canned result.
struct Shown {
    HMENU menu = nullptr;
    UINT flags = 0;
    POINT at = {};
    HWND owner = nullptr;
    // The value recordMenu returns in place of the user's choice. Nothing in this file clears the
    // shared record between tests, so each test sets the answer it depends on before calling the
    // panel.
    int answer = 0;
    std::vector<std::wstring> labels;
    std::wstring filter;
    std::wstring initialFolder;
    std::wstring proposedFile;
    std::wstring defaultExtension;
    DWORD dialogFlags = 0;
    const wchar_t* chosenFile = nullptr;  // null: cancelled
    std::wstring messageText;
    std::wstring messageCaption;
    UINT messageType = 0;
} shown;

// Reads the text by position, not by id, and returns at most 255 units.
std::wstring menuString(HMENU menu, UINT position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return text;
}

BOOL WINAPI recordMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    shown.menu = menu;
    shown.flags = flags;
    shown.at = {x, y};
    shown.owner = owner;
    shown.labels.clear();
    // The labels are copied while the menu is alive, because the panel destroys it before
    // showPopupMenu returns.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) shown.labels.push_back(menuString(menu, i));
    return shown.answer;
}

MenuItem item(int id, const wchar_t* text) {
    MenuItem made;
    made.id = id;
    made.text = text;
    return made;
}

// The tests address these items by position: 0 plain, 1 checked, 2 disabled, 3 separator, 4
// submenu, 5 column break. Inserting an item shifts the checks that follow it.
std::vector<MenuItem> sampleMenu() {
    MenuItem rock = item(12, L"Rock & Roll");
    rock.checked = true;
    MenuItem locked = item(13, L"Locked");
    locked.disabled = true;
    MenuItem line = item(0, L"ignored");
    line.separator = true;
    MenuItem sub = item(99, L"Category");
    sub.children = {item(21, L"Live"), item(22, L"Studio")};
    MenuItem column = item(14, L"Next column");
    column.columnBreak = true;
    return {item(11, L"Open a kit file..."), rock, locked, line, sub, column};
}

TEST_F(PanelWindowTest, PopupMenuIsBuiltFromTheItemTree) {
    HMENU menu = buildPopupMenu(sampleMenu());
    ASSERT_EQ(GetMenuItemCount(menu), 6);
    EXPECT_EQ(GetMenuItemID(menu, 0), 11u);
    EXPECT_EQ(menuString(menu, 1), L"Rock && Roll");  // shown as one ampersand, no mnemonic
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_SEPARATOR);
    HMENU sub = GetSubMenu(menu, 4);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_EQ(GetMenuItemID(sub, 1), 22u);
    EXPECT_TRUE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_MENUBARBREAK);
    // The plain first item is the counter-check: no state set on its neighbours may appear on it.
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED | MF_MENUBARBREAK));
    // buildPopupMenu leaves the menu to its caller. Destroying the top menu takes the attached
    // submenu with it.
    DestroyMenu(menu);
    EXPECT_EQ(menuLabel(L"Kick"), L"Kick");
    // Every ampersand is doubled by itself, so two become four.
    EXPECT_EQ(menuLabel(L"&&"), L"&&&&");
}

TEST_F(PanelWindowTest, PopupMenuTracksAtTheClientPointWithEitherButton) {
    // The real call would run its own message loop until somebody chose an item. The replacement
    // returns at once, so the test can look at the arguments.
    winPanelSystemCalls().trackPopupMenu = recordMenu;
    // 22 is the id of "Studio" inside the submenu, so the result shows that a nested choice comes
    // back unchanged.
    shown.answer = 22;
    EXPECT_EQ(panel->showPopupMenu(sampleMenu(), 120, 80), 22);
    EXPECT_EQ(shown.flags, static_cast<UINT>(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN));
    // The system expects screen coordinates while the panel takes client ones, so the expected
    // point is converted here in the same way.
    POINT expected = {120, 80};
    ClientToScreen(panelHandle(), &expected);
    EXPECT_EQ(shown.at.x, expected.x);
    EXPECT_EQ(shown.at.y, expected.y);
    EXPECT_EQ(shown.owner, panelHandle());
    EXPECT_EQ(shown.labels[4], L"Category");
    EXPECT_FALSE(IsMenu(shown.menu));  // destroyed with its submenus

    // With TPM_RETURNCMD, zero means that nothing was chosen, and the panel passes it on.
    shown.answer = 0;
    EXPECT_EQ(panel->showPopupMenu(sampleMenu(), 0, 0), 0);
}

TEST_F(PanelWindowTest, ARealPopupMenuChoosesByKeyboard) {
    // The menu's own loop reads these keys from the queue: down to the second item, then Enter.
    PostMessageW(panelHandle(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(panelHandle(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(panelHandle(), WM_KEYDOWN, VK_RETURN, 0);
    const std::vector<MenuItem> items = {item(31, L"First"), item(32, L"Second"),
                                         item(33, L"Third")};
    // The call does not return until the menu closes, so the keys had to be posted beforehand.
    // Nothing is highlighted at first: one Down selects "First", the next "Second", and Enter
    // returns 32.
    EXPECT_EQ(panel->showPopupMenu(items, 10, 10), 32);
    PostMessageW(panelHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(panel->showPopupMenu(items, 10, 10), 0);
}

BOOL WINAPI recordDialog(OPENFILENAMEW* dialog) {
    shown.owner = dialog->hwndOwner;
    // The filter is a run of zero-terminated strings closed by one more zero. The loop stops at
    // the first zero followed by another, and end + 2 keeps both. For "*.mid" given twice it stops
    // at index 11 and copies 13 units.
    const wchar_t* end = dialog->lpstrFilter;
    while (*end != 0 || *(end + 1) != 0) ++end;
    shown.filter.assign(dialog->lpstrFilter, end + 2);
    // A wide string cannot be built from a null pointer, so an absent folder or extension is
    // recorded as empty.
    shown.initialFolder = dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : L"";
    shown.defaultExtension = dialog->lpstrDefExt != nullptr ? dialog->lpstrDefExt : L"";
    // The same buffer carries the proposal in and the choice out, so the proposal must be recorded
    // before the copy below overwrites it.
    shown.proposedFile = dialog->lpstrFile;
    shown.dialogFlags = dialog->Flags;
    EXPECT_EQ(dialog->nMaxFile, 1024u);
    if (shown.chosenFile == nullptr) return FALSE;
    wcscpy(dialog->lpstrFile, shown.chosenFile);
    return TRUE;
}

TEST_F(PanelWindowTest, OpenDialogOffersOnePatternAndReturnsUtf8) {
    winPanelSystemCalls().getOpenFileName = recordDialog;
    shown.chosenFile = L"C:\\Kits\\\x00C4rger.tumbrello";
    EXPECT_EQ(panel->openFileDialog({"tumbrello", "tumbpad", "txt"}),
              "C:\\Kits\\\xC3\x84rger.tumbrello");
    // The length is given because the text contains zeros and would otherwise end at the first
    // one. Three patterns with two semicolons take 27 units; twice that with a zero each is 56,
    // and the closing zero makes 57.
    EXPECT_EQ(shown.filter, std::wstring(L"*.tumbrello;*.tumbpad;*.txt\0*.tumbrello;*.tumbpad;*.txt\0\0", 57));
    EXPECT_EQ(shown.owner, panelHandle());
    EXPECT_EQ(shown.proposedFile, L"");
    EXPECT_EQ(shown.dialogFlags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY));

    // A cancelled dialog comes back as an empty string, so callers need no separate flag.
    shown.chosenFile = nullptr;
    EXPECT_EQ(panel->openFileDialog({"tumbrello"}), "");
}

TEST_F(PanelWindowTest, SaveDialogStartsInTheFolderWithTheNameProposed) {
    winPanelSystemCalls().getSaveFileName = recordDialog;
    shown.chosenFile = L"C:\\Exports\\Groove.mid";
    EXPECT_EQ(panel->saveFileDialog("C:/users/me/Documents/Tumbrello", "Groove \xC3\x84", "mid"),
              "C:\\Exports\\Groove.mid");
    EXPECT_EQ(shown.filter, std::wstring(L"*.mid\0*.mid\0\0", 13));
    // The folder went in with forward slashes and must reach the dialog with backslashes.
    EXPECT_EQ(shown.initialFolder, L"C:\\users\\me\\Documents\\Tumbrello");
    EXPECT_EQ(shown.proposedFile, L"Groove \x00C4");
    EXPECT_EQ(shown.defaultExtension, L"mid");
    // Saving requires an existing folder and asks before replacing a file, where opening requires
    // the file itself. Both keep the process's current directory unchanged, which matters when the
    // panel runs inside another program.
    EXPECT_EQ(shown.dialogFlags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT));

    // A proposed name longer than the buffer is cut to 1,023 units.
    shown.chosenFile = nullptr;
    EXPECT_EQ(panel->saveFileDialog("C:/", std::string(2000, 'n'), "wav"), "");
    // The buffer holds 1,024 units, so 1,023 leave room for the terminating zero.
    EXPECT_EQ(shown.proposedFile, std::wstring(1023, L'n'));
}

int WINAPI recordMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    shown.owner = owner;
    shown.messageText = text;
    shown.messageCaption = caption;
    shown.messageType = type;
    return IDOK;
}

TEST_F(PanelWindowTest, MessageBoxIsOwnedByThePanelWithTheProgramCaption) {
    // A real message box would block the test until it was dismissed.
    winPanelSystemCalls().messageBox = recordMessage;
    panel->showMessage(L"The kit could not be saved in Documents/Tumbrello/Kits.");
    EXPECT_EQ(shown.owner, panelHandle());
    EXPECT_EQ(shown.messageText, L"The kit could not be saved in Documents/Tumbrello/Kits.");
    EXPECT_EQ(shown.messageCaption, L"Tumbrello");
    EXPECT_EQ(shown.messageType, static_cast<UINT>(MB_OK));
}

}  // namespace
