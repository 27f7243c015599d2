// Fixed buttons and the controls of the current tab.
#include "panel/DrumPanelImpl.h"
#include "panel/paint/PaintPrimitives.h"

void DrumPanelImpl::paintButton(Gdiplus::Graphics& g, int button, const std::wstring& caption,
                                bool active, float size) {
    const LogicalRect& r = buttonRects[button];
    if (!needsPaint(r)) return;
    const SkinColors& c = skinColors();
    const bool hovered = hoverId == ElementId::FirstButton + button;
    fillRoundRect(g, r, active ? c.accent : hovered ? c.buttonHover : c.buttonFill,
                  active ? c.accent : c.outline, 6);
    drawText(g, caption, r, size, active ? c.textOnAccent : c.text, TextAlign::Centre, TextStyle::Bold);
}

void DrumPanelImpl::paintControl(Gdiplus::Graphics&, int) {}
