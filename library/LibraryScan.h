// Listing the kit and sound files of the library folders and their category folders.
#pragma once

#include <string>
#include <vector>

struct LibraryEntry {
    std::string path;       // UTF-8, the scanned folder joined with the file name
    std::string name;       // the file name without its extension
    std::string category;   // the subfolder's name; empty for the scanned folder itself
};

// Every entry with that extension (with the dot, case-sensitive) in folder and in its direct
// subfolders: the folder's own entries first, then each subfolder's in subfolder order, each
// group sorted by name. Never fails: what cannot be read is left out.
std::vector<LibraryEntry> scanLibrary(const std::string& folderUtf8, const char* extension);

// Names of the direct subfolders, sorted by their UTF-8 bytes; empty when the folder is missing.
std::vector<std::string> listCategoryFolders(const std::string& folderUtf8);
