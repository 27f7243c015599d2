// Scripted mouse sessions on a panel: points are logical and turned into the device pixels the
// window layer delivers, at the panel's own scale.
#pragma once

#include "panel/DrumPanelImpl.h"

struct PanelGestures {
    DrumPanelImpl*& panel;

    float device(float logical) const { return logical * panel->scale(); }
    void press(float x, float y, bool ctrl = false, bool doubleClick = false) {
        panel->onMouseDown(device(x), device(y), false, ctrl, doubleClick);
    }
    void move(float x, float y, bool shift = false) { panel->onMouseMove(device(x), device(y), shift); }
    void release() { panel->onMouseUp(); }
    void click(float x, float y) {
        press(x, y);
        release();
    }
    void rightClick(float x, float y) { panel->onRightClick(device(x), device(y)); }
    void wheel(float x, float y, float notches, bool shift = false) {
        panel->onMouseWheel(device(x), device(y), notches, shift);
    }
    // Centres of what the layout holds.
    static float midX(const LogicalRect& r) { return r.x + r.width / 2; }
    static float midY(const LogicalRect& r) { return r.y + r.height / 2; }
    void clickButton(int b) { click(midX(panel->buttonRects[b]), midY(panel->buttonRects[b])); }
    void pressControl(int c, bool ctrl = false, bool doubleClick = false) {
        const LogicalRect& r = panel->controls[c].rect;
        press(midX(r), midY(r), ctrl, doubleClick);
    }
};
