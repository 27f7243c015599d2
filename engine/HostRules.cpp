// The rules every host shares: first kit, notes, tempo, latency and the project state's frame.
#include "engine/HostRules.h"

#include <cmath>

#if defined(__MINGW32__)
#include <pthread.h>
#endif

#include "engine/BuiltinKits.h"
#include "engine/Numeric.h"
#include "engine/PadEvent.h"

namespace {

bool isMidiNote(int note) { return note >= 0 && note <= 127; }

}  // namespace

void startWithFirstKit(DrumEngine& engine) {
    // Built before the lock is taken, so the lock is held only for the copy.
    const DrumKit first = buildBuiltinKit(0);
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        engine.kit = first;
    }
    engine.takeKitRequest();
}

void queuePadHits(DrumEngine& engine, int note, float velocity, bool held) {
    if (!isMidiNote(note)) return;
    // Pads may share a Note: with two pads on 60, note 60 queues two hits, lower pad first. No
    // match queues nothing.
    for (int pad = 0; pad < kPadCount; ++pad) {
        // -1 and 128 stand for every Note below and above the MIDI range.
        if (truncClamp(loadRelaxed(engine.kit.pads[pad].values[PadRow::Note]), -1, 128) == note) {
            engine.queueHit(pad, velocity, held);
        }
    }
}

void playNoteOn(DrumEngine& engine, int note, float velocity) {
    if (velocity > 0.0f) {
        queuePadHits(engine, note, velocity, true);
    } else {
        // A NaN velocity fails the comparison above and so ends up here as well.
        playNoteOff(engine, note);
    }
}

void playNoteOff(DrumEngine& engine, int note) {
    // One event serves the whole note, however many pads its note-on hit.
    if (isMidiNote(note)) engine.pushEvent(PadEvent::release(note));
}

bool isHostTempo(double bpm) { return std::isfinite(bpm) && bpm > 10.0 && bpm < 1000.0; }

int32_t latencySamples(DrumEngine& engine) {
    std::lock_guard<std::mutex> hold(engine.lock);
    return engine.limiter.lookahead - 1;
}

#if defined(__MINGW32__)
void releaseMutexRecord(std::mutex& mutex) { pthread_mutex_destroy(mutex.native_handle()); }
void releaseMutexRecord(std::recursive_mutex& mutex) { pthread_mutex_destroy(mutex.native_handle()); }
#else
void releaseMutexRecord(std::mutex&) {}
void releaseMutexRecord(std::recursive_mutex&) {}
#endif

std::vector<uint8_t> projectState(DrumEngine& engine) {
    // saveState takes the engine lock itself, so the caller must not hold it.
    const std::vector<uint8_t> chunk = engine.saveState();
    const auto length = static_cast<uint32_t>(chunk.size());
    std::vector<uint8_t> framed;
    framed.reserve(4 + chunk.size());
    // Low byte first whatever the machine's byte order: length 0x00012345 is stored as 45 23 01
    // 00.
    for (int i = 0; i < 4; ++i) framed.push_back(static_cast<uint8_t>(length >> (8 * i)));
    framed.insert(framed.end(), chunk.begin(), chunk.end());
    return framed;
}

int32_t projectStateLength(const uint8_t prefix[4]) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would shift into the sign bit.
    const uint32_t bits = uint32_t{prefix[0]} | uint32_t{prefix[1]} << 8 | uint32_t{prefix[2]} << 16 |
                          uint32_t{prefix[3]} << 24;
    // A top byte of 0x80 or more turns negative here and fails the lower bound, so it yields 0
    // like an empty or overlong chunk.
    const auto length = static_cast<int32_t>(bits);
    return length >= 1 && length <= kMaxStateChunkLength ? length : 0;
}

bool loadStateChunk(DrumEngine& engine, const uint8_t* chunk, std::size_t size) {
    // Leaving before the request is taken keeps a pending kit request alive when the chunk is
    // refused.
    if (!engine.loadState(chunk, size)) return false;
    engine.takeKitRequest();
    return true;
}
