// A scratch folder with a non-ASCII name for file tests, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Gives file tests a scratch folder and helpers that move between UTF-8 text, filesystem paths and
// file contents. Text goes through char8_t strings in both directions, so names don't depend on
// the platform's narrow encoding. TempFolder makes its folder on construction and deletes it on
// destruction, so files needed by a test must be used while the object lives.
inline std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

inline std::filesystem::path u8path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string units = path.u8string();
    return std::string(units.begin(), units.end());
}

// Binary mode and stream buffer iterators keep line ends and whitespace as they are. A file that
// can't be opened gives an empty vector, the same as an empty file.
inline std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creates missing parent folders and replaces earlier content. Write errors aren't reported, so
// tests notice them only when they read the file back.
inline void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    writeBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // Two random numbers keep test runs at the same time from sharing a folder.
        const std::string name = utf8(u8"tumbrello-Prüfung-") + std::to_string(random()) + "-" + std::to_string(random());
        root = std::filesystem::temp_directory_path() / u8path(name);
        std::filesystem::create_directories(root);
    }
    // Write permission is restored first, since entries can't be removed from a read-only folder.
    // The error_code overloads report failures without throwing, which matters in a destructor.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would own the same folder, and the first destructor would delete it under the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Full path of a UTF-8 relative path inside the folder.
    std::filesystem::path at(std::string_view relative) const { return root / u8path(relative); }
    std::string text(std::string_view relative) const { return pathText(at(relative)); }

    std::filesystem::path root;
};
