// The window layer's platform helpers answered from FakePlatform.
#include "tests/panel/support/FakePlatform.h"

#include "winpanel/Clipboard.h"
#include "winpanel/Settings.h"
#include "winpanel/ShellFolders.h"
#include "winpanel/SystemInfo.h"

#include <algorithm>

namespace {
// Keeps settings, clock, folders, clipboard and shell requests in one struct that the helper
// functions read and write and that tests fill or inspect. The struct lives as long as the
// program, so resetFakePlatform() has to run between tests. It restores every default, including
// empty folder paths, so a test sets its folders after the reset.
FakePlatform platform;

// Turns each byte into one wide character without decoding UTF-8, so test paths have to be ASCII.
std::wstring widened(std::string_view text) { return std::wstring(text.begin(), text.end()); }
}  // namespace

FakePlatform& fakePlatform() { return platform; }
void resetFakePlatform() { platform = FakePlatform{}; }

int readSetting(const char* name, int defaultValue) {
    // Uses find() because operator[] would add an entry for a setting that was only read.
    const auto it = platform.settings.find(name);
    return it == platform.settings.end() ? defaultValue : it->second;
}
void writeSetting(const char* name, int value) { platform.settings[name] = value; }

int getSystemDpiPercent() { return platform.dpiPercent; }
// Adding 48, half of 96, rounds to the nearest percent: 120 DPI gives 12048 / 96 = 125.
int dpiToPercent(int dpi) { return (dpi * 100 + 48) / 96; }
uint32_t getTickCountMs() { return platform.tickMs; }

std::string getDocumentsFolder() { return platform.documentsFolder; }
std::string getAppDataFolder() { return platform.appDataFolder; }
std::string getTempFolder() { return platform.tempFolder; }
void shellOpen(const std::string& path) { platform.shellOpened.push_back(path); }
void showInExplorer(const std::string& path) { platform.shownInExplorer.push_back(path); }
std::wstring toShellPath(std::string_view utf8Path) {
    std::wstring path = widened(utf8Path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}
std::string folderFromShellAnswer(long result, const wchar_t* buffer) {
    // A negative result is a failed HRESULT, and the buffer is then not read.
    if (result < 0 || buffer == nullptr) return {};
    std::wstring folder(buffer);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // A bare drive does not count as a folder: "C:\" is trimmed to "C:", two characters, and gives
    // an empty answer.
    return folder.size() <= 2 ? std::string() : std::string(folder.begin(), folder.end());
}
ShellCommand explorerSelectCommand(std::string_view utf8Path) {
    // The quotes keep a path with spaces together as one argument.
    return {L"explorer.exe", L"/select,\"" + toShellPath(utf8Path) + L"\""};
}

std::string getClipboardText() { return platform.clipboardWorks ? platform.clipboard : std::string(); }
bool setClipboardText(const std::string& text) {
    // A clipboard that does not work keeps its old text and reports the failure.
    if (!platform.clipboardWorks) return false;
    platform.clipboard = text;
    return true;
}
std::string textOfUnicodeBlock(void*) { return {}; }
