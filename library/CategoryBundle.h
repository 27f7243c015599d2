// Category bundles: one file holding a category's name and the kit files of all its kits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/KitRecords.h"

// Bigger files are refused unread; 2,000 kits as this system writes them take 72 MB.
inline constexpr std::size_t kMaxBundleFileBytes = 128u << 20;

// Reads every kit file of kitPaths (unreadable ones are skipped) and stores their binary images
// under the name. False, with no file made, when no kit was read or the bundle would be one the
// reader refuses (a name over 200 bytes, more than 2,000 kits); false when the file cannot be
// written, which leaves an existing file as it was.
bool writeCategoryBundle(const std::string& pathUtf8, const std::string& name,
                         const std::vector<std::string>& kitPaths);

// The bundle's kits in order (records that do not parse are skipped) and its name made safe as a
// folder name. True only when the container is whole and at least one kit was read; name and
// kits are changed only then, kits by appending.
bool parseCategoryBundle(const unsigned char* bytes, std::size_t size, std::string& name, std::vector<DrumKit>& kits);

bool readCategoryBundle(const std::string& pathUtf8, std::string& name, std::vector<DrumKit>& kits);
