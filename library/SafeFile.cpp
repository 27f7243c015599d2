// Capped reads and replace-by-rename saves.
#include "library/SafeFile.h"

#include <fstream>
#include <system_error>

#include "library/Utf8Path.h"

namespace {

// Reads files up to a size cap, and saves by writing a temporary file that is renamed over the
// target. Reading checks the reported size first, counts again while it reads in chunks, and sets
// out only at the end. Saving leaves the old file in place until the writer has reported success
// for the new one, and a failed save tries to remove the temporary file.
constexpr std::size_t kReadChunk = 65536;

std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    // Appending to the full file name keeps the temporary file in the target's own folder, as a
    // rename generally cannot cross volumes.
    temp += u8".saving";
    return temp;
}

}  // namespace

bool readFileCapped(const std::string& pathUtf8, std::size_t maxBytes, std::vector<unsigned char>& out) {
    std::filesystem::path path;
    if (!pathFromUtf8(pathUtf8, path)) return false;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    const auto size = std::filesystem::file_size(path, error);
    // When the size cannot be told the read still goes ahead, and the counting below enforces the
    // cap.
    if (!error && size > maxBytes) return false;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) return false;
        std::vector<unsigned char> bytes;
        // The file may grow while it is read: stop one chunk past the cap at the latest.
        while (bytes.size() <= maxBytes) {
            const std::size_t old = bytes.size();
            bytes.resize(old + kReadChunk);
            file.read(reinterpret_cast<char*>(bytes.data() + old), static_cast<std::streamsize>(kReadChunk));
            // Cuts the buffer back to what arrived, as the last chunk is usually short.
            bytes.resize(old + static_cast<std::size_t>(file.gcount()));
            // The end of file is tested first because a short last read sets the fail bit too, and
            // would otherwise count as an error.
            if (file.eof()) break;
            if (!file) return false;
        }
        if (bytes.size() > maxBytes) return false;
        out = std::move(bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void createParentFolders(const std::string& pathUtf8) {
    std::filesystem::path path;
    if (!pathFromUtf8(pathUtf8, path) || !path.has_parent_path()) return;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
}

bool writeWholeFile(const std::filesystem::path& path, const unsigned char* data, std::size_t size) {
    try {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes the buffer, so a write that fails only at that point still shows in the
        // test below.
        file.close();
        return !file.fail();
    } catch (...) {
        return false;
    }
}

bool replaceFile(const std::filesystem::path& path, const unsigned char* data, std::size_t size,
                 TempFileWriter writer) {
    std::error_code error;
    // A folder at the target is refused before anything is written.
    if (std::filesystem::is_directory(path, error)) return false;
    const std::filesystem::path temp = temporaryBeside(path);
    if (writer(temp, data, size)) {
        std::filesystem::rename(temp, path, error);
        if (!error) return true;
    }
    // Reached when either the writer or the rename failed. The folder test matters because remove
    // would also delete an empty folder of that name.
    if (!std::filesystem::is_directory(temp, error)) std::filesystem::remove(temp, error);
    return false;
}

bool replaceFile(const std::string& pathUtf8, const std::vector<unsigned char>& bytes) {
    std::filesystem::path path;
    if (!pathFromUtf8(pathUtf8, path)) return false;
    return replaceFile(path, bytes.data(), bytes.size());
}
