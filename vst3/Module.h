// The plug-in library's module handle, kept from its load, and the window class its editor needs.
#pragma once

// The HINSTANCE of this library.
void* moduleInstance();

// Registers the panel's window class with this library unless it is registered: InitDll is
// optional for a host, and an editor must work without it. UI thread.
void ensurePanelWindowClass();
