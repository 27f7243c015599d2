// The category bundle container: magic, category name, then length-prefixed kit file images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kBundleMagic[] = "TMPACK1\n";   // eight bytes, no terminator stored
inline constexpr std::size_t kBundleMagicBytes = 8;
inline constexpr std::size_t kMaxBundleNameBytes = 200;
inline constexpr std::size_t kMaxBundleKits = 2000;

// Appends value as four bytes, least significant first.
void appendU32(std::vector<unsigned char>& bytes, uint32_t value);

struct BundleRecord {
    const unsigned char* data;
    std::size_t size;
};

// False when the reader would refuse the result: a name over 200 bytes, more than 2,000
// records, or an empty list. `out` is untouched then.
bool buildBundleImage(std::string_view name, const std::vector<std::vector<unsigned char>>& records,
                      std::vector<unsigned char>& out);

// Checks the container and finds its records (pointing into bytes); false on a wrong magic, a
// name over 200 bytes, more than 2,000 records or a record cut short. Bytes after the last
// record are ignored. The name comes as stored, not yet sanitised. Outputs untouched on failure.
bool parseBundleImage(const unsigned char* bytes, std::size_t size, std::string& name,
                      std::vector<BundleRecord>& records);
