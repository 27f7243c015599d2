// Import-table redirection of the heap functions and the counters behind it.
#include "tests/vst3/AllocationHook.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Rewrites a loaded module's import slots so that its heap calls pass through wrappers, which
// forward to the real functions and record what they see. Calls are recorded only while the
// counting flag is set; the total is atomic, and the map of live blocks is guarded by liveLock.
// hookModuleHeap must run first, since it creates the map and fills the pointers that the wrappers
// call through.
std::atomic<bool> counting{false};
std::atomic<long> allocationCount{0};
std::mutex liveLock;
// Created by the first hookModuleHeap call and kept for the rest of the process.
std::unordered_map<void*, std::size_t>* liveBlocks = nullptr;

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using FreeFn = void(__cdecl*)(void*);
using AlignedMallocFn = void*(__cdecl*)(size_t, size_t);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);

// Null until patchSlot saves the address found in the first matching import slot.
MallocFn realMalloc = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;
FreeFn realFree = nullptr;
AlignedMallocFn realAlignedMalloc = nullptr;
FreeFn realAlignedFree = nullptr;
HeapAllocFn realHeapAlloc = nullptr;
HeapReAllocFn realHeapReAlloc = nullptr;

void noteAllocation(void* block, void* replaced, std::size_t size) {
    if (!counting.load()) return;
    allocationCount.fetch_add(1);
    std::lock_guard<std::mutex> hold(liveLock);
    // A realloc is one allocation that swaps entries: growing a 64-byte block to 128 removes the
    // old address and records the new one with 128. Erasing an address from before counting began
    // does nothing.
    if (replaced != nullptr) liveBlocks->erase(replaced);
    // A failed allocation is still counted as a call but adds no live block.
    if (block != nullptr) (*liveBlocks)[block] = size;
}

void noteFree(void* block) {
    if (block == nullptr || !counting.load()) return;
    std::lock_guard<std::mutex> hold(liveLock);
    liveBlocks->erase(block);
}

void* __cdecl countingMalloc(size_t size) {
    void* p = realMalloc(size);
    noteAllocation(p, nullptr, size);
    return p;
}
void* __cdecl countingCalloc(size_t count, size_t size) {
    void* p = realCalloc(count, size);
    // If the product overflows, calloc returns null and the size is never stored.
    noteAllocation(p, nullptr, count * size);
    return p;
}
void* __cdecl countingRealloc(void* old, size_t size) {
    void* p = realRealloc(old, size);
    noteAllocation(p, old, size);
    return p;
}
void __cdecl countingFree(void* p) {
    // The entry must go before the block is freed. Afterwards another thread could be given the
    // same address, and this erase would remove its new entry.
    noteFree(p);
    realFree(p);
}
void* __cdecl countingAlignedMalloc(size_t size, size_t alignment) {
    void* p = realAlignedMalloc(size, alignment);
    noteAllocation(p, nullptr, size);
    return p;
}
void __cdecl countingAlignedFree(void* p) {
    noteFree(p);
    realAlignedFree(p);
}
LPVOID WINAPI countingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
    // Win32 blocks are counted but not tracked as live, because HeapFree is not redirected and
    // they would never leave the map.
    if (counting.load()) allocationCount.fetch_add(1);
    return realHeapAlloc(heap, flags, size);
}
LPVOID WINAPI countingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID old, SIZE_T size) {
    if (counting.load()) allocationCount.fetch_add(1);
    return realHeapReAlloc(heap, flags, old, size);
}

struct Redirect {
    const char* name;
    void* replacement;
    void** original;
};

template <class F>
void** slotOf(F& f) {
    // Views a typed function pointer as a plain slot, so one table can hold functions of different
    // signatures.
    return reinterpret_cast<void**>(&f);
}

void patchSlot(IMAGE_THUNK_DATA* slot, const Redirect& redirect) {
    DWORD oldProtect = 0;
    // Import slots are usually read-only once a module is loaded, so the page is opened for the
    // write and then given back its old protection.
    if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &oldProtect)) return;
    // Saved before the slot changes, as a call may arrive right after. Only the first address is
    // kept: on a second pass the slot already holds the wrapper, and saving that would make the
    // wrapper call itself forever.
    if (*redirect.original == nullptr) *redirect.original = reinterpret_cast<void*>(slot->u1.Function);
    slot->u1.Function = reinterpret_cast<ULONG_PTR>(redirect.replacement);
    VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), oldProtect, &oldProtect);
}

}  // namespace

bool hookModuleHeap(HMODULE module) {
    if (liveBlocks == nullptr) liveBlocks = new std::unordered_map<void*, std::size_t>();
    const Redirect redirects[] = {
        {"malloc", reinterpret_cast<void*>(countingMalloc), slotOf(realMalloc)},
        {"calloc", reinterpret_cast<void*>(countingCalloc), slotOf(realCalloc)},
        {"realloc", reinterpret_cast<void*>(countingRealloc), slotOf(realRealloc)},
        {"free", reinterpret_cast<void*>(countingFree), slotOf(realFree)},
        {"_aligned_malloc", reinterpret_cast<void*>(countingAlignedMalloc), slotOf(realAlignedMalloc)},
        {"_aligned_free", reinterpret_cast<void*>(countingAlignedFree), slotOf(realAlignedFree)},
        {"HeapAlloc", reinterpret_cast<void*>(countingHeapAlloc), slotOf(realHeapAlloc)},
        {"HeapReAlloc", reinterpret_cast<void*>(countingHeapReAlloc), slotOf(realHeapReAlloc)},
    };
    // A module handle is the address where its image is mapped, and the offsets in its headers
    // count from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    int patched = 0;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        // The loader overwrites the FirstThunk array with addresses, so names can be read only
        // from this second array; without it there is nothing to match.
        if (entry->OriginalFirstThunk == 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        // Both arrays run in parallel, so the name at one index belongs to the slot at the same
        // index.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Redirect& redirect : redirects) {
                // The name alone decides, whichever library the import comes from.
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), redirect.name) != 0) continue;
                patchSlot(slots, redirect);
                ++patched;
            }
        }
    }
    return realMalloc != nullptr && realFree != nullptr && patched > 0;
}

void startHeapCounting() {
    {
        std::lock_guard<std::mutex> hold(liveLock);
        liveBlocks->clear();
    }
    allocationCount = 0;
    // Set last, so that the first recorded call finds an empty map and a zero count.
    counting = true;
}

HeapCounts stopHeapCounting() {
    // Cleared first, so that calls starting later leave the totals alone.
    counting = false;
    std::lock_guard<std::mutex> hold(liveLock);
    HeapCounts counts{allocationCount.load(), static_cast<long>(liveBlocks->size()), {}};
    for (const auto& [block, size] : *liveBlocks) counts.liveSizes += std::to_string(size) + " ";
    return counts;
}

// The result is the sum of both counted runs: a block leaked by each run gives live = 2, while one
// kept from the first run gives 0.
HeapCounts countCycles(const std::function<void()>& cycle) {
    cycle();
    startHeapCounting();
    cycle();
    cycle();
    return stopHeapCounting();
}
