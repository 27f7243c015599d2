// Folder listings for the library menus.
#include "library/LibraryScan.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "library/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// Lists library files and category folders. scanLibrary runs scanFolder on the top folder, which
// collects matching entries and, through an optional pointer, the direct subfolders; these are
// then sorted and scanned without that pointer, so the walk ends one level down. Each scan sorts
// its own finds before appending them, which keeps the groups apart in the result. Entries are
// ordered by UTF-8 bytes and scanned subfolders by UTF-16 units, while listCategoryFolders uses
// byte order. Errors while walking a folder arrive as error codes and shorten the listing.
bool lessAsBytes(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Without the casts, a platform with signed char would place bytes from 0x80 up before
        // ASCII.
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// UTF-16 order differs from UTF-8 byte order only where code points above U+FFFF (surrogates,
// D800-DFFF) meet code points from U+E000 to U+FFFF.
uint32_t utf16OrderKey(std::string_view text, std::size_t& at) {
    const int length = utf8SequenceLength(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    // A malformed byte (length 0) counts as one unit like ASCII, so the position moves on and the
    // loop in lessAsUtf16 ends.
    if (length <= 1) {
        ++at;
        return lead;
    }
    // The shifted mask leaves the lead byte's payload bits. For E2 82 AC the length is 3 and the
    // mask 0x0f, so the value grows from 0x2 to 0x82 to 0x20AC.
    uint32_t codePoint = lead & (0x7fu >> length);
    for (int k = 1; k < length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3fu);
    at += static_cast<std::size_t>(length);
    // U+1F600 gives 0xd800 + (0xf600 >> 10) = 0xd83d and so sorts before U+E000, although its code
    // point is larger.
    if (codePoint >= 0x10000) return 0xd800u + ((codePoint - 0x10000) >> 10);   // its high surrogate
    return codePoint;
}

bool lessAsUtf16(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t atA = i;
        const std::size_t atB = j;
        const uint32_t x = utf16OrderKey(a, i);
        const uint32_t y = utf16OrderKey(b, j);
        if (x != y) return x < y;
        // Same high surrogate: the full code points decide, which is the low surrogates' order.
        if (x >= 0xd800u && x <= 0xdbffu) {
            // atA and atB mark where each character began, so the slices hold the whole
            // characters. Equal ones let the loop go on to the next pair.
            const std::string_view ca = a.substr(atA, i - atA);
            const std::string_view cb = b.substr(atB, j - atB);
            if (ca != cb) return lessAsBytes(ca, cb);
        }
    }
    // At least one text has run out here, and the one with nothing left sorts first. When both
    // have ended neither is less, which std::sort needs for equal names.
    return a.size() - i < b.size() - j;
}

struct Subfolder {
    fs::path path;
    std::string name;
};

// The extension is the part of the file name from its last dot; a name that begins with its
// only dot has none.
bool hasExtension(const std::string& fileName, std::string_view extension, std::string& stem) {
    // "my.kit.tumbrello" has the extension ".tumbrello" and the stem "my.kit".
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    if (std::string_view(fileName).substr(dot) != extension) return false;
    stem = fileName.substr(0, dot);
    return true;
}

void scanFolder(const fs::path& folder, const std::string& category, std::string_view extension,
                std::vector<LibraryEntry>& result, std::vector<Subfolder>* subfolders) {
    std::vector<LibraryEntry> found;
    std::error_code error;
    // A missing or unreadable folder sets error, so the loop is skipped and this group stays
    // empty.
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    for (; !error && it != end; it.increment(error)) {
        std::string fileName;
        std::string pathText;
        // Entries are handed out as UTF-8 text, so one whose name or path does not convert is
        // passed over.
        if (!utf8FromPath(it->path().filename(), fileName) || !utf8FromPath(it->path(), pathText)) continue;
        std::string stem;
        // The extension is tested before the entry's type: a folder whose name carries it is
        // listed as an entry and not scanned as a category.
        if (hasExtension(fileName, extension, stem)) {
            found.push_back({std::move(pathText), std::move(stem), category});
        } else if (subfolders != nullptr) {
            std::error_code typeError;
            if (it->is_directory(typeError)) subfolders->push_back({it->path(), std::move(fileName)});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const LibraryEntry& a, const LibraryEntry& b) { return lessAsBytes(a.name, b.name); });
    for (LibraryEntry& entry : found) result.push_back(std::move(entry));
}

}  // namespace

std::vector<LibraryEntry> scanLibrary(const std::string& folderUtf8, const char* extension) {
    std::vector<LibraryEntry> result;
    fs::path folder;
    if (extension == nullptr || !pathFromUtf8(folderUtf8, folder)) return result;
    try {
        std::vector<Subfolder> subfolders;
        scanFolder(folder, std::string(), extension, result, &subfolders);
        std::sort(subfolders.begin(), subfolders.end(),
                  [](const Subfolder& a, const Subfolder& b) { return lessAsUtf16(a.name, b.name); });
        for (const Subfolder& sub : subfolders) scanFolder(sub.path, sub.name, extension, result, nullptr);
    } catch (...) {
        // Out of memory while listing: what was found so far is the listing.
    }
    return result;
}

std::vector<std::string> listCategoryFolders(const std::string& folderUtf8) {
    std::vector<std::string> names;
    fs::path folder;
    if (!pathFromUtf8(folderUtf8, folder)) return names;
    try {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        const fs::directory_iterator end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            std::string name;
            // typeError needs no check, since is_directory gives false on failure and the entry is
            // then left out.
            if (it->is_directory(typeError) && utf8FromPath(it->path().filename(), name)) names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end(), lessAsBytes);
    } catch (...) {
        // Unlike scanLibrary, which returns what it has, a failure here gives an empty list rather
        // than a partial or half-sorted one.
        names.clear();
    }
    return names;
}
