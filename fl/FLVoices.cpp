// FL's voices as pad hits and releases in the engine's queue, and the whole kit rendered once
// per host buffer into FL's main output and the mixer tracks after the generator's own.
#include "fl/FLDrums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kNoNote = -1;

// FL's initial pitch is 100 cents per key plus fine tune: 6000 is key 60.
int32_t noteOfPitch(float cents) {
    const float key = std::round(cents / 100.0f);
    if (!(key >= 0.0f && key <= 127.0f)) return kNoNote;   // NaN as well
    return static_cast<int32_t>(key);
}

void addInterleaved(float* dest, const float* left, const float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        dest[2 * i] += left[i];
        dest[2 * i + 1] += right[i];
    }
}

}  // namespace

// FL's initial volume is its velocity curve (above 1 for loud notes); the note-on velocity
// itself comes from the host, as the bits of a 0..1 float.
float FLDrums::queryVelocity(intptr_t tag, const TVoiceParams& params) {
    float velocity = std::nanf("");
    if (host != nullptr) {
        const int32_t bits = host->Voice_ProcessEvent(tag, Fruity::FPV_GetVelocity, 0, 0);
        std::memcpy(&velocity, &bits, sizeof(velocity));
    }
    if (!std::isfinite(velocity)) velocity = params.InitLevels.Vol;
    return std::isfinite(velocity) ? std::clamp(velocity, 0.0f, 1.0f) : 0.0f;
}

intptr_t FLDrums::TriggerVoice(TVoiceParams* params, intptr_t tag) noexcept {
    if (params == nullptr) return Fruity::FVH_Null;
    return callCatching<intptr_t>(Fruity::FVH_Null, [&]() -> intptr_t {
        const int32_t note = noteOfPitch(params->InitLevels.Pitch);
        const float velocity = queryVelocity(tag, *params);
        std::lock_guard<std::recursive_mutex> hold(plugLock);
        int slot = 0;
        while (slot < kHostVoiceSlots && voices[slot].handle != 0) ++slot;
        // A voice FL cannot keep would never be released: its hits then play unheld.
        const bool held = slot < kHostVoiceSlots;
        queuePadHits(engine, note, velocity, held);
        if (!held) return Fruity::FVH_Null;
        HostVoiceSlot& voice = voices[slot];
        voice.tag = tag;
        voice.note = note;
        voice.released = false;
        voice.handle = static_cast<int64_t>(voiceSerial) * kHostVoiceSlots + slot + 65;
        ++voiceSerial;
        return static_cast<intptr_t>(voice.handle);
    });
}

void FLDrums::releaseNote(int32_t note) { playNoteOff(engine, note); }

void FLDrums::Voice_Release(intptr_t handle) noexcept {
    if (handle <= 0) return;
    runCatching([&] {
        std::lock_guard<std::recursive_mutex> hold(plugLock);
        HostVoiceSlot& voice = voices[(handle - 1) % kHostVoiceSlots];
        if (voice.handle != handle || voice.released) return;
        releaseNote(voice.note);
        voice.released = true;
    });
}

void FLDrums::Voice_Kill(intptr_t handle) noexcept {
    if (handle <= 0) return;
    runCatching([&] {
        std::lock_guard<std::recursive_mutex> hold(plugLock);
        HostVoiceSlot& voice = voices[(handle - 1) % kHostVoiceSlots];
        if (voice.handle != handle) return;
        const bool stillHeld = !voice.released;
        const int32_t note = voice.note;
        voice = HostVoiceSlot{};
        // FL ending a voice it never released: let its pads go, unless another FL voice still
        // holds the same key (a release word lets go of every voice on that note).
        if (!stillHeld) return;
        for (const HostVoiceSlot& other : voices) {
            if (other.handle != 0 && !other.released && other.note == note) return;
        }
        releaseNote(note);
    });
}

// Mixer thread, inside FL's plug-in lock: asking for the time is one of the calls FL allows here.
void FLDrums::updateSongPosition() {
    const bool playing = hostPlaying.load(std::memory_order_relaxed);
    TMixingTime time{0.0, 0.0};
    if (playing) hostDispatch(Fruity::FHD_GetMixingTime, Fruity::GT_Beats, reinterpret_cast<intptr_t>(&time));
    // A host that fills nothing, or fills nonsense, gives no position: the engine then runs on
    // from where it was (or from the start when the transport has just started).
    const bool known = std::isfinite(time.Time) && time.Time != 0.0;
    std::lock_guard<std::recursive_mutex> hold(plugLock);
    engine.hostPlaying = playing;
    if (!playing) {
        engine.hostPosition = 0.0;
    } else if (known) {
        engine.hostPosition = time.Time;
    } else if (!wasPlaying) {
        engine.hostPosition = 0.0;
    }
    wasPlaying = playing;
}

// The pairs of one chunk into FL's buffers, under FL's mixing lock.
void FLDrums::mixChunk(float* dest, int done, int frames) {
    TIOBuffer mixLock{nullptr, Fruity::IO_Lock};
    host->GetOutBuffer(HostTag, 0, &mixLock);
    chunks.forEachSoundingPair(frames, [&](int k, const float* left, const float* right) {
        float* target = dest;
        if (k >= 1) {
            auto* track = static_cast<float*>(host->GetMixBuffer(k));
            if (track != nullptr) target = track;
        }
        addInterleaved(target + 2 * done, left, right, frames);
    });
    TIOBuffer mixUnlock{nullptr, Fruity::IO_Unlock};
    host->GetOutBuffer(HostTag, 0, &mixUnlock);
}

// FL keeps a voice from trigger to release; it goes at the end of the buffer it was released
// in, while its sound decays inside the engine. FL calls Voice_Kill back, which finds nothing.
void FLDrums::killReleasedVoices() {
    intptr_t tags[kHostVoiceSlots];
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(plugLock);
        for (HostVoiceSlot& voice : voices) {
            if (voice.handle == 0 || !voice.released) continue;
            tags[count++] = voice.tag;
            voice = HostVoiceSlot{};
        }
    }
    for (int i = 0; i < count; ++i) host->Voice_Kill(tags[i], 1);
}

void FLDrums::Gen_Render(float* dest, int32_t& length) noexcept {
    if (dest == nullptr || host == nullptr || length <= 0) return;
    runCatching([&] {
        updateSongPosition();
        // Every holder of the plug-in lock keeps it for a few words of voice bookkeeping; the
        // engine itself renders silence while its own lock is busy.
        chunks.render(engine, plugLock, length, [&](int done, int n) { mixChunk(dest, done, n); });
        killReleasedVoices();
    });
}
