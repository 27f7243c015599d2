// The user's folders and the shell: opening paths and showing a file in the file manager.
#pragma once

#include <string>
#include <string_view>

// UTF-8 paths without a trailing separator. "" when the shell cannot give the folder or gives an
// empty one: callers must check, or they would build paths at the root of a drive.
[[nodiscard]] std::string getDocumentsFolder();
[[nodiscard]] std::string getAppDataFolder();  // the roaming application-data folder
[[nodiscard]] std::string getTempFolder();     // the user's temporary folder

// Opens a folder in the file manager or a file in its program; nothing is reported.
void shellOpen(const std::string& path);
// Opens the file manager on the file's folder with the file selected; nothing is reported.
void showInExplorer(const std::string& path);

// The shell refuses forward slashes: every path handed to it goes through this.
std::wstring toShellPath(std::string_view utf8Path);

// What the shell answered for a folder, as the helpers return it: "" unless it succeeded with a
// non-empty path; a trailing separator is dropped.
std::string folderFromShellAnswer(long result, const wchar_t* buffer);

// The file manager started by its full path, for systems where the shell cannot select a file.
struct ShellCommand {
    std::wstring program;
    std::wstring parameters;
};
ShellCommand explorerSelectCommand(std::string_view utf8Path);
