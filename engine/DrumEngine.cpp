// Engine construction, preparation, the event queue, the groove clock and block processing.
#include "engine/DrumEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/DenormalGuard.h"
#include "engine/Numeric.h"
#include "engine/PadEvent.h"

namespace {

// Turns queued hits and the groove's timed events into voice starts, and renders the output in
// short pieces between them. Other threads put words into a lock-free ring or leave an FX-state
// request; processBlock collects both once it holds the engine lock, then walks the block, firing
// due groove events before mixing up to the next one. A block that cannot get the lock stays
// silent and leaves the ring and the request for a later block. prepare swaps in the
// rate-dependent parts and ends in reset, both under that same lock.
constexpr double kDefaultRate = 44100.0;

// How long a block waits for the engine lock: an eighth of its own duration, within 100 us and
// 1 ms. The editor holds the lock for copies and edits of a few microseconds, which a block waits
// out; a longer hold (a kit load, a new rate) still costs that block.
constexpr double kLockWaitShareOfBlock = 0.125;
constexpr std::chrono::nanoseconds kShortestLockWait = std::chrono::microseconds(100);
constexpr std::chrono::nanoseconds kLongestLockWait = std::chrono::microseconds(1000);

double sanitizedRate(double rate) {
    if (!(rate >= 8000.0)) return rate > 0.0 ? 8000.0 : kDefaultRate;   // NaN, 0, negative
    return std::min(rate, 768000.0);
}

double sanitizedTempo(double bpm) {
    // Tested first because clamp only compares, and comparisons with NaN are false, so NaN would
    // pass straight through it.
    if (std::isnan(bpm)) return 120.0;
    return std::clamp(bpm, 10.0, 1000.0);
}

// A groove hit's gate: its length in samples, truncated, at least one sample.
int gateSamplesFor(float lengthSteps, double stepsPerSample) {
    const double samples = std::trunc(lengthSteps / stepsPerSample);
    if (!(samples >= 1.0)) return 1;
    // Capped before the cast, since converting a double beyond int's range is undefined. Half a
    // step at 120 bpm and 44100 Hz is 2756.25 samples and gives 2756.
    return samples < 2.0e9 ? static_cast<int>(samples) : 2000000000;
}

// Between two tries: eases the core and the cache line the holder works on.
void pauseBriefly() {
#if defined(__SSE2__) || defined(__x86_64__)
    for (int i = 0; i < 16; ++i) _mm_pause();
#endif
}

// Tries the lock again until the deadline, never blocking on it. One try after the deadline, as
// the wait may have been the caller's own preemption rather than the holder's.
bool lockWithin(std::unique_lock<std::mutex>& hold, std::chrono::nanoseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        pauseBriefly();
        if (hold.try_lock()) return true;
    }
    return hold.try_lock();
}

void clearOutputs(float** outputs, int pairCount, int frames) {
    if (outputs == nullptr || frames <= 0) return;
    for (int c = 0; c < 2 * pairCount; ++c) {
        if (outputs[c] != nullptr) std::memset(outputs[c], 0, sizeof(float) * frames);
    }
}

}  // namespace

DrumEngine::DrumEngine() : rackParams(std::make_unique<FxRackParams>()) { prepare(kDefaultRate); }

DrumEngine::~DrumEngine() = default;

bool DrumEngine::prepare(double rate) {
    const double safeRate = sanitizedRate(rate);
    FxRackPtr newRack = makeFxRack(safeRate);   // built whole before it replaces the old one
    std::lock_guard<std::mutex> hold(lock);
    sampleRate = static_cast<float>(safeRate);
    lockWaitPerFrame.store(std::chrono::nanoseconds(static_cast<int64_t>(kLockWaitShareOfBlock * 1e9 / safeRate)),
                           std::memory_order_relaxed);
    for (DrumVoice& voice : voices) voice.prepare(sampleRate);
    rack = std::move(newRack);
    delayBus.prepare(sampleRate);
    limiter.prepare(sampleRate);
    rampFrames = gainRampFrames(sampleRate);
    reset();
    return rack != nullptr;
}

void DrumEngine::reset() {
    for (DrumVoice& voice : voices) voice.active = false;
    restartVariation();
    for (PadStrip& strip : strips) strip.reset();
    if (rack) rack->reset();
    delayBus.reset();
    compressor.reset();
    glue.reset();
    tapeState[0] = tapeState[1] = 0.0f;
    toneState[0] = toneState[1] = 0.0f;
    limiter.prepare(sampleRate);
    std::memset(auxRings, 0, sizeof(auxRings));
    reverbTail = 0;
    silentSamples = 0;
    idle = false;
    mixCell = {};
    cellPosition = 0;
    snapRamps = true;
    wasRunning = false;   // a playing groove starts again from its first step or the host's position
}

