// The GDI+ wrapper classes with what they need of windows.h, and the once-per-process start.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// Starts GDI+ on first use and never shuts it down; gdiplus.dll is pinned so that it stays loaded
// after a plug-in library that started it is unloaded. Thread-safe.
void ensureGdiplusStarted();
