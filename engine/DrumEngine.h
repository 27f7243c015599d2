// The engine object: current kit, groove, event queue, voices and buses, and block processing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/HostParams.h"
#include "engine/KitRecords.h"
#include "grooves/GrooveState.h"
#include "mixer/BusCompressor.h"
#include "mixer/DelayBus.h"
#include "mixer/FxRack.h"
#include "mixer/GainRamp.h"
#include "mixer/Limiter.h"
#include "mixer/PadStrip.h"
#include "synth/DrumVoice.h"

struct GrooveLookup;   // engine/ApplyKit.h

constexpr int kVoiceCount = 32;
constexpr int kEventRingSize = 64;
constexpr int kMaxOutputPairs = 17;
// Sub-blocks never cross a cell of this many frames of the engine's own time; what the mixer
// decides about silence (a pad's countdown, the reverb's tail, going idle) it decides per cell,
// so any split of a host's blocks renders the same.
constexpr int kMaxSubBlock = 64;
constexpr int kAuxRingLength = 512;

class DrumEngine {
public:
    DrumEngine();
    ~DrumEngine();
    DrumEngine(const DrumEngine&) = delete;
    DrumEngine& operator=(const DrumEngine&) = delete;

    // UI or host thread; blocks on the engine lock. Never from inside processBlock. False when
    // memory for the reverb bus ran out: the engine then plays without it.
    bool prepare(double rate);
    // Caller holds the engine lock.
    void reset();

    // Any thread, lock-free.
    void queueHit(int pad, float velocity, bool held);
    void pushEvent(uint32_t word);

    // Audio thread. outputs holds 2 * pairCount channel pointers of `frames` floats each. Waits
    // for the engine lock a bounded, short time (a fraction of the block), never blocking on it;
    // when the lock stays busy the block is silent.
    void processBlock(float** outputs, int pairCount, int frames);

    // Any thread the host uses for parameter changes; takes no blocking lock.
    void setHostParameter(HostParamId id, float normalized);
    float* getHostParamPtr(HostParamId id);
    float getHostParameterNormalized(HostParamId id) const;

    // Audio thread, engine lock held.
    void triggerPad(int pad, float velocity, int gateSamples);
    void mixBlock(float** outputs, int pairCount, int offset, int frames);

    // Caller holds the engine lock.
    void loadGroove(int id);

    // UI or host state thread; each takes the engine lock (blocking).
    std::vector<uint8_t> saveState();
    bool loadState(const uint8_t* bytes, std::size_t size);
    // Never on an audio or MIDI callback thread: it waits for the lock and rebuilds the groove.
    // The groove is remapped against the groove table, or against the given lookup.
    void applyKit(const DrumKit& newKit);
    void applyKit(const DrumKit& newKit, const GrooveLookup& table);

    // Any thread, lock-free and wait-free: asks for built-in kit `row` (0..22); a later request
    // replaces an earlier one. The UI thread (or a host's next safe point) takes it and applies it.
    void requestBuiltinKit(int row);
    // The requested row, -1 when none; clears the request.
    int takeKitRequest();
    // takeKitRequest, then applyKit of that built-in kit; true when a kit was applied.
    bool applyRequestedKit();