// Every hit's random variation, and the Cymbal's jitter, start their sequences again: from here
// the same notes render the same samples. A running engine keeps varying from hit to hit.
void DrumEngine::restartVariation() {
    voiceStarts = 1;
    for (DrumVoice& voice : voices) voice.cymbal.restartJitter();
}

void DrumEngine::queueHit(int pad, float velocity, bool held) {
    if (static_cast<unsigned>(pad) >= static_cast<unsigned>(kPadCount)) return;
    float v = std::isnan(velocity) ? 0.0f : std::clamp(velocity, 0.0f, 1.0f);
    // Velocity travels as a 16-bit integer that handleHit divides by 65535 again: 0.5 is sent as
    // 32768.
    pushEvent(PadEvent::hit(pad, static_cast<uint32_t>(std::round(v * 65535.0f)), held));
}

void DrumEngine::pushEvent(uint32_t word) {
    if (word == 0) return;   // 0 marks an empty slot
    // Claiming the slot first gives each writer its own index, so concurrent writers keep the
    // claim order. Until the exchange below, takeEvents may find 0 there and stops.
    const uint32_t slot = static_cast<uint32_t>(writeIndex.fetch_add(1, std::memory_order_acq_rel));
    eventRing[slot & (kEventRingSize - 1)].exchange(word, std::memory_order_acq_rel);
}

float* DrumEngine::getHostParamPtr(HostParamId id) { return hostParamPtr(kit, id); }

float DrumEngine::getHostParameterNormalized(HostParamId id) const {
    const ParamInfo* info = hostParamInfo(id);
    if (info == nullptr) return 0.0f;
    return info->toNormalized(loadRelaxed(*hostParamPtr(kit, id)));
}

void DrumEngine::setHostParameter(HostParamId id, float normalized) {
    if (!isValidHostParam(id)) return;
    if (id != kFxStateHostParam) {
        storeRelaxed(*hostParamPtr(kit, id), hostParamInfo(id)->toPlain(normalized));
        return;
    }
    const int n = roundClamp(fxParam.toPlain(normalized), 0, kFxStateCount - 1);
    // The switch rewrites 141 floats and the stored states: only under the lock. A host may call
    // this on its audio thread while the UI holds the lock, so hand the switch to the next block.
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        pendingFxState.store(n, std::memory_order_release);
        return;
    }
    // Drops an older request that found the lock busy; otherwise the next block would apply it
    // over this newer choice.
    pendingFxState.store(-1, std::memory_order_relaxed);
    switchFxState(n);
}

void DrumEngine::switchFxState(int n) {
    // Selecting the current state again changes nothing and leaves changeCounter alone.
    if (n == kit.fxStateIndex()) return;
    kit.selectFxState(n, true);
    changeCounter.fetch_add(1, std::memory_order_acq_rel);
}

void DrumEngine::applyPendingFxState() {
    // Reading and clearing in one atomic step means a request stored just afterwards is kept for
    // the next block, not erased.
    const int n = pendingFxState.exchange(-1, std::memory_order_acq_rel);
    if (n >= 0) switchFxState(n);
}

void DrumEngine::handleHit(uint32_t word) {
    const int pad = PadEvent::padOf(word);
    if (pad >= kPadCount) return;
    const uint64_t before = voiceSerial;
    triggerPad(pad, static_cast<float>(PadEvent::velocityOf(word)) / 65535.0f, 0);
    if (!PadEvent::isHeld(word)) return;
    for (DrumVoice& voice : voices) {
        // Only the voices this hit started: their serials are newer than the serial before it.
        if (voice.active && voice.pad == pad && voice.serial > before) voice.held = true;
    }
}

void DrumEngine::handleRelease(int note) {
    for (DrumVoice& voice : voices) {
        if (!voice.active || !voice.held) continue;
        // The pad's Note is read from the kit now, not remembered from the hit. Held voices of
        // every pad that shares the note are released together.
        if (truncClamp(loadRelaxed(kit.pads[voice.pad].values[PadRow::Note]), -1, 128) != note) continue;
        voice.held = false;
        voice.startRelease();
    }
}

