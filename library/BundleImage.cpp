// Category bundle container.
#include "library/BundleImage.h"

#include <algorithm>

namespace {

// Packs kit file images into one block of bytes and finds them again. Both directions share one
// layout: magic, name length, name, record count, then each record behind its length, all numbers
// through appendU32 and readU32. Each fills its result locally and hands it over only after the
// last check.
uint32_t readU32(const unsigned char* at) {
    // Widened before shifting, because a byte promotes to int and a top byte of 128 or more
    // shifted by 24 would not fit.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

void appendU32(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

bool buildBundleImage(std::string_view name, const std::vector<std::vector<unsigned char>>& records,
                      std::vector<unsigned char>& out) {
    if (name.size() > kMaxBundleNameBytes || records.empty() || records.size() > kMaxBundleKits) return false;
    std::vector<unsigned char> image(kBundleMagic, kBundleMagic + kBundleMagicBytes);
    appendU32(image, static_cast<uint32_t>(name.size()));
    image.insert(image.end(), name.begin(), name.end());
    appendU32(image, static_cast<uint32_t>(records.size()));
    for (const std::vector<unsigned char>& record : records) {
        // The length prefix is 32 bits wide, so a larger size would be stored truncated.
        if (record.size() > UINT32_MAX) return false;
        appendU32(image, static_cast<uint32_t>(record.size()));
        image.insert(image.end(), record.begin(), record.end());
    }
    out = std::move(image);
    return true;
}

bool parseBundleImage(const unsigned char* bytes, std::size_t size, std::string& name,
                      std::vector<BundleRecord>& records) {
    // 16 is the smallest header: 8 bytes of magic, 4 of name length and 4 of record count.
    if (size < 16 || !std::equal(bytes, bytes + kBundleMagicBytes, kBundleMagic)) return false;
    const std::size_t nameBytes = readU32(bytes + 8);
    // The 200-byte limit is tested first, which also keeps the sum from wrapping.
    if (nameBytes > kMaxBundleNameBytes || 16 + nameBytes > size) return false;
    const std::size_t count = readU32(bytes + 12 + nameBytes);
    // Tested before reserve, so a damaged count cannot ask for a huge allocation. A count of 0
    // passes.
    if (count > kMaxBundleKits) return false;
    std::vector<BundleRecord> found;
    found.reserve(count);
    std::size_t at = 16 + nameBytes;
    for (std::size_t k = 0; k < count; ++k) {
        // at never exceeds size, so the subtraction cannot wrap; at + length could where size_t is
        // 32 bits.
        if (size - at < 4) return false;
        const std::size_t length = readU32(bytes + at);
        at += 4;
        if (size - at < length) return false;
        found.push_back({bytes + at, length});
        at += length;
    }
    name.assign(reinterpret_cast<const char*>(bytes + 12), nameBytes);
    records = std::move(found);
    return true;
}
