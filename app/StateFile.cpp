// The state file: the engine's state chunk kept in the roaming application-data folder, read at
// start and replaced atomically through a temporary file whenever it changed.
#include "app/App.h"
#include "winpanel/ShellFolders.h"
#include "winpanel/TextConvert.h"

namespace {

bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A file larger than any state chunk is no state of ours and is not read whole.
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxStateChunkLength;
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
    }
    CloseHandle(file);
    if (ok) out = std::move(bytes);
    return ok;
}

}  // namespace

std::wstring getStateFilePath() {
    const std::string appData = getAppDataFolder();
    if (appData.empty()) return {};
    const std::wstring folder = utf8ToWide(appData) + L"\\Tumbrello";
    CreateDirectoryW(folder.c_str(), nullptr);   // it may exist already
    return folder + L"\\Standalone.state";
}

bool replaceFileAtomically(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    const std::wstring temporary = path + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // The data must be on the disk before the rename makes it the state file.
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool App::loadStateFile() {
    std::vector<uint8_t> bytes;
    if (stateFilePath.empty() || !readWholeFile(stateFilePath, bytes)) return false;
    if (!engine.loadState(bytes.data(), bytes.size())) return false;
    lastSavedState = std::move(bytes);
    return true;
}

void App::saveStateFile() {
    if (stateFilePath.empty()) return;
    std::vector<uint8_t> bytes = engine.saveState();
    if (bytes.empty() || bytes == lastSavedState) return;
    if (replaceFileAtomically(stateFilePath, bytes)) lastSavedState = std::move(bytes);
}
