// What every host of the engine does alike: the kit it starts with, MIDI notes as pad hits, the
// tempo it takes, the latency it reports, the chunked render, the plug-ins' project state and the
// hand-over of kit requests to the UI thread, and catching at the entries the system calls.
// Portable: the standalone program, the VST3 and the FL adapters all build on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/DrumEngine.h"

// Built-in kit 0, copied in as it is under the engine lock (a first kit keeps no groove); a kit
// asked for before it is dropped.
void startWithFirstKit(DrumEngine& engine);

// A hit for every pad whose Note, truncated, equals the note (any Note value is safe, NaN too);
// held hits last until the note's release. Notes outside 0..127 play nothing.
void queuePadHits(DrumEngine& engine, int note, float velocity, bool held);
// A MIDI note-on, velocity 0..1: held hits; a velocity that is not above 0 is a note-off.
void playNoteOn(DrumEngine& engine, int note, float velocity);
// A MIDI note-off: one release for the note; notes outside 0..127 do nothing.
void playNoteOff(DrumEngine& engine, int note);

// A tempo a host may give the engine: finite and strictly between 10 and 1000 bpm.
bool isHostTempo(double bpm);

// What the limiter delays the main pair by, look-ahead - 1 samples; takes the engine lock.
int32_t latencySamples(DrumEngine& engine);

// MinGW's std::mutex and std::recursive_mutex have trivial destructors, so the record winpthreads
// makes on a mutex's first lock would stay behind with every plug-in instance a host frees: a
// plug-in releases its mutexes' records as it goes, none of them locked or locked again after.
// Other builds leave nothing behind, and there this does nothing.
void releaseMutexRecord(std::mutex& mutex);
void releaseMutexRecord(std::recursive_mutex& mutex);

// ---- Rendering ---------------------------------------------------------------------------------

constexpr int kRenderChunk = 512;

// The engine rendered in chunks of at most 512 frames into Pairs stereo pairs of its own.
template <int Pairs>
class ChunkedRender {
public:
    ChunkedRender() {
        for (int k = 0; k < Pairs; ++k) {
            pointers[2 * k] = buffers[k][0];
            pointers[2 * k + 1] = buffers[k][1];
        }
    }
    ChunkedRender(const ChunkedRender&) = delete;
    ChunkedRender& operator=(const ChunkedRender&) = delete;

    // Audio thread. deliver(offset, n) after each chunk, offset counting the frames before it.
    template <class Deliver>
    void render(DrumEngine& engine, int frames, Deliver&& deliver) {
        NoGuard none;
        render(engine, none, frames, deliver);
    }
    // The same with `guard` locked around each chunk's processBlock.
    template <class Mutex, class Deliver>
    void render(DrumEngine& engine, Mutex& guard, int frames, Deliver&& deliver) {
        for (int done = 0; done < frames;) {
            const int n = std::min(frames - done, kRenderChunk);
            {
                std::lock_guard<Mutex> hold(guard);
                engine.processBlock(pointers, Pairs, n);
            }
            deliver(done, n);
            done += n;
        }
    }

    const float* left(int pair) const { return buffers[pair][0]; }
    const float* right(int pair) const { return buffers[pair][1]; }

    // mix(pair, left, right) for every pair of the last chunk's n frames that is not all exact
    // zeros, in pair order: a silent pair needs no mixing. A NaN counts as sound.
    template <class Mix>
    void forEachSoundingPair(int n, Mix&& mix) const {
        for (int k = 0; k < Pairs; ++k) {
            if (!isSilent(k, n)) mix(k, buffers[k][0], buffers[k][1]);
        }
    }

private:
    struct NoGuard {
        void lock() {}
        void unlock() {}
    };

    bool isSilent(int pair, int n) const {
        for (int i = 0; i < n; ++i) {
            if (!(buffers[pair][0][i] == 0.0f) || !(buffers[pair][1][i] == 0.0f)) return false;
        }
        return true;
    }

    float buffers[Pairs][2][kRenderChunk] = {};
    float* pointers[2 * Pairs] = {};
};

// ---- The plug-ins' project state ---------------------------------------------------------------

// The longest state chunk a reader takes, in the plug-ins' project state and the standalone
// program's state file alike.
constexpr int32_t kMaxStateChunkLength = 4194304;

// The project state: the state chunk's length as a 32-bit little-endian count, then the chunk;
// readers take 1 <= length <= kMaxStateChunkLength.

// The framed state chunk of the engine as it is now.
std::vector<uint8_t> projectState(DrumEngine& engine);
// The length a frame's four bytes announce; 0 when it is outside 1..4,194,304.
int32_t projectStateLength(const uint8_t prefix[4]);
// Loads a chunk and drops a kit request made before it, which belonged to the project it
// replaces; false (the engine unchanged) when the engine refuses the chunk.
bool loadStateChunk(DrumEngine& engine, const uint8_t* chunk, std::size_t size);

// Reads a framed state through readExactly(buffer, count), true when all count bytes came, and
// loads it. A length out of range, a stream that ends early or a refused chunk: false, and the
// engine is unchanged.
template <class ReadExactly>
bool loadProjectState(DrumEngine& engine, ReadExactly&& readExactly) {
    uint8_t prefix[4];
    if (!readExactly(prefix, int32_t{4})) return false;
    const int32_t length = projectStateLength(prefix);
    if (length == 0) return false;
    std::vector<uint8_t> chunk(static_cast<std::size_t>(length));
    if (!readExactly(chunk.data(), length)) return false;
    return loadStateChunk(engine, chunk.data(), chunk.size());
}

// ---- Keeping a plug-in's host in line with the engine ------------------------------------------

// A plug-in's UI thread: applies the kits that other threads ask for and has its host re-read
// every parameter whenever the engine replaced its kit, groove or FX state behind the host's back
// (a program change, an FX-state switch the audio thread finished, a state load).
class HostSync {
public:
    // UI thread, at the plug-in's safe points. Applies a requested kit; then refreshAll() when one
    // was applied or the engine changed since the last refresh. True when a kit was applied.
    template <class RefreshAll>
    bool safePoint(DrumEngine& engine, RefreshAll&& refreshAll) {
        const bool applied = engine.applyRequestedKit();
        if (applied || isBehind(engine)) refreshAll();
        return applied;
    }
    // Every refresh of all parameters begins with this, before it reads the values.
    void refreshing(const DrumEngine& engine) { refreshedCounter = engine.changeCounter.load(); }

    // The project state with a requested kit applied first: the kit the user asked for is the one
    // the project keeps.
    template <class RefreshAll>
    std::vector<uint8_t> saveProjectState(DrumEngine& engine, RefreshAll&& refreshAll) {
        safePoint(engine, refreshAll);
        return projectState(engine);
    }

private:
    bool isBehind(const DrumEngine& engine) const { return engine.changeCounter.load() != refreshedCounter; }

    int32_t refreshedCounter = 0;
};

// ---- Entries the system or a host calls --------------------------------------------------------

// Runs an entry's work; an exception that would leave the entry ends the work there instead.
// True when the work ran to its end.
template <class Work>
bool runCatching(Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

// As runCatching for work with a result; `failed` when it threw.
template <class Result, class Work>
Result callCatching(Result failed, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failed;
    }
}
