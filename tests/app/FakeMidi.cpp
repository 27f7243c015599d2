/*
 * Answers the app's MIDI input calls from a scripted device list. While a FakeMidi lives, a
 * file-wide pointer leads the plain functions to it, since their signatures carry no object.
 * Opening and closing keep that object's set of open ids up to date, and each successful open
 * leaves its callback and instance data there for tests to read.
 */
#include "FakeMidi.h"

#include "app/SystemSeams.h"

#include <cwchar>

namespace {

FakeMidi* current = nullptr;

// Handles are device id + 1, so a null handle never names a device.
UINT idOf(HMIDIIN handle) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(handle) - 1); }

UINT WINAPI numDevs() { return static_cast<UINT>(current->devices.size()); }

MMRESULT WINAPI devCaps(UINT_PTR id, MIDIINCAPSW* caps, UINT) {
    if (id >= current->devices.size() || current->devices[id].unreadable) return MMSYSERR_BADDEVICEID;
    std::wcsncpy(caps->szPname, current->devices[id].name.c_str(), MAXPNAMELEN - 1);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI openDevice(HMIDIIN* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD) {
    // An id that is already open is refused like a busy one until closeDevice removes it from the
    // set.
    if (id >= current->devices.size() || current->devices[id].busy || current->open.count(id) != 0)
        return MMSYSERR_ALLOCATED;
    current->open.insert(id);
    ++current->opens;
    current->instance = instance;
    current->callback = callback;
    *handle = reinterpret_cast<HMIDIIN>(static_cast<UINT_PTR>(id) + 1);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI startDevice(HMIDIIN) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI stopDevice(HMIDIIN) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI resetDevice(HMIDIIN) { return MMSYSERR_NOERROR; }

MMRESULT WINAPI closeDevice(HMIDIIN handle) {
    current->open.erase(idOf(handle));
    return MMSYSERR_NOERROR;
}

}  // namespace

FakeMidi::FakeMidi() {
    current = this;
    // The entries are matched by position, so their order must follow the seam's own table.
    midiSystemCalls() = {numDevs, devCaps, openDevice, startDevice, stopDevice, resetDevice, closeDevice};
}

FakeMidi::~FakeMidi() {
    restoreMidiSystemCalls();
    current = nullptr;
}
