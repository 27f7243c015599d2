// Dragging a file out of the window: the shell's data object for the file, a drop source of our
// own, and OLE initialised on the dragging thread.
#pragma once

#include <windows.h>

#include <string>

// Runs the modal drag of the file (UTF-8 path, either slash) offering a copy, and returns how it
// ended: DRAGDROP_S_DROP, DRAGDROP_S_CANCEL, or a failure when the shell cannot take the file or
// the thread cannot drag (a multithreaded apartment).
HRESULT runFileDrag(const std::string& path);
