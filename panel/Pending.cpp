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

// Opens the value box 4 logical pixels inside r, as the text entry will.
void DrumPanelImpl::beginTextEntry(int mode, const std::wstring& text, const LogicalRect& r) {
    textEditMode = mode;
    if (window) {
        window->beginTextEdit(text, static_cast<int>(uiScale * (r.x + 4)), static_cast<int>(uiScale * (r.y + 4)),
                              static_cast<int>(uiScale * (r.width - 8)), static_cast<int>(uiScale * (r.height - 8)));
    }
}

// Undo history is not kept yet: nothing to step through.
void DrumPanelImpl::stepUndo(std::vector<DrumKit>&, std::vector<DrumKit>&) {}
