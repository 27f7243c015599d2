// The text fitting's width seam filled with GDI+: widths as the text will be drawn.
#pragma once

#include "panel/HintText.h"

namespace Gdiplus {
class Font;
class Graphics;
}

// Width of the text in the graphics' world units (logical pixels on the panel's graphics),
// trailing blanks included; 0 for an empty text.
float measureTextWidth(Gdiplus::Graphics& g, const Gdiplus::Font& font, std::wstring_view text);
