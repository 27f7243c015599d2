// The emulated FL host object: a hand-made table of 45 operations that record every call.
#include "tests/fl/FakeFlHost.h"

#include <algorithm>
#include <cmath>

namespace {

// Emulates the host side of the plug-in interface so tests can drive a plug-in without FL Studio.
// hostTable fills each slot with a generic recorder and then replaces seven of them with functions
// that also answer, using data the test has set on the FakeFlHost. The handlers log through
// record, and callsOf and dispatches filter that log afterwards. RawPlug works in the other
// direction, calling the plug-in's own slots by number.
constexpr int kHostSlotCount = 45;

// Arguments not passed are logged as 0. The guard is free again on return, so handlers that touch
// other shared fields take it themselves.
void record(FakeFlHost* self, int slot, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0) {
    std::lock_guard<std::recursive_mutex> hold(self->guard);
    self->calls.push_back({slot, a, b, c, d});
}

intptr_t hostDispatcher(FakeFlHost* self, intptr_t sender, intptr_t id, intptr_t index, intptr_t value) {
    record(self, HostSlot::Dispatcher, sender, id, index, value);
    switch (id) {
    case Fruity::FHD_GetMixingTime:
        if (value != 0) *reinterpret_cast<TMixingTime*>(value) = self->songTime;
        return 0;
    case Fruity::FHD_GetParamMenuEntry:
        // An index past the last entry answers 0, so a caller asking for 0, 1, 2 and so on can
        // tell where the menu ends.
        if (value < 0 || value >= static_cast<intptr_t>(self->menuEntries.size())) return 0;
        // The pointer leads into menuEntries and holds only until offerMenu rebuilds the list.
        return reinterpret_cast<intptr_t>(&self->menuEntries[static_cast<std::size_t>(value)]);
    case Fruity::FHD_AddNotesToPR: {
        const auto* header = reinterpret_cast<const TNotesParams*>(value);
        const auto* bytes = reinterpret_cast<const uint8_t*>(value);
        // The notes follow the header directly in memory, so the size depends on Count. Copying
        // the bytes lets a test read them after the plug-in's own buffer is gone.
        self->pianoRoll.assign(bytes, bytes + sizeof(TNotesParams) + sizeof(TNoteParams) * header->Count);
        return 0;
    }
    default:
        return 0;
    }
}

void hostOnParamChanged(FakeFlHost* self, intptr_t sender, int32_t index, int32_t value) {
    record(self, HostSlot::OnParamChanged, sender, index, value);
    std::lock_guard<std::recursive_mutex> hold(self->guard);
    // Keeps just the latest value for an index; the full sequence is in calls.
    self->paramChanges[index] = value;
}

void hostOnHint(FakeFlHost* self, intptr_t sender, char* text) {
    record(self, HostSlot::OnHint, sender, reinterpret_cast<intptr_t>(text));
    std::lock_guard<std::recursive_mutex> hold(self->guard);
    self->hints.emplace_back(text);
}

// FL ends its voice and calls the plug-in's Voice_Kill with the plug-in's handle at once.
void hostVoiceKill(FakeFlHost* self, intptr_t tag, int32_t killHandle) {
    record(self, HostSlot::VoiceKill, tag, killHandle);
    intptr_t handle = 0;
    {
        // The guard covers only the lookup. Holding it during the call into the plug-in could
        // deadlock with a thread that has a plug-in lock and is calling the host.
        std::lock_guard<std::recursive_mutex> hold(self->guard);
        const auto found = self->handleOfTag.find(tag);
        if (found != self->handleOfTag.end()) handle = found->second;
    }
    // With a killHandle of 0, or a tag that has no handle, the call is only recorded.
    if (killHandle != 0 && self->plug != nullptr && handle != 0) callSlot<void>(self->plug, PlugSlot::VoiceKill, handle);
}

int32_t hostVoiceProcessEvent(FakeFlHost* self, intptr_t tag, intptr_t id, intptr_t value, intptr_t flags) {
    record(self, HostSlot::VoiceProcessEvent, tag, id, value, flags);
    if (id != Fruity::FPV_GetVelocity) return 0;
    std::lock_guard<std::recursive_mutex> hold(self->guard);
    const auto found = self->velocityOfTag.find(tag);
    const float velocity = found != self->velocityOfTag.end() ? found->second : self->defaultVelocity;
    int32_t bits;
    // The velocity travels as the bits of a float in an integer result, so 0.5 is returned as
    // 0x3F000000 and not converted to 0.
    std::memcpy(&bits, &velocity, sizeof(bits));
    return bits;
}

void* hostGetMixBuffer(FakeFlHost* self, int32_t offset) {
    record(self, HostSlot::GetMixBuffer, offset);
    // Tracks are numbered from 1 to 16. The answer is also null for a track that setTrackLength
    // has not sized.
    if (!self->giveTracks || offset < 1 || offset > 16) return nullptr;
    std::vector<float>& track = self->tracks[offset];
    return track.empty() ? nullptr : track.data();
}

void hostGetOutBuffer(FakeFlHost* self, intptr_t sender, intptr_t index, TIOBuffer* buffer) {
    // Logs -1 when no buffer was passed; the buffer itself is not filled in.
    record(self, HostSlot::GetOutBuffer, sender, index, buffer != nullptr ? buffer->Flags : -1);
}

// Every operation the plug-in has no business calling: recorded, so a test sees it.
template <int Slot>
intptr_t hostOther(FakeFlHost* self, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    record(self, Slot, a, b, c, d);
    return 0;
}

template <std::size_t... Slots>
void fillOthers(void** table, std::index_sequence<Slots...>) {
    ((table[Slots] = reinterpret_cast<void*>(&hostOther<static_cast<int>(Slots)>)), ...);
}

void** hostTable() {
    static void* table[kHostSlotCount] = {};
    // Built on first use and shared by all hosts. The generic recorders must go in first, or they
    // would overwrite the specific handlers.
    if (table[0] == nullptr) {
        fillOthers(table, std::make_index_sequence<kHostSlotCount>{});
        table[HostSlot::Dispatcher] = reinterpret_cast<void*>(&hostDispatcher);
        table[HostSlot::OnParamChanged] = reinterpret_cast<void*>(&hostOnParamChanged);
        table[HostSlot::OnHint] = reinterpret_cast<void*>(&hostOnHint);
        table[HostSlot::VoiceKill] = reinterpret_cast<void*>(&hostVoiceKill);
        table[HostSlot::VoiceProcessEvent] = reinterpret_cast<void*>(&hostVoiceProcessEvent);
        table[HostSlot::GetMixBuffer] = reinterpret_cast<void*>(&hostGetMixBuffer);
        table[HostSlot::GetOutBuffer] = reinterpret_cast<void*>(&hostGetOutBuffer);
    }
    return table;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The plug-in reads these fields at fixed offsets, so they must not move. The test's own guard
// comes behind them, at 256.
static_assert(offsetof(FakeFlHost, HostVersion) == 8 && offsetof(FakeFlHost, AppHandle) == 16);
static_assert(offsetof(FakeFlHost, WaveTables) == 24 && offsetof(FakeFlHost, TempBuffers) == 104);
static_assert(offsetof(FakeFlHost, Reserved) == 136 && offsetof(FakeFlHost, guard) == 256);
#pragma GCC diagnostic pop

FakeFlHost::FakeFlHost() : vtable(hostTable()) {}

void FakeFlHost::setTrackLength(int frames) {
    // Two floats per frame, so 128 frames need 256. Index 0 stays unused.
    for (int k = 1; k <= 16; ++k) tracks[k].assign(2 * static_cast<std::size_t>(frames), 0.0f);
}

void FakeFlHost::offerMenu(const std::vector<std::string>& names, const std::vector<int32_t>& flags) {
    // Copied first because the entries point at the characters of these stored strings, which must
    // outlive them.
    menuNames = names;
    menuEntries.clear();
    for (std::size_t i = 0; i < menuNames.size(); ++i) {
        // Names without a matching flag get 0: three names with one flag leave the last two at 0.
        menuEntries.push_back({menuNames[i].data(), i < flags.size() ? flags[i] : 0});
    }
}

std::vector<HostCall> FakeFlHost::callsOf(int slot) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    std::vector<HostCall> found;
    for (const HostCall& call : calls) {
        if (call.slot == slot) found.push_back(call);
    }
    return found;
}

std::vector<HostCall> FakeFlHost::dispatches(intptr_t id) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    std::vector<HostCall> found;
    for (const HostCall& call : calls) {
        // hostDispatcher logs the sender as a and the id as b.
        if (call.slot == HostSlot::Dispatcher && call.b == id) found.push_back(call);
    }
    return found;
}

