// The editor: the shared panel inside the window FL hands over, shown and hidden on request.
#include "fl/FLDrums.h"

#include "panel/DrumPanel.h"

// GUI thread. A panel already open goes first; without memory for a panel there is no editor.
void FLDrums::showEditor(void* parent) {
    closeEditor();
    panel = createDrumPanel(parent, this);
    EditorHandle = panel != nullptr ? panel->getNativeHandle() : nullptr;
}

void FLDrums::closeEditor() {
    if (panel != nullptr) panel->close();
    panel = nullptr;
    EditorHandle = nullptr;
}