    DrumKit kit;
    std::mutex lock;   // the engine lock; the audio thread only ever tries it
    std::atomic<int32_t> changeCounter{0};
    std::atomic<uint32_t> padHitBits[2] = {};
    std::atomic<float> padMeters[kPadCount] = {};
    std::atomic<float> masterPeaks[2] = {};
    std::atomic<float> limiterMeter{1.0f};
    GrooveState groove;
    std::atomic<bool> playing{false};
    std::atomic<bool> followHost{true};
    std::atomic<float> playPosition{-1.0f};
    int32_t speed = 1;
    float swing = 99.0f;
    float feel = 99.0f;
    FlairSettings flair;
    std::atomic<uint32_t> eventRing[kEventRingSize] = {};
    std::atomic<int32_t> writeIndex{0};
    int32_t readIndex = 0;
    float sampleRate = 44100.0f;
    double tempo = 120.0;
    int32_t voiceStarts = 1;
    uint64_t voiceSerial = 0;
    bool hostPlaying = false;
    bool wasRunning = false;
    bool wasSynced = false;
    double hostPosition = 0.0;
    double seqPosition = 0.0;
    double loopOffset = 0.0;
    int32_t nextEvent = 0;
    DrumVoice voices[kVoiceCount];
    PadStrip strips[kPadCount];
    FxRackPtr rack;
    std::unique_ptr<FxRackParams> rackParams;
    DelayBus delayBus;
    BusCompressor compressor;
    BusCompressor glue;
    Limiter limiter;
    float tapeState[2] = {};
    float toneState[2] = {};
    int32_t reverbTail = 0;
    int32_t silentSamples = 0;
    bool idle = false;
    float auxRings[2 * (kMaxOutputPairs - 1)][kAuxRingLength] = {};
    int32_t auxIndex = 0;

private:
    void takeEvents();
    void handleHit(uint32_t word);
    void handleRelease(int note);
    void applyPendingFxState();
    void limitCymbalVoices(int pad, int layer);
    DrumVoice& chooseVoice();
    void switchFxState(int n);
    void runReverbBus(float* left, float* right, int n, const float* sendLeft, const float* sendRight,
                      bool padWasActive, const float* master, float down, double bpm);
    void restartVariation();
    void alignAuxPairs(float** outputs, int pairCount, int offset, int n);
    void endMixCell();
    // What the sub-blocks of the current cell heard, for endMixCell.
    struct MixCell {
        bool ran = false;           // some sub-block took the full path (not the idle one)
        uint64_t pads = 0;          // bit p: pad p was mixed
        uint64_t sounding = 0;      // bit p: a voice of pad p sounds on after the last sub-block
        bool padActive = false;
        bool reverbRan = false;
        bool reverbHeard = false;   // the reverb bus had input or audible output
        bool delayOn = false;       // as the cell's last sub-block read it
        float peak = 0.0f;          // the main pair's largest sample
    };
    MixCell mixCell;
    int32_t cellPosition = 0;       // frames of the current cell done
    bool padMetersAtRest = false;   // idling has set every pad meter to 0 since a pad was last mixed
    // A pad's level gain and pan factors, kept while its Level and Pan stay the same.
    struct PadGains {
        float forLevel = -1000.0f, level = 0.0f;
        float forPan = -1000.0f, cosPan = 0.0f, sinPan = 0.0f;
        void update(float levelDb, float pan);
    };
    PadGains padGains[kPadCount];
    // Levels, pans and sends ramp to new values over a few milliseconds. They start at their
    // values where nothing sounds through them yet: after a reset or a new kit, for a pad that
    // was not mixed, for the master after idling.
    struct PadRamps {
        GainRamp left, right, reverb, delay;
    };
    struct MasterRamps {
        GainRamp reverbLevel, makeUp, volume;
        bool live = false;
    };
    PadRamps padRamps[kPadCount];
    uint64_t rampedPads = 0;   // bit p: pad p was mixed in the last sub-block, through its ramps
    MasterRamps masterRamps;
    bool snapRamps = true;
    int32_t rampFrames = 1;

    // Built-in kit row asked for by requestBuiltinKit; -1 when none.
    std::atomic<int32_t> pendingKitRequest{-1};
    // FX-state switch asked for by a host while the lock was busy; -1 when none.
    std::atomic<int32_t> pendingFxState{-1};
    // The share of a frame's duration a block waits for the engine lock; set by prepare, which the
    // constructor runs.
    std::atomic<std::chrono::nanoseconds> lockWaitPerFrame{std::chrono::nanoseconds(0)};
};
