// A host object as FL lays it out: its own table of all 45 operations, every call recorded, and
// raw calls into a plug-in's table by slot number, the way FL reaches it.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fl/FruityPlug.h"

struct HostCall {
    int slot;
    intptr_t a, b, c, d;
};

// The first 256 bytes are FL's host record; the test's state follows.
struct FakeFlHost {
    void** vtable;
    int32_t HostVersion = 26000000;
    int32_t Flags = 0;
    void* AppHandle = nullptr;
    float* WaveTables[10] = {};
    float* TempBuffers[4] = {};
    int32_t Reserved[30] = {};

    FakeFlHost();

    std::recursive_mutex guard;   // FL calls its host from the GUI and the mixer thread
    std::vector<HostCall> calls;
    void* plug = nullptr;                      // called back on Voice_Kill, as FL does
    std::map<intptr_t, intptr_t> handleOfTag;  // FL's tag -> the plug-in's handle
    std::map<intptr_t, float> velocityOfTag;   // answers FPV_GetVelocity
    float defaultVelocity = 0.78125f;
    TMixingTime songTime{0.0, 0.0};
    bool giveTracks = true;
    std::vector<float> tracks[17];             // mixer tracks after ours, interleaved stereo
    std::vector<std::string> menuNames;        // FHD_GetParamMenuEntry offers these
    std::vector<int32_t> menuFlags;
    std::vector<TParamMenuEntry> menuEntries;
    std::vector<uint8_t> pianoRoll;            // the last FHD_AddNotesToPR list
    std::vector<std::string> hints;
    std::map<int32_t, int32_t> paramChanges;   // last OnParamChanged value per id

    void setTrackLength(int frames);
    void offerMenu(const std::vector<std::string>& names, const std::vector<int32_t>& flags);
    std::vector<HostCall> callsOf(int slot);
    std::vector<HostCall> dispatches(intptr_t id);
    int countOf(int slot) { return static_cast<int>(callsOf(slot).size()); }
};

// The host's operation numbers the plug-in uses.
namespace HostSlot {
enum : int { Dispatcher = 0, OnParamChanged = 1, OnHint = 2, VoiceKill = 5, VoiceProcessEvent = 6,
             GetMixBuffer = 25, LockMixSharedOld = 34, UnlockMixSharedOld = 35, GetOutBuffer = 37 };
}

// The plug-in's operation numbers, from FL's class.
namespace PlugSlot {
enum : int { DestroyObject = 0, Dispatcher = 1, Idle = 2, SaveRestoreState = 3, GetName = 4,
             ProcessEvent = 5, ProcessParam = 6, EffRender = 7, GenRender = 8, TriggerVoice = 9,
             VoiceRelease = 10, VoiceKill = 11, VoiceProcessEvent = 12, VoiceRender = 13,
             NewTick = 14, MIDITick = 15, MIDIIn = 16, MsgIn = 17, OutputVoiceProcessEvent = 18,
             OutputVoiceKill = 19 };
}

// A call through slot n of an object's table, with the object as the first argument.
template <typename Result, typename... Args>
Result callSlot(void* object, int slot, Args... args) {
    using Function = Result (*)(void*, Args...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

// FL's view of a plug-in instance: the object and the fields it reads.
struct RawPlug {
    void* object = nullptr;

    intptr_t hostTag() const { return field<intptr_t>(8); }
    const TFruityPlugInfo* info() const { return field<const TFruityPlugInfo*>(16); }
    void* editorHandle() const { return field<void*>(24); }

    intptr_t dispatch(intptr_t id, intptr_t index = 0, intptr_t value = 0) const {
        return callSlot<intptr_t>(object, PlugSlot::Dispatcher, id, index, value);
    }
    void idle() const { callSlot<void>(object, PlugSlot::Idle); }
    void state(IStream* stream, bool save) const {
        callSlot<void>(object, PlugSlot::SaveRestoreState, stream, int32_t{save ? 1 : 0});
    }
    std::string name(int32_t section, int32_t index, int32_t value = 0) const;
    int32_t event(int32_t id, int32_t value, int32_t flags = 0) const {
        return callSlot<int32_t>(object, PlugSlot::ProcessEvent, id, value, flags);
    }
    int32_t param(int32_t id, int32_t value, int32_t flags) const {
        return callSlot<int32_t>(object, PlugSlot::ProcessParam, id, value, flags);
    }
    // Renders into a pre-cleared buffer of frames stereo frames; returns the length written back.
    int32_t render(std::vector<float>& buffer, int32_t frames) const;
    intptr_t trigger(TVoiceParams& params, intptr_t tag) const {
        return callSlot<intptr_t>(object, PlugSlot::TriggerVoice, &params, tag);
    }
    void release(intptr_t handle) const { callSlot<void>(object, PlugSlot::VoiceRelease, handle); }
    void kill(intptr_t handle) const { callSlot<void>(object, PlugSlot::VoiceKill, handle); }
    void midiIn(int32_t& message) const { callSlot<void>(object, PlugSlot::MIDIIn, &message); }
    void destroy() {
        callSlot<void>(object, PlugSlot::DestroyObject);
        object = nullptr;
    }

private:
    template <typename T>
    T field(std::size_t offset) const {
        T value;
        std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof(T));
        return value;
    }
};

// FL's voice record for a key with fine tune 0 and FL's default initial volume.
TVoiceParams voiceForKey(int key, float volume = 1.0f);

float peakOf(const std::vector<float>& samples);
