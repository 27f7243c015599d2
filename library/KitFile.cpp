// Kit file writer and readers.
#include "library/KitFile.h"

#include <cstring>
#include <string_view>

#include "engine/ByteStream.h"
#include "engine/FxStatesBlock.h"
#include "engine/KitBinary.h"
#include "library/KitText.h"
#include "library/SafeFile.h"

static_assert(kKitBinarySize + kFxStatesBlockSize == kKitFileSize);

std::vector<unsigned char> kitFileBytes(const DrumKit& kit) {
    std::vector<unsigned char> bytes = writeKitBinary(kit);
    bytes.reserve(bytes.size() + kFxStatesBlockSize);
    ByteWriter out(bytes);
    writeFxStatesBlock(out, kit);
    return bytes;
}

bool writeKitFile(const std::string& pathUtf8, const DrumKit& kit) {
    try {
        createParentFolders(pathUtf8);
        return replaceFile(pathUtf8, kitFileBytes(kit));
    } catch (...) {
        return false;   // out of memory for the image
    }
}

bool parseKitFile(DrumKit& out, const unsigned char* bytes, std::size_t length) {
    if (bytes == nullptr) return false;
    DrumKit kit;
    std::size_t consumed = 0;
    if (!readKitBinary(bytes, length, kit, &consumed) || consumed > length) return false;
    // A damaged block never fails the file: the kit keeps its derived FX states.
    readFxStatesBlock(bytes + consumed, length - consumed, kit);
    out = kit;
    return true;
}

bool parseKitFileContents(const unsigned char* bytes, std::size_t length, DrumKit& out) {
    if (bytes == nullptr) return false;
    const std::size_t prefixLength = std::strlen(kKitTextPrefix);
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
