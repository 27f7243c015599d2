// Handlers whose full behaviour is still being built: each does the least that keeps the panel
// consistent. Each definition leaves this file when its real one lands.
#include "panel/DrumPanelImpl.h"

void DrumPanelImpl::onMouseDown(float, float, bool, bool, bool) {}
void DrumPanelImpl::onMouseMove(float, float, bool) {}
void DrumPanelImpl::onMouseUp() {}
void DrumPanelImpl::onMouseLeave() {}
void DrumPanelImpl::onRightClick(float, float) {}
void DrumPanelImpl::onMouseWheel(float, float, float, bool) {}

// Ends an open entry without applying it.
void DrumPanelImpl::commitTextEdit(bool) {
    if (textEditMode == TextEntryMode::None) return;
    textEditMode = TextEntryMode::None;
    if (window) window->endTextEdit();
    requestFullRepaint();
}

void DrumPanelImpl::checkUndo() {}

void DrumPanelImpl::openFile(const std::string&, bool) {}

// The kit box, the Flair grid and the hint box read these; their real bodies come with the menus
// and the tooltips.
int DrumPanelImpl::currentBuiltinIndex() const { return -1; }
std::wstring DrumPanelImpl::flairCellText(int) const { return {}; }
std::wstring DrumPanelImpl::getHoverText() { return {}; }
