// The panel's library folders and the small helpers every menu of it shares.
#include "engine/BuiltinKits.h"
#include "library/FileNames.h"
#include "library/KitFile.h"
#include "library/Utf8Path.h"
#include "panel/DrumPanelImpl.h"
#include "panel/menus/MenuBuild.h"
#include "winpanel/ShellFolders.h"

#include "engine/DrumEngine.h"

#include <algorithm>
#include <filesystem>

namespace {

// Documents + tail; "" when the platform gives no Documents folder, so that nothing is ever
// written at the root of a drive.
std::string underDocuments(const char* tail) {
    const std::string documents = getDocumentsFolder();
    return documents.empty() ? std::string() : documents + tail;
}

}  // namespace

std::string withBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void createFolderTree(const std::string& folderUtf8) {
    std::filesystem::path folder;
    if (!pathFromUtf8(folderUtf8, folder)) return;
    std::error_code ignored;
    // The error_code overload keeps a folder that cannot be created from throwing; one that
    // already exists is no error.
    std::filesystem::create_directories(folder, ignored);
}

std::string storedCategory(const std::string& category) {
    // An empty category means the top of the library and stays empty, without passing through
    // sanitizeFileName.
    return category.empty() ? std::string() : sanitizeFileName(category.c_str());
}

int DrumPanelImpl::currentBuiltinIndex() const { return liveKit().builtinIndex(); }

std::string DrumPanelImpl::kitsFolder() const { return underDocuments("/Tumbrello/Kits"); }
std::string DrumPanelImpl::soundsFolder() const { return underDocuments("/Tumbrello/Sounds"); }

// Returns the path written, or an empty string when there is no Documents folder or the write
// failed; callers test for that. Category Rock and name Big give Kits/Rock/Big.tumbrello. Each
// part is cleaned on its own, so the separators added here survive.
std::string DrumPanelImpl::saveKitToLibrary(const DrumKit& kitToSave, const std::string& category) {
    const std::string folder = kitsFolder();
    if (folder.empty()) return {};
    std::string path = folder;
    if (!category.empty()) path.append("/").append(sanitizeFileName(category.c_str()));
    path.append("/").append(sanitizeFileName(textOf(kitToSave.name).c_str())).append(".tumbrello");
    return writeKitFile(path, kitToSave) ? path : std::string();
}

void DrumPanelImpl::splitCategoryAndName(const std::string& text, std::string& category,
                                         std::string& name) {
    // The last separator splits: Rock/Old/Big gives category Rock/Old and name Big, and a text
    // ending in a separator gives an empty name.
    const std::size_t slash = text.find_last_of("/\\");
    if (slash == std::string::npos) {
        category.clear();
        name = text;
    } else {
        category = text.substr(0, slash);
        name = text.substr(slash + 1);
    }
    trimSpaces(category);
    trimSpaces(name);
    // Separators left in the category become spaces, so it stays a single folder: Rock/Old ends as
    // Rock Old.
    std::replace(category.begin(), category.end(), '/', ' ');
    std::replace(category.begin(), category.end(), '\\', ' ');
}
