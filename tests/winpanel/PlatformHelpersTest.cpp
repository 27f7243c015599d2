// Registry settings, clipboard text, the user's folders, shell paths and the system DPI, run in
// the test run's throw-away Wine prefix.
#include "winpanel/Clipboard.h"
#include "winpanel/Settings.h"
#include "winpanel/ShellFolders.h"
#include "winpanel/SystemInfo.h"
#include "winpanel/TextConvert.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <thread>

namespace {

const wchar_t* const kKey = L"Software\\Tumbrello";

// The result is ignored, so deleting a value that does not exist is fine. Tests call this first as
// well as last, which clears anything an interrupted run left behind.
void deleteSetting(const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name); }

TEST(Settings, RoundTripsSignedValuesAndRefusesOtherTypes) {
    deleteSetting(L"Test scale");
    // Two different fallbacks are tried, since a single 0 could not be told from a stored zero.
    EXPECT_EQ(readSetting("Test scale", 0), 0);
    EXPECT_EQ(readSetting("Test scale", 125), 125);
    writeSetting("Test scale", 150);
    EXPECT_EQ(readSetting("Test scale", 0), 150);
    writeSetting("Test scale", -7);
    EXPECT_EQ(readSetting("Test scale", 0), -7);

    // Stored where every deliverable looks: a DWORD under HKCU\Software\Tumbrello.
    DWORD raw = 0;
    // The size goes in as the capacity of the buffer and comes back as the number of bytes
    // written, so it must be set before the call.
    DWORD size = sizeof(raw);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, L"Test scale", RRF_RT_REG_DWORD, nullptr, &raw,
                           &size),
              ERROR_SUCCESS);
    // The registry DWORD is unsigned, so -7 is stored as 2^32 - 7, which is 0xFFFFFFF9.
    EXPECT_EQ(raw, 0xFFFFFFF9u);

    const wchar_t text[] = L"150";
    // This replaces the number with a string under the same name. The string is not parsed: the
    // read below gives its fallback 42, not 150.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Test scale", REG_SZ, text, sizeof(text)),
              ERROR_SUCCESS);
    EXPECT_EQ(readSetting("Test scale", 42), 42);
    deleteSetting(L"Test scale");
}

TEST(Settings, NamesAreUtf8) {
    deleteSetting(L"Tempo \x00C4");
    writeSetting("Tempo \xC3\x84", 96);
    DWORD raw = 0;
    DWORD size = sizeof(raw);
    // The value was written under a UTF-8 name and is looked up by its UTF-16 form; bytes taken
    // over one by one would have created a different name.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, L"Tempo \x00C4", RRF_RT_REG_DWORD, nullptr,
                           &raw, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(raw, 96u);
    deleteSetting(L"Tempo \x00C4");
}

TEST(Clipboard, RoundTripsNonAsciiText) {
    // The sample covers sequences of two, three and four bytes; the last becomes a surrogate pair
    // in UTF-16. The line break has to come back as the same two characters.
    const std::string text = "Kit \xC3\x84rger / \xE3\x83\x89\xE3\x83\xA9\xE3\x83\xA0 \xF0\x9F\x8E\xB5\r\nline 2";
    ASSERT_TRUE(setClipboardText(text));
    EXPECT_EQ(getClipboardText(), text);
    // Empty text is a valid copy, not a failure, and replaces what was there before.
    ASSERT_TRUE(setClipboardText(""));
    EXPECT_EQ(getClipboardText(), "");
}

// A block as another program may hand it over: exactly its units, no zero at the end, and
// something other than zero right after it.
TEST(Clipboard, ReadsWithinTheBlockOfAnotherProgram) {
    const wchar_t units[] = L"Snare\x00E9";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64 * sizeof(wchar_t));
    ASSERT_NE(block, nullptr);
    auto* memory = static_cast<wchar_t*>(GlobalLock(block));
    // The whole block is filled with X first, so that after shrinking, a reader that runs past the
    // end meets letters and not a zero that would hide the mistake.
    for (int i = 0; i < 64; ++i) memory[i] = L'X';
    // Six units are the five letters and the accented one; the literal's own zero is left out on
    // purpose.
    std::memcpy(memory, units, 6 * sizeof(wchar_t));
    GlobalUnlock(block);
    block = GlobalReAlloc(block, 6 * sizeof(wchar_t), 0);  // shrinks in place on the heap
    ASSERT_NE(block, nullptr);
    // The block's size is the only limit a reader has when no zero ends the text, so the test
    // first makes sure that it is exactly 12 bytes.
    ASSERT_EQ(GlobalSize(block), 6 * sizeof(wchar_t));
    EXPECT_EQ(textOfUnicodeBlock(block), "Snare\xC3\xA9");
    GlobalFree(block);

    HGLOBAL terminated = GlobalAlloc(GMEM_MOVEABLE, 8 * sizeof(wchar_t));
    ASSERT_NE(terminated, nullptr);
    // The opposite case: the zero after three letters ends the text although the block goes on for
    // four more units.
    std::memcpy(GlobalLock(terminated), L"Hat\0junk", 8 * sizeof(wchar_t));
    GlobalUnlock(terminated);
    EXPECT_EQ(textOfUnicodeBlock(terminated), "Hat");
    GlobalFree(terminated);
}

