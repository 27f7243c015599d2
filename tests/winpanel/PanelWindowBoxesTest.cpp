// The value box and the search box: how they open, report, end, cut their text and free fonts.
#include "PanelWindowFixture.h"

namespace {

using Log = std::vector<std::string>;

// Opens the panel's value and search boxes and drives them with window messages, then compares the
// recorded events with the text the panel returns. The boxes are found as EDIT children of the
// panel, and the search takes the first match, so it is used while a single box is open. The value
// box reports enter or cancel and stays open until the receiver ends it, which is also how its
// text is fetched. The search box reports navigation keys by number and is ended separately.
HWND openBox(HWND panel) { return FindWindowExW(panel, nullptr, L"EDIT", nullptr); }

// Holds up to 199 characters and the terminator; longer text would come back cut.
std::wstring boxText(HWND box) {
    wchar_t text[200] = {};
    GetWindowTextW(box, text, 200);
    return text;
}

TEST_F(PanelWindowTest, ValueBoxOpensCentredSelectedAndFocused) {
    panel->beginTextEdit(L"12.5 Hz", 30, 40, 120, 33);
    HWND box = openBox(panelHandle());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box), L"12.5 Hz");
    EXPECT_EQ(GetFocus(), box);
    EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & ES_CENTER);
    // The start is preset to 1 so that a message that wrote nothing would fail the check for 0.
    DWORD start = 1, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 7u);
    RECT placed;
    GetWindowRect(box, &placed);
    // Treats the rectangle as two points and converts both from screen to panel coordinates, the
    // ones beginTextEdit was given.
    MapWindowPoints(nullptr, panelHandle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.right - placed.left, 120);
    // -13 x 33 / 22 truncates to -19: the character height follows the box.
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -19);
    // The box claims all keys, so dialog handling does not take Enter or Escape from it.
    EXPECT_EQ(SendMessageW(box, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(PanelWindowTest, EnterAndEscapeEachReportOnceAndTheEndIsSilent) {
    for (const auto& [key, report] : {std::pair{VK_RETURN, "edit enter"}, {VK_ESCAPE, "edit cancel"}}) {
        // Each round must show just its own report.
        events.log.clear();
        std::wstring ended;
        // Ends the edit from inside the report, so the panel has to cope with its box being ended
        // while it is still calling the receiver.
        events.onEditDone = [&](bool) { ended = panel->endTextEdit(); };
        panel->beginTextEdit(L"440", 10, 10, 100, 22);
        HWND box = openBox(panelHandle());
        // Changed after opening, so the returned text has to come from the box and not from the
        // initial value.
        SetWindowTextW(box, L"880");
        SendMessageW(box, WM_KEYDOWN, key, 0);
        SendMessageW(box, WM_CHAR, key, 0);  // swallowed: no character, no beep
        pumpUntilIdle();
        // Waits a little longer so that a late second report would still reach the log.
        pumpFor(50);
        EXPECT_EQ(events.log, (Log{report})) << report;  // the focus loss on ending reports nothing
        EXPECT_EQ(ended, L"880");
        EXPECT_EQ(openBox(panelHandle()), nullptr);
    }
}

TEST_F(PanelWindowTest, MovingTheFocusAwayCancels) {
    panel->beginTextEdit(L"1", 10, 10, 100, 22);
    SetFocus(frame);
    pumpUntilIdle();
    EXPECT_EQ(events.log, (Log{"edit cancel"}));
    EXPECT_NE(openBox(panelHandle()), nullptr);  // still open: the receiver ends it
    EXPECT_EQ(panel->endTextEdit(), L"1");
}

TEST_F(PanelWindowTest, ABoxReplacedOrEndedNeverReportsLate) {
    panel->beginTextEdit(L"first", 10, 10, 100, 22);
    HWND first = openBox(panelHandle());
    PostMessageW(first, WM_KEYDOWN, VK_RETURN, 0);  // handled only after the box is replaced
    panel->beginTextEdit(L"second", 10, 40, 100, 22);
    pumpUntilIdle();
    // The queued Enter was meant for a box that is gone, so it must not end or report the second
    // one.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(events.log.empty());
    EXPECT_EQ(boxText(openBox(panelHandle())), L"second");

    EXPECT_EQ(panel->endTextEdit(), L"second");
    EXPECT_EQ(panel->endTextEdit(), L"");  // nothing open: nothing happens
    pumpUntilIdle();
    EXPECT_TRUE(events.log.empty());
}

TEST_F(PanelWindowTest, EndedTextIsCutTo63UnitsBetweenCharacters) {
    // One character stored as two UTF-16 units.
    const std::wstring pair = L"\xD83C\xDFB5";
    // With 61 units the pair ends exactly at 63 and only the y is lost. With 62 the pair would end
    // at 64, so it is dropped whole and 62 units remain.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {std::wstring(70, L'x'), std::wstring(63, L'x')},
        {std::wstring(63, L'x'), std::wstring(63, L'x')},
        {std::wstring(61, L'x') + pair + L"y", std::wstring(61, L'x') + pair},
        {std::wstring(62, L'x') + pair, std::wstring(62, L'x')},  // never half a pair
    };
    for (const auto& [typed, kept] : cases) {
        panel->beginTextEdit(L"", 10, 10, 100, 22);
        // Setting the text directly is not held back by an edit control's typing limit, so the cut
        // has to show in what endTextEdit returns.
        SetWindowTextW(openBox(panelHandle()), typed.c_str());
        EXPECT_EQ(panel->endTextEdit(), kept) << typed.size();
    }
}

TEST_F(PanelWindowTest, TheValueFontIsFreedWhenTheBoxEndsOrTheWindowGoes) {
    panel->beginTextEdit(L"1", 10, 10, 100, 22);
    // The handle must be fetched while the box exists; after the font is deleted its object type
    // reads as 0.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(openBox(panelHandle()), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    panel->endTextEdit();
    EXPECT_EQ(GetObjectType(font), 0u);

    panel->beginTextEdit(L"2", 10, 10, 100, 22);
    font = reinterpret_cast<HGDIOBJ>(SendMessageW(openBox(panelHandle()), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    // Destroying the panel with the box still open has to free the font as well.
    panel.reset();  // the panel forgot to end the edit
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST_F(PanelWindowTest, SearchBoxSendsNavigationKeysAndKeepsItsText) {
    panel->beginSearchBox(L"kick", 10, 10, 200, 22);
    HWND box = openBox(panelHandle());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & ES_CENTER);
    // The order of the keys gives reports 1 to 6: up, down, Enter, Escape, page up, page down.
    for (WPARAM key : {VK_UP, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT})
        SendMessageW(box, WM_KEYDOWN, key, 0);
    SetFocus(frame);  // the search box does not report losing the focus
    pumpUntilIdle();
    EXPECT_EQ(events.log, (Log{"search 1", "search 2", "search 3", "search 4", "search 5", "search 6"}));
    panel->focusSearchBox();
    EXPECT_EQ(GetFocus(), box);
    SetWindowTextW(box, std::wstring(90, L's').c_str());
    // Search text has its own limit: 90 units come back as 79.
    EXPECT_EQ(panel->getSearchText(), std::wstring(79, L's'));

    // Independent of the value box.
    panel->beginTextEdit(L"3", 10, 40, 100, 22);
    panel->endTextEdit();
    // Opening and ending a value box must leave the search box's window alive.
    EXPECT_TRUE(IsWindow(box));
    panel->endSearchBox();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(panel->getSearchText(), L"");
}

}  // namespace