void DrumEngine::takeEvents() {
    const uint32_t written = static_cast<uint32_t>(writeIndex.load(std::memory_order_acquire));
    // Unsigned indices keep the difference below correct when the counters wrap. With 100 written
    // and 20 read, 80 exceeds the 64 slots, so reading resumes at 36.
    uint32_t next = static_cast<uint32_t>(readIndex);
    // After an overrun the oldest unread slots were overwritten: start at the oldest word that can
    // still be there instead of waiting behind a slot that was already emptied.
    if (written - next > static_cast<uint32_t>(kEventRingSize)) next = written - kEventRingSize;
    for (int taken = 0; taken < kEventRingSize && next != written; ++taken) {
        const uint32_t word = eventRing[next & (kEventRingSize - 1)].exchange(0, std::memory_order_acq_rel);
        if (word == 0) break;   // a writer has claimed the slot but not filled it yet
        ++next;
        if (PadEvent::isHit(word)) {
            handleHit(word);
        } else {
            handleRelease(PadEvent::noteOf(word));
        }
    }
    readIndex = static_cast<int32_t>(next);
}

void DrumEngine::processBlock(float** outputs, int pairCount, int frames) {
    DenormalGuard denormals;
    if (outputs == nullptr || pairCount <= 0 || frames < 0) return;
    for (int c = 0; c < 2 * pairCount; ++c) {
        if (outputs[c] == nullptr) return;
    }
    clearOutputs(outputs, pairCount, frames);
    pairCount = std::min(pairCount, kMaxOutputPairs);   // pairs beyond the 17 stay silent
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        const auto wait = std::clamp(lockWaitPerFrame.load(std::memory_order_relaxed) * frames, kShortestLockWait,
                                     kLongestLockWait);
        if (!lockWithin(hold, wait)) return;
    }

    applyPendingFxState();
    takeEvents();

    const double rate = sampleRate;
    const double bpm = sanitizedTempo(tempo);
    // A position a host cannot mean: NaN, infinite, or so large that it overflows in steps.
    if (!std::isfinite(hostPosition * 4.0)) hostPosition = 0.0;
    const double loopSteps = groove.steps;
    const int eventCount = std::clamp(groove.count, 0, kMaxGrooveEvents);
    double stepsPerSample = bpm / 15.0 / rate;

    const bool synced = followHost.load(std::memory_order_relaxed) && hostPlaying;
    const bool running = eventCount > 0 && loopSteps > 0.0 &&
                         (synced || playing.load(std::memory_order_relaxed));
    if (running) {
        double target = synced ? std::fmod(hostPosition * 4.0, loopSteps) : 0.0;
        if (target < 0.0) target += loopSteps;
        double drift = target - std::fmod(seqPosition, loopSteps);
        if (drift > loopSteps / 2) drift -= loopSteps;
        if (drift < -loopSteps / 2) drift += loopSteps;
        if (!wasRunning || synced != wasSynced || (synced && std::fabs(drift) > 0.25) ||
            !std::isfinite(seqPosition) || nextEvent < 0 || nextEvent >= eventCount) {
            seqPosition = target;
            loopOffset = 0.0;
            nextEvent = 0;
            while (nextEvent < eventCount && groove.events[nextEvent].time < target - 1e-6) ++nextEvent;
            if (nextEvent >= eventCount) {
                nextEvent = 0;
                loopOffset = loopSteps;
            }
        } else if (synced) {
            stepsPerSample = std::max(stepsPerSample + drift / (0.25 * rate), stepsPerSample * 0.5);
        }
    }
    wasRunning = running;
    wasSynced = synced;

    int done = 0;
    int firedHere = 0;   // bounds the events fired at one frame, whatever their times hold
    while (done < frames) {
        int n = std::min(frames - done, kMaxSubBlock - cellPosition);
        if (running) {
            const GrooveEvent& event = groove.events[nextEvent];
            const double distance = (event.time + loopOffset - seqPosition) / stepsPerSample;
            if (!(distance > 0.5) && firedHere <= kMaxGrooveEvents) {
                ++firedHere;
                if (event.pad < kPadCount) {
                    triggerPad(event.pad, event.velocity, gateSamplesFor(event.length, stepsPerSample));
                }
                if (++nextEvent >= eventCount) {
                    nextEvent = 0;
                    loopOffset += loopSteps;
                }
                continue;
            }
            if (distance > 0.5) n = static_cast<int>(std::min<double>(n, std::ceil(distance - 0.5)));
        }
        firedHere = 0;
        mixBlock(outputs, pairCount, done, n);
        done += n;
        cellPosition += n;
        if (cellPosition == kMaxSubBlock) {
            if (mixCell.ran) endMixCell();   // idle all through, nothing moved
            cellPosition = 0;
        }
        if (running) {
            seqPosition += n * stepsPerSample;
            if (seqPosition >= loopSteps && loopOffset >= loopSteps) {
                seqPosition -= loopSteps;
                loopOffset -= loopSteps;
            }
        }
    }

    playPosition.store(running ? static_cast<float>(std::fmod(seqPosition, loopSteps)) : -1.0f,
                       std::memory_order_relaxed);
    hostPosition += frames * bpm / 60.0 / rate;
}
