// The three skins of the editor and the colour arithmetic the painting does with their words.
#pragma once

#include <cstdint>

namespace Skin {
enum : int { Classic = 0, Light = 1, Dark = 2 };
}

// One skin: a name and sixteen words. All but iconShade and reserved are ARGB colours.
struct SkinColors {
    const char* name;
    uint32_t backgroundTop;      // gradient at y 0
    uint32_t backgroundBottom;   // gradient at y 708
    uint32_t headerFill;
    uint32_t headerSticks;
    uint32_t boxFill;            // controls box, waveform box, groove strip; the veil at alpha AA
    uint32_t outline;            // idle outlines and rules
    uint32_t text;
    uint32_t textDim;
    uint32_t accent;
    uint32_t textOnAccent;
    uint32_t buttonHover;
    uint32_t buttonFill;
    uint32_t iconBase;
    uint32_t iconShade;          // 0..255: how much the pad icons' palette is darkened
    uint32_t padFill;
    uint32_t reserved;
};

// The row of a panel's skin index, clamped to 0..2.
const SkinColors& getSkinColors(int skinIndex);

// The RGB of a colour under another alpha byte.
constexpr uint32_t withAlpha(uint32_t argb, uint32_t alpha) {
    return (alpha & 0xFFu) << 24 | (argb & 0x00FFFFFFu);
}
constexpr uint32_t opaque(uint32_t argb) { return withAlpha(argb, 0xFF); }

// Each of R, G, B as a + (b - a)·t, truncated, alpha FF (the AGGRO knob's colours).
uint32_t mixColors(uint32_t a, uint32_t b, float t);
// R, G, B multiplied by (255 - amount)/255, truncated; alpha kept (the pad icons' palette).
uint32_t shadeColor(uint32_t argb, uint32_t amount);
// The low byte of trunc(value), 0 for values not above 0: alphas such as 170·flash.
uint32_t alphaByte(float value);
