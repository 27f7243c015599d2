// One control of the current tab: which kit value it edits, where it is, how it is drawn.
#pragma once

#include "panel/PanelGeometry.h"

#include <optional>
#include <string>

enum class ControlKind : int {
    Layer = 0,       // a row of the selected layer of the selected pad
    Pad = 1,         // a row of the selected pad
    Master = 2,      // a master row of the kit
    AllLayers = 3,   // the same layer row of every switched-on layer of the pad (QUICK)
    Aggro = 4,
};

namespace ControlStyle {
enum : int { Knob = 0, Toggle = 1, VelocityBox = 2 };
}

struct PanelControl {
    ControlKind kind = ControlKind::Layer;
    int row = 0;
    LogicalRect rect;                   // hit-tested, and where the knob or box is drawn
    std::optional<std::wstring> label;  // none: the caption follows the layer's model
    int style = ControlStyle::Knob;
    LogicalRect cell;                   // knob, caption and value text; repainted on change
};
