// Category bundle writer and reader.
#include "library/CategoryBundle.h"

#include "library/BundleImage.h"
#include "library/FileNames.h"
#include "library/KitFile.h"
#include "library/KitImage.h"
#include "library/SafeFile.h"

// Saves a set of kit files as one bundle file and loads such a file back into kits. Writing reads
// each kit, turns it into bytes and lets buildBundleImage join them; reading runs the same path
// backwards through parseBundleImage and parseKitFile. Kits that cannot be read are skipped in
// both directions, and the call fails if none is left. Exceptions end as false.
bool writeCategoryBundle(const std::string& pathUtf8, const std::string& name,
                         const std::vector<std::string>& kitPaths) {
    if (name.size() > kMaxBundleNameBytes) return false;
    try {
        std::vector<std::vector<unsigned char>> records;
        for (const std::string& kitPath : kitPaths) {
            DrumKit kit;
            if (!readKitFile(kitPath, kit)) continue;
            // Counts only readable kits; one too many fails the whole call instead of dropping the
            // rest.
            if (records.size() == kMaxBundleKits) return false;
            records.push_back(kitFileBytes(kit));
        }
        std::vector<unsigned char> image;
        // Also refuses an empty list, before any folder or file is touched.
        if (!buildBundleImage(name, records, image)) return false;
        createParentFolders(pathUtf8);
        return replaceFile(pathUtf8, image);
    } catch (...) {
        return false;   // out of memory
    }
}

bool parseCategoryBundle(const unsigned char* bytes, std::size_t size, std::string& name, std::vector<DrumKit>& kits) {
    if (bytes == nullptr) return false;
    try {
        std::string storedName;
        std::vector<BundleRecord> records;
        if (!parseBundleImage(bytes, size, storedName, records)) return false;
        std::vector<DrumKit> read;
        for (const BundleRecord& record : records) {
            // A fresh kit for each record, so nothing carries over from a failed parse.
            DrumKit kit;
            if (parseKitFile(kit, record.data, record.size)) read.push_back(kit);
        }
        if (read.empty()) return false;
        name = sanitizeFileName(storedName.c_str());
        // Appends to the caller's list, while name is replaced.
        kits.insert(kits.end(), read.begin(), read.end());
        return true;
    } catch (...) {
        return false;
    }
}

bool readCategoryBundle(const std::string& pathUtf8, std::string& name, std::vector<DrumKit>& kits) {
    try {
        std::vector<unsigned char> bytes;
        if (!readFileCapped(pathUtf8, kMaxBundleFileBytes, bytes)) return false;
        // The records point into bytes, so the buffer must outlive this call.
        return parseCategoryBundle(bytes.data(), bytes.size(), name, kits);
    } catch (...) {
        return false;
    }
}
