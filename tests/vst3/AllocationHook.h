// Counts the heap calls a loaded library makes, the way plug-in validators intercept the
// allocator: its import table entries for the C runtime and Win32 heap functions are redirected.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct HeapCounts {
    long allocations = 0;   // malloc, calloc, realloc, aligned and Win32 heap allocations
    long live = 0;          // blocks allocated while counting and not freed since
    std::string liveSizes;  // their sizes in bytes
};

// Patches the module's imports once; counting starts and stops with the calls below.
bool hookModuleHeap(HMODULE module);
void startHeapCounting();
HeapCounts stopHeapCounting();
// Runs an instance's life once uncounted (tables shared by all instances are built once per
// process), then twice while counting: what the two leave behind.
HeapCounts countCycles(const std::function<void()>& cycle);
