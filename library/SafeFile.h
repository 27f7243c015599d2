// Whole-file reading with a size cap, and saving that never destroys the file it replaces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Reads the whole file; false when it cannot be opened or read, or holds more than maxBytes
// (refused before it is read whole). `out` is untouched on failure.
bool readFileCapped(const std::string& pathUtf8, std::size_t maxBytes, std::vector<unsigned char>& out);

// Creates the parent folder of path with all missing parents; failures are left to the open.
void createParentFolders(const std::string& pathUtf8);

// Writes `size` bytes to a file and closes it; true only when every write and the close worked.
using TempFileWriter = bool (*)(const std::filesystem::path& path, const unsigned char* data, std::size_t size);
bool writeWholeFile(const std::filesystem::path& path, const unsigned char* data, std::size_t size);

// Writes a temporary file beside path, then renames it over path. On any failure the temporary
// file is removed, an existing file at path is left as it was and the result is false. `writer`
// is the seam through which tests simulate a full disk.
bool replaceFile(const std::filesystem::path& path, const unsigned char* data, std::size_t size,
                 TempFileWriter writer = writeWholeFile);
bool replaceFile(const std::string& pathUtf8, const std::vector<unsigned char>& bytes);
