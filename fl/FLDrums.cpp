// The FL Studio generator object: creation and destruction, FL's dispatcher, tempo, program
// changes, project state, idle work and the panel host's notices.
#include "fl/FLDrums.h"

#include <windows.h>
#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/BuiltinKits.h"

namespace {

// Connects one drum engine to FL: host calls come in through the overridden methods, and answers
// and notices go back through hostDispatch and OnParamChanged. A kit change takes two steps:
// requestBuiltinKit posts it from whichever thread asks, and applyPendingWork carries it out later
// on the GUI thread, driven by loadPreset, Idle_Public or a 50 ms timer. The engine's state is
// guarded by engine.lock, while tempo changes take plugLock. The overrides are noexcept, so those
// that do work which may throw catch everything before it reaches FL.
TFruityPlugInfo* pluginInfo() {
    static char name[] = "Tumbrello";
    static TFruityPlugInfo info = [] {
        TFruityPlugInfo made{};
        made.SDKVersion = Fruity::kSdkVersion;
        made.LongName = name;
        made.ShortName = name;
        made.Flags = Fruity::FPF_Generator | Fruity::FPF_GetNoteInput | Fruity::FPF_NewVoiceParams;
        made.NumParams = kHostParamCount;
        return made;
    }();
    return &info;
}

// FL passes a float inside an integer argument, so the bits are copied, not converted: 0x42F00000
// becomes 120.0.
float floatFromBits(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The low four bits hold the channel, so masking them off matches all 16 channels: 0xC0 and 0xC5
// both pass.
bool isProgramChange(int32_t message) { return (message & 0xf0) == 0xc0; }
bool isNoteOn(intptr_t message) { return (message & 0xf0) == 0x90; }

// COM streams may hand over less than asked: keep reading until the count or the end.
bool readFully(IStream* stream, void* buffer, uint32_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    while (total < count) {
        ULONG got = 0;
        // A successful read of zero bytes means the end of the stream; without that test the loop
        // would not finish.
        if (FAILED(stream->Read(bytes + total, count - total, &got)) || got == 0) return false;
        // Capped so that a stream reporting more than was asked cannot push total past count.
        total += std::min<uint32_t>(got, count - total);
    }
    return true;
}

bool writeFully(IStream* stream, const void* buffer, uint32_t count) {
    ULONG written = 0;
    return SUCCEEDED(stream->Write(buffer, count, &written)) && written == count;
}

constexpr UINT kIdleMilliseconds = 50;

// Instances by their idle timer; touched on the GUI thread only.
std::map<uintptr_t, FLDrums*>& idleTimers() {
    static std::map<uintptr_t, FLDrums*> timers;
    return timers;
}

// A timer callback carries no object pointer, so the instance is found again by its timer id.
void CALLBACK idleTimerProc(HWND, UINT, UINT_PTR timer, DWORD) { FLDrums::onIdleTimer(timer); }

}  // namespace

// Shared by all instances. It moves to the one that was created, shown, focused or sent a note-on
// last, and decides which instance answers program changes.
std::atomic<FLDrums*> FLDrums::currentInstance{nullptr};

void FLDrums::onIdleTimer(uintptr_t timer) {
    const auto found = idleTimers().find(timer);
    if (found == idleTimers().end()) return;
    FLDrums* instance = found->second;
    runCatching([instance] { instance->applyPendingWork(); });
}

// 0.5 gives 32768. The early returns also keep out-of-range input away from the integer
// conversion.
int32_t hostValueOf(float normalized) {
    if (!(normalized > 0.0f)) return 0;   // NaN as well
    if (normalized >= 1.0f) return 65536;
    return static_cast<int32_t>(std::lround(normalized * 65536.0f));
}

FLDrums::FLDrums(TFruityPlugHost* hostObject, intptr_t tag) : host(hostObject) {
    HostTag = tag;
    Info = pluginInfo();
    uiThread = std::this_thread::get_id();
    startWithFirstKit(engine);
    announce();
    idleTimer = SetTimer(nullptr, 0, kIdleMilliseconds, idleTimerProc);
    if (idleTimer != 0) idleTimers()[idleTimer] = this;
    currentInstance.store(this, std::memory_order_release);
}

FLDrums::~FLDrums() {
    if (idleTimer != 0) {
        KillTimer(nullptr, idleTimer);
        idleTimers().erase(idleTimer);
    }
    closeEditor();
    FLDrums* self = this;
    currentInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    releaseMutexRecord(engine.lock);
    releaseMutexRecord(plugLock);
}

void FLDrums::DestroyObject() noexcept {
    runCatching([this] { delete this; });
}

// Answers 0 when there is no host, so callers need no test of their own.
intptr_t FLDrums::hostDispatch(intptr_t id, intptr_t index, intptr_t value) {
    return host != nullptr ? host->Dispatcher(HostTag, id, index, value) : 0;
}

// FL ignores some of these while it is still creating the object: they are sent again once it
// holds it (FPD_PluginLoaded, FPD_ProcessMode).
void FLDrums::announce() {
    hostDispatch(Fruity::FHD_SetNumPresets, 0, kBuiltinKitCount);
    hostDispatch(Fruity::FHD_WantMIDIInput, 0, 1);
    hostDispatch(Fruity::FHD_SetLatency, 0, latencySamples(engine));
}

intptr_t FLDrums::Dispatcher(intptr_t id, intptr_t index, intptr_t value) noexcept {
    return callCatching(intptr_t{0}, [&] { return dispatch(id, index, value); });
}

intptr_t FLDrums::dispatch(intptr_t id, intptr_t index, intptr_t value) {
    switch (id) {
    case Fruity::FPD_ShowEditor:
        if (value != 0) {
            currentInstance.store(this, std::memory_order_release);
            showEditor(reinterpret_cast<void*>(value));
        } else {
            closeEditor();
        }
        return 0;
    case Fruity::FPD_ProcessMode:
    case Fruity::FPD_PluginLoaded:
        announce();
        return 0;
    // Both run under the engine lock alone: a render meanwhile is a silent block, and the
    // mixer thread never waits behind the reverb's allocation.
    case Fruity::FPD_Flush: {
        std::lock_guard<std::mutex> hold(engine.lock);
        engine.reset();
        return 0;
    }
    case Fruity::FPD_SetSampleRate:
        if (value > 0) {
            engine.prepare(static_cast<double>(value));
            hostDispatch(Fruity::FHD_SetLatency, 0, latencySamples(engine));
        }
        return 0;
    case Fruity::FPD_SetPreset:
        if (index >= 0 && index < kBuiltinKitCount) loadPreset(static_cast<int>(index));
        return 0;
    case Fruity::FPD_SetPlaying:
        hostPlaying.store(value != 0, std::memory_order_relaxed);
        return 0;
    case Fruity::FPD_SetTimeSig:
        if (value != 0) {
            const auto* signature = reinterpret_cast<const int32_t*>(value);
            if (signature[2] > 0) ppq.store(signature[2], std::memory_order_relaxed);
        }
        return 0;
    case Fruity::FPD_SetFocus:
        if (value != 0) currentInstance.store(this, std::memory_order_release);
        return 0;
    case Fruity::FPD_MIDIIn:
        if (isNoteOn(value)) currentInstance.store(this, std::memory_order_release);
        return 0;
    case Fruity::FPD_GetParamInfo:
        return paramInfoFlags(index);
    default:
        return 0;   // FPD_UseIncreasedMIDIResolution among them: REC_FromMIDI stays 0..65536
    }
}

void FLDrums::loadPreset(int n) {
    // Posted first in either case. Off the GUI thread the request simply waits for the next idle
    // call or timer tick.
    engine.requestBuiltinKit(builtinKitByNumber(n));
    // Applying waits for the engine lock and tells FL about 402 values: never inside FL's
    // plug-in lock on the mixer thread.
    if (onUiThread()) applyPendingWork();
}

// A preset asked for by the mixer thread, and whatever the engine replaced behind FL's back (an
// FX-state switch that waited for a block, a state load), reach FL here.
void FLDrums::applyPendingWork() {
    if (sync.safePoint(engine, [this] { refreshAllParameters(); })) markDirty();
    const int32_t hint = pendingHint.exchange(-1, std::memory_order_acq_rel);
    if (hint >= 0) sendParamHint(hint);
}

void FLDrums::Idle_Public() noexcept {
    runCatching([this] { applyPendingWork(); });
}

int32_t FLDrums::ProcessEvent(int32_t id, int32_t value, int32_t) noexcept {
    if (id != Fruity::FPE_Tempo) return 0;
    const float bpm = floatFromBits(value);
    if (isHostTempo(bpm)) {
        runCatching([&] {
            std::lock_guard<std::recursive_mutex> plug(plugLock);
            engine.tempo = bpm;
        });
    }
    return 0;
}

void FLDrums::MIDIIn(int32_t& message) noexcept {
    if (!isProgramChange(message)) return;
    FLDrums* none = nullptr;
    // With no current instance, the first to receive the message claims the role. The test below
    // then lets one instance respond, so a program change does not switch the kit in all of them.
    currentInstance.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    if (currentInstance.load(std::memory_order_acquire) != this) return;
    // Always inside FL's plug-in lock: the kit is applied at the next idle call.
    engine.requestBuiltinKit(builtinKitByNumber(((message >> 8) & 0x7f) % kBuiltinKitCount));
}

void FLDrums::SaveRestoreState(IStream* stream, int32_t save) noexcept {
    if (stream == nullptr) return;
    runCatching([&] {
        if (save != 0) {
            saveState(stream);
        } else {
            loadState(stream);
        }
    });
}

// A preset FL asked for and the idle call has not applied yet is the one the project keeps.
void FLDrums::saveState(IStream* stream) {
    const std::vector<uint8_t> bytes = sync.saveProjectState(engine, [this] { refreshAllParameters(); });
    writeFully(stream, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The stream is outside input: anything short of a whole chunk of a sane length loads nothing.
// FL learns the loaded values at the next idle call.
void FLDrums::loadState(IStream* stream) {
    loadProjectState(engine, [stream](void* buffer, int32_t count) {
        return readFully(stream, buffer, static_cast<uint32_t>(count));
    });
}

void FLDrums::markDirty() { hostDispatch(Fruity::FHD_SetDirty, 0, 0); }

void FLDrums::refreshAllParameters() {
    if (host == nullptr) return;
    sync.refreshing(engine);
    for (int32_t id = 0; id < kHostParamCount; ++id) host->OnParamChanged(HostTag, id, getParamValue(id));
    hostDispatch(Fruity::FHD_NamesChanged, 0, Fruity::FPN_Semitone);
    if (hintedParam >= 0) sendParamHint(hintedParam, true);
}

// The new size is not passed on; FL is only told that it has changed.
void FLDrums::resizeEditor(int, int) { hostDispatch(Fruity::FHD_EditorResized, 0, 0); }