TEST(Clipboard, GivesNothingWhileAnotherThreadHoldsItOpen) {
    ASSERT_TRUE(setClipboardText("held"));
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // The clipboard is opened for a message-only window of this second thread, so the main
        // thread's own attempts to open it are refused.
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
        OpenClipboard(window);
        SetEvent(opened);
        // The wait is limited to ten seconds, so the thread ends even if the signal never comes.
        WaitForSingleObject(done, 10000);
        CloseClipboard();
        DestroyWindow(window);
    });
    WaitForSingleObject(opened, 10000);
    EXPECT_EQ(getClipboardText(), "");
    EXPECT_FALSE(setClipboardText("refused"));
    SetEvent(done);
    // The thread must have closed the clipboard before the last read, and it uses the two events
    // by reference, so it is joined before they are closed.
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    // The refused write must not have emptied the clipboard on its way.
    EXPECT_EQ(getClipboardText(), "held");
}

bool isFolder(const std::string& utf8) {
    const DWORD attributes = GetFileAttributesW(utf8ToWide(utf8).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, including the directory bit, so a missing path
    // would pass as a folder without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(ShellFolders, FindsDocumentsApplicationDataAndTemp) {
    for (const std::string& folder : {getDocumentsFolder(), getAppDataFolder(), getTempFolder()}) {
        // More than three characters means more than a bare drive root, and it makes the index and
        // back() below valid.
        ASSERT_GT(folder.size(), 3u);
        EXPECT_EQ(folder[1], ':') << folder;
        EXPECT_NE(folder.back(), '\\') << folder;
        EXPECT_TRUE(isFolder(folder)) << folder;
    }
    EXPECT_NE(getDocumentsFolder(), getAppDataFolder());
}

TEST(ShellFolders, AnEmptyOrFailedAnswerIsNoFolder) {
    EXPECT_EQ(folderFromShellAnswer(S_OK, L"C:\\users\\me\\Documents"), "C:\\users\\me\\Documents");
    // One trailing backslash is dropped. A bare drive root gives no folder at all, and a failure
    // code wins even when a path came with it.
    EXPECT_EQ(folderFromShellAnswer(S_OK, L"C:\\users\\me\\Documents\\"), "C:\\users\\me\\Documents");
    EXPECT_EQ(folderFromShellAnswer(S_OK, L""), "");
    EXPECT_EQ(folderFromShellAnswer(S_OK, L"C:\\"), "");
    EXPECT_EQ(folderFromShellAnswer(S_FALSE, L""), "");
    EXPECT_EQ(folderFromShellAnswer(E_FAIL, L"C:\\users\\me\\Documents"), "");
    EXPECT_EQ(folderFromShellAnswer(S_OK, nullptr), "");
}

TEST(ShellFolders, ShellPathsUseBackslashes) {
    EXPECT_EQ(toShellPath("C:/users/me/Documents/Tumbrello/Kits"),
              L"C:\\users\\me\\Documents\\Tumbrello\\Kits");
    EXPECT_EQ(toShellPath("C:\\Temp/Tumbrello/Kick \xC3\x84.wav"), L"C:\\Temp\\Tumbrello\\Kick \x00C4.wav");
}

TEST(ShellFolders, FileManagerIsStartedByItsFullPath) {
    const ShellCommand command = explorerSelectCommand("C:/Exports/Live set/A01 Kick.wav");
    ASSERT_GT(command.program.size(), 3u);
    EXPECT_EQ(command.program[1], L':');
    // The tail compared is 13 units long: the backslash and the 12 characters of the file name.
    EXPECT_EQ(command.program.substr(command.program.size() - 13), L"\\explorer.exe");
    EXPECT_NE(GetFileAttributesW(command.program.c_str()), INVALID_FILE_ATTRIBUTES);
    // The quotes keep a path with spaces together as one argument.
    EXPECT_EQ(command.parameters, L"/select,\"C:\\Exports\\Live set\\A01 Kick.wav\"");
}

TEST(SystemInfo, DpiPercentOfTheSystem) {
    // The percentage is relative to 96 DPI: 120 * 100 / 96 = 125. A DPI of 0 counts as 100
    // percent.
    EXPECT_EQ(dpiToPercent(96), 100);
    EXPECT_EQ(dpiToPercent(120), 125);
    EXPECT_EQ(dpiToPercent(144), 150);
    EXPECT_EQ(dpiToPercent(192), 200);
    EXPECT_EQ(dpiToPercent(0), 100);
    // This prefix keeps Wine's default of 96 DPI.
    EXPECT_EQ(getSystemDpiPercent(), 100);
}

TEST(SystemInfo, TickClockAdvances) {
    // The tick counter is coarse (about 16 ms under Wine): sleep long enough that its steps
    // cannot hide a clock that does not count milliseconds.
    const uint32_t start = getTickCountMs();
    Sleep(200);
    // The limit lies 50 ms below the sleep, which leaves room for several coarse steps of the
    // counter.
    EXPECT_GE(getTickCountMs() - start, 150u);
}

}  // namespace
