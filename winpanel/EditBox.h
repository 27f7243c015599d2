// The single-line boxes the panel window opens over its client area: the value box and the
// search box, standard edit controls with window procedures of their own.
#pragma once

#include <windows.h>

#include <string>

enum class EditBoxKind { Value, Search };

// Creates the box (text all selected, focused) as a child of parent; font receives its font,
// which the caller owns. Null when the box cannot be made.
HWND createEditBox(EditBoxKind kind, HWND parent, HINSTANCE instance, const std::wstring& text,
                   int x, int y, int width, int height, HFONT& font);

// The box's text cut to maxUnits UTF-16 units, never between the two halves of a surrogate pair.
std::wstring readEditBoxText(HWND box, size_t maxUnits);
std::wstring cutUtf16(std::wstring text, size_t maxUnits);
