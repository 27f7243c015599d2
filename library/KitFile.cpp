// Kit file writer and readers.
#include "library/KitFile.h"

#include <cstring>
#include <string_view>

#include "library/KitText.h"
#include "library/SafeFile.h"

// Saves a kit as its binary image and loads one from either form a kit file may take. Reading
// passes the capped file contents to parseKitFileContents, which looks at the leading bytes to
// choose between the text reader and the image parser. Writing makes the parent folders first,
// because replaceFile puts its temporary file in the same folder.
bool writeKitFile(const std::string& pathUtf8, const DrumKit& kit) {
    try {
        createParentFolders(pathUtf8);
        return replaceFile(pathUtf8, kitFileBytes(kit));
    } catch (...) {
        return false;   // out of memory for the image
    }
}

bool parseKitFileContents(const unsigned char* bytes, std::size_t length, DrumKit& out) {
    if (bytes == nullptr) return false;
    const std::size_t prefixLength = std::strlen(kKitTextPrefix);
    // The prefix must stand at the very first byte here, although readKitText itself would also
    // find one further in.
    if (length > prefixLength && std::memcmp(bytes, kKitTextPrefix, prefixLength) == 0) {
        return readKitText(std::string_view(reinterpret_cast<const char*>(bytes), length), out);
    }
    return parseKitFile(out, bytes, length);
}

bool readKitFile(const std::string& pathUtf8, DrumKit& out) {
    try {
        std::vector<unsigned char> bytes;
        if (!readFileCapped(pathUtf8, kMaxKitFileBytes, bytes)) return false;
        return parseKitFileContents(bytes.data(), bytes.size(), out);
    } catch (...) {
        return false;
    }
}