std::string RawPlug::name(int32_t section, int32_t index, int32_t value) const {
    char text[256];
    std::memset(text, 'x', sizeof(text));   // an untouched buffer would not read as empty
    callSlot<void>(object, PlugSlot::GetName, section, index, value, text);
    // Ends the text inside the buffer even if the plug-in wrote no terminator.
    text[255] = '\0';
    return text;
}

int32_t RawPlug::render(std::vector<float>& buffer, int32_t frames) const {
    // Starts from silence, so any nonzero sample was written by the plug-in.
    buffer.assign(2 * static_cast<std::size_t>(frames), 0.0f);
    int32_t length = frames;
    callSlot<void>(object, PlugSlot::GenRender, buffer.data(), &length);
    // The length is passed by address, so this returns what the plug-in left there, which may
    // differ from frames.
    return length;
}

TVoiceParams voiceForKey(int key, float volume) {
    TVoiceParams params{};
    params.InitLevels.Vol = volume;
    // Pitch counts 100 to a key, so key 60 gives 6000.
    params.InitLevels.Pitch = 100.0f * static_cast<float>(key);
    params.InitLevels.FCut = 0.0f;
    // Copied last, so that both sets of levels agree.
    params.FinalLevels = params.InitLevels;
    return params;
}

// Uses absolute values, so -0.8 beats 0.5; no samples give 0.
float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}
