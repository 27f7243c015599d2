// Folders from the shell, opening paths, and selecting a file in the file manager.
#include "winpanel/ShellFolders.h"

#include "winpanel/TextConvert.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

namespace {

std::string shellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};  // stays empty unless the shell fills it
    const HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    return folderFromShellAnswer(result, buffer);
}

std::wstring windowsFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    // On success the length leaves out the terminator; a buffer too small gives the size needed
    // instead, so MAX_PATH or more means there is no path to use.
    if (length == 0 || length >= MAX_PATH) return L"C:\\Windows";
    std::wstring folder(buffer, length);
    // Only a folder at a drive's root ends in a backslash; explorerSelectCommand adds its own
    // before the program name.
    if (folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool selectWithShell(const std::wstring& shellPath) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(shellPath.c_str(), nullptr, &item, 0, nullptr))) return false;
    const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    // The parsed item list is allocated for the caller, so it is freed whether or not the
    // selection worked.
    CoTaskMemFree(item);
    return SUCCEEDED(result);
}

}  // namespace

std::wstring toShellPath(std::string_view utf8Path) {
    std::wstring path = utf8ToWide(utf8Path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string folderFromShellAnswer(long result, const wchar_t* buffer) {
    if (FAILED(result) || buffer == nullptr) return {};
    std::wstring_view folder(buffer);
    // "D:\Data\" becomes "D:\Data", while "D:\" shrinks to "D:" and is refused by the size check
    // below.
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.remove_suffix(1);
    // A drive alone ("C:") would put the library at the root of the drive.
    if (folder.size() <= 2) return {};
    return wideToUtf8(folder);
}

std::string getDocumentsFolder() { return shellFolder(CSIDL_PERSONAL); }

std::string getAppDataFolder() { return shellFolder(CSIDL_APPDATA); }

std::string getTempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW returns the needed size when the buffer is too small, which shows as a length
    // above MAX_PATH.
    if (length == 0 || length > MAX_PATH) return {};
    return folderFromShellAnswer(S_OK, buffer);
}

void shellOpen(const std::string& path) {
    const std::wstring shellPath = toShellPath(path);
    if (shellPath.empty()) return;
    ShellExecuteW(nullptr, L"open", shellPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

ShellCommand explorerSelectCommand(std::string_view utf8Path) {
    // The quotes keep a path with spaces or commas in one piece: C:/My Files/a.txt gives
    // /select,"C:\My Files\a.txt".
    return {windowsFolder() + L"\\explorer.exe",
            L"/select,\"" + toShellPath(utf8Path) + L"\""};
}

void showInExplorer(const std::string& path) {
    const std::wstring shellPath = toShellPath(path);
    if (shellPath.empty()) return;
    // explorer.exe is started only when the shell could not parse the path or open the folder.
    if (selectWithShell(shellPath)) return;
    const ShellCommand command = explorerSelectCommand(path);
    ShellExecuteW(nullptr, L"open", command.program.c_str(), command.parameters.c_str(), nullptr,
                  SW_SHOWNORMAL);
}
