// Handlers whose full behaviour is still being built: each does the least that keeps the panel
// consistent. Each definition leaves this file when its real one lands.
#include "panel/DrumPanelImpl.h"

#include "library/FileNames.h"
#include "winpanel/ShellFolders.h"

void DrumPanelImpl::openFile(const std::string&, bool) {}

// Menus that show nothing yet.
void DrumPanelImpl::showKitMenu() {}
void DrumPanelImpl::showGrooveMenu() {}
void DrumPanelImpl::showSettingsMenu() {}
void DrumPanelImpl::showPadMenu(int, int) {}
void DrumPanelImpl::showLayerMenu(int, int) {}
void DrumPanelImpl::showRoutingMenu() {}
void DrumPanelImpl::cycleFlairCell(int, int) {}

// Drag-outs that start nothing yet.
void DrumPanelImpl::dragPadAsWav() {}
void DrumPanelImpl::dragGrooveAsMidi() {}

// The library is not written yet: nothing is saved, which callers report as a failure.
std::string DrumPanelImpl::saveKitToLibrary(const DrumKit&, const std::string&) { return {}; }

// Empty without a Documents folder, so no path is ever built at the root of a drive.
std::string DrumPanelImpl::soundsFolder() const {
    const std::string documents = getDocumentsFolder();
    return documents.empty() ? std::string() : documents + "/Tumbrello/Sounds";
}

void splitCategoryAndName(const std::string& text, std::string& category, std::string& name) {
    const std::size_t slash = text.find_last_of("/\\");
    category = slash == std::string::npos ? std::string() : text.substr(0, slash);
    name = slash == std::string::npos ? text : text.substr(slash + 1);
    trimSpaces(category);
    trimSpaces(name);
    for (char& c : category) {
        if (c == '/' || c == '\\') c = ' ';
    }
}
