// Pointer shapes the panel asks for through PanelWindow::setCursor; any other value is the arrow.
#pragma once

enum CursorKind : int {
    Arrow = 0,
    Hand = 1,     // over clickable controls
    Cross = 2,
    SizeWE = 3,
    SizeAll = 4,  // dragging a pad, the waveform, the groove strip
};
