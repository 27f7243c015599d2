// The system calls behind the audio output and the MIDI input, replaceable by tests (devices
// cannot be plugged, lost or switched to integer formats under test); each defaults to Windows.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>
#include <mmsystem.h>

struct AudioSystemCalls {
    // Creates an MMDeviceEnumerator on the calling thread's apartment.
    HRESULT (*createEnumerator)(IMMDeviceEnumerator** out);
};
AudioSystemCalls& audioSystemCalls();
void restoreAudioSystemCalls();

struct MidiSystemCalls {
    UINT(WINAPI* getNumDevs)();
    MMRESULT(WINAPI* getDevCaps)(UINT_PTR deviceId, MIDIINCAPSW* caps, UINT size);
    MMRESULT(WINAPI* open)(HMIDIIN* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                           DWORD flags);
    MMRESULT(WINAPI* start)(HMIDIIN handle);
    MMRESULT(WINAPI* stop)(HMIDIIN handle);
    MMRESULT(WINAPI* reset)(HMIDIIN handle);
    MMRESULT(WINAPI* close)(HMIDIIN handle);
};
MidiSystemCalls& midiSystemCalls();
void restoreMidiSystemCalls();
