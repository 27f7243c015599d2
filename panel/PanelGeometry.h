// Logical rectangles of the 1040 x 708 editor canvas and the fixed areas other code invalidates.
#pragma once

constexpr float kPanelLogicalWidth = 1040.0f;
constexpr float kPanelLogicalHeight = 708.0f;

// x, y, width, height in logical pixels.
struct LogicalRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // Half-open, the test of every hit test of the panel.
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    LogicalRect grown(float by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
};

// Strict overlap on both axes: touching edges do not overlap.
inline bool overlaps(const LogicalRect& a, const LogicalRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

constexpr int kButtonCount = 54;
constexpr int kClickableButtons = 52;   // buttons 52 (meter) and 53 (hint box) only paint
constexpr int kCellsPerBank = 16;
constexpr int kBankCount = 4;

namespace Button {
enum : int {
    KitName = 0, PrevKit = 1, NextKit = 2, Settings = 3, BankA = 4,
    TabSound = 8, TabPad = 9, TabMaster = 10, Layer1 = 11, LayerOnOff = 15, Mute = 16, Solo = 17,
    Routing = 18, PadName = 19, Play = 20, PrevGroove = 21, GrooveName = 22, NextGroove = 23,
    WithSong = 24, ToPianoRoll = 25, TabQuick = 26, Undo = 27, Redo = 28, TabFlair = 29,
    FlairOnOff = 30, RollAgain = 31, FlairCell0 = 32, FxDry = 48, Meter = 52, HintBox = 53,
};
}

// Ranges of ElementId: what the pointer is over.
namespace ElementId {
constexpr int None = -1;
constexpr int FirstPadCell = 1000;
constexpr int FirstButton = 2000;
constexpr int Waveform = 3000;
constexpr int GrooveStrip = 3001;
}

namespace Tab {
enum : int { Sound = 0, Pad = 1, Master = 2, Quick = 3, Flair = 4 };
}

constexpr LogicalRect kTabArea{492, 76, 528, 496};
constexpr LogicalRect kFirstControlRow{492, 152, 528, 140};
constexpr LogicalRect kFxStateNote{852, 474, 154, 82};
constexpr LogicalRect kWaveformRect{492, 636, 528, 56};

// Cell c (0..15) of the shown bank: cell 0 bottom left, cell 15 top right.
LogicalRect padCellRect(int cell);
// The fixed button's rectangle at a groove-strip layout (mixer tracks or not).
LogicalRect fixedButtonRect(int button);
LogicalRect grooveStripRectFor(bool hasMixerTracks);
