// Scripted MIDI inputs behind the app's MIDI seam: names, devices whose capabilities cannot be
// read, devices another program holds; records which devices are open.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <set>
#include <string>
#include <vector>

struct FakeMidiDevice {
    std::wstring name;
    bool unreadable = false;   // midiInGetDevCaps fails
    bool busy = false;         // midiInOpen fails: another program holds it
};

struct FakeMidi {
    std::vector<FakeMidiDevice> devices;
    std::set<UINT> open;       // device ids open now
    int opens = 0;             // successful opens so far
    DWORD_PTR instance = 0;    // instance data of the last open
    DWORD_PTR callback = 0;

    FakeMidi();
    ~FakeMidi();
};
