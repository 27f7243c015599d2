// The computer-keyboard pads: scan codes, so the layout follows key positions, not characters.
#pragma once

constexpr int kSpaceScanCode = 57;

// Pad 0..15 of bank A for a scan code of the four key rows (Z X C V at the bottom to 1 2 3 4 at the
// top, like the pad grid), -1 for any other key.
constexpr int padForScanCode(int scan) {
    constexpr int rows[4][2] = {{44, 0}, {30, 4}, {16, 8}, {2, 12}};   // first scan code, first pad
    for (const auto& row : rows) {
        if (scan >= row[0] && scan < row[0] + 4) return row[1] + scan - row[0];
    }
    return -1;
}
