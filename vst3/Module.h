// The plug-in library's module handle, kept from its load.
#pragma once

// The HINSTANCE of this library.
void* moduleInstance();
