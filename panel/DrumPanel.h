// What a host holds of its editor panel, and the factory that makes one.
#pragma once

class DrumHost;

class DrumPanel {
protected:
    // Reached only through close: hosts never delete a panel.
    virtual ~DrumPanel() = default;

public:
    // The native child window of the panel.
    virtual void* getNativeHandle() = 0;
    // Ends the panel and frees it; the host must not use the pointer afterwards. When a modal
    // call of the panel (menu, dialog, message, drag-out) is running, the panel goes as soon as
    // that call returns.
    virtual void close() = 0;
};

// UI thread. The panel's window is a child of parentWindow; null only when memory runs out. The
// panel window class must be registered first (registerPanelWindowClass).
DrumPanel* createDrumPanel(void* parentWindow, DrumHost* host);
