// One mono synthesis voice: a started layer of a pad, rendered by one of eleven sound models.
#pragma once

#include <cstdint>

#include "engine/KitRecords.h"
#include "synth/CymbalModel.h"
#include "synth/ModalMode.h"
#include "synth/Svf.h"

namespace VoiceModel {
enum : int { Analog, FM, Metal, Pair, Membrane, Plate, Bar, Bell, Tube, String, Cymbal, Count };
}

namespace NoiseType {
enum : int { Low, Band, High, Clap };
}

constexpr int kStringLineLength = 4096;
constexpr int kMetalOscillators = 6;

class DrumVoice {
public:
    DrumVoice();
    ~DrumVoice();
    DrumVoice(const DrumVoice&) = delete;
    DrumVoice& operator=(const DrumVoice&) = delete;

    // Engine prepare (allocates): new rate, a fresh zeroed String line, the Cymbal's buffers;
    // the voice becomes free.
    void prepare(float rate);
    void start(const float layerValues[LayerRow::Count], float velocity, int padIndex,
               int layerIndex, int startCount, uint64_t voiceSerial);
    // Adds the next frames into out; false once the voice has ended (or was not active).
    bool render(float* out, int frames);
    // render works through a call in chunks of at most this many frames.
    static constexpr int kChunkFrames = 64;
    // The voice's own time is cut into cells of this many frames: the peak that voice stealing
    // reads and the silence that ends a voice are measured per cell, whatever the call sizes.
    static constexpr int kCellFrames = 64;
    // Note-off or end of a gate: a 60 dB fall over a time from the decays. Voices with an Attack
    // above 0.1 s ignore it, as does a voice already releasing.
    void startRelease();

    int32_t pad = -1;
    int32_t layer = 0;
    bool active = false;
    bool held = false;
    uint64_t serial = 0;
    float lastPeak = 0.0f;   // peak of the last whole cell; 1 from the start until one has passed
    float releaseGain = 1.0f;
    float releaseFactor = 1.0f;
    int32_t gateSamples = 0;
    float values[LayerRow::Count];
    int32_t model = 0;
    int32_t noiseType = 0;
    int32_t modeCount = 0;
    int32_t pitchCounter = 0;
    int32_t stringWrite = 0;
    uint64_t sampleCount = 0;
    float sampleRate = 44100.0f;
    float amp = 0.0f;
    float brightness = 0.0f;
    float bodyEnv = 0.0f;
    float noiseEnv = 0.0f;
    float snapEnv = 0.0f;
    float pitchRatio = 1.0f;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    float peak = 0.0f;          // running peak within the current cell
    float stringDelay = 100.0f;
    float stringDamp = 0.0f;
    int32_t silentSamples = 0;
    float phase = 0.0f;
    float phase2 = 0.0f;
    float metalPhase[kMetalOscillators] = {};
    ModalBank modes;
    Svf noiseFilter;
    Svf snapFilter;
    Svf bodyFilterA;
    Svf bodyFilterB;
    uint32_t rng = 22222;
    float* stringLine = nullptr;
    CymbalModel cymbal;

private:
    // Fixed for the life of a note: per-sample multipliers and increments set by start.
    struct Rates {
        float dt = 1.0f / 44100.0f;
        float bend = 1.0f;          // "Analog" pitch-envelope exponent
        float bodyDecay = 0.0f;
        float noiseDecay = 0.0f;
        float snapDecay = 0.0f;
        float auxDecay = 0.0f;      // "FM" modulator envelope, "Pair" click envelope
        float clapBurstDecay = 0.0f;
        float clapTailDecay = 0.0f;
        float driveGain = 1.0f;
        float driveNorm = 1.0f;
        float metalStep[kMetalOscillators] = {};   // ratio of each "Metal" square to Tune
        float modStep = 1.0f;       // "FM" modulator ratio
        uint64_t silenceAfter = 0;  // samples before the silence check may end the voice
        int32_t silenceLimit = 0;
        float noiseScale = 1.0f;    // noiseScaleAt the voice's rate, for the snap's noise
        float breathLevel = 0.0f;   // the "Tube" breath heard directly: 0.15 Char, noise-scaled
    };
    // Envelopes the models keep as recurrences instead of per-sample exponentials.
    struct Extra {
        float auxEnv = 1.0f;
        float clapEnv = 0.0f;
        int32_t clapSegment = -1;   // which 11 ms burst, 3 = tail
        float stringGain = 0.0f;    // loop gain per pass, set with the pitch
        float stringTarget = 2.0f;  // delay the String glides to, set with the pitch
        float tunedPitch = -1.0f;   // pitch ratio the modes or the String were last tuned to
        bool pitchSettled = false;  // the envelope is too small to move the ratio from 1 again
    };

    void computeRates();
    void initModel(float tuneAsGiven, float spreadAsGiven, float velocity);
    void initMetal();
    void initPair();
    void initModal();
    void initTube();
    void initString();
    void initCymbal(float tuneAsGiven, float spreadAsGiven, float velocity);
    void updatePitch(double t);
    void updateModeCoefficients(float pitch);
    // The state of the stages most models share, in locals while a chunk is synthesised.
    struct Run {
        uint32_t rng;
        float bodyEnv;
        float noiseEnv;
        float snapEnv;
        float phase;
        float phase2;
        float auxEnv;
        Svf noiseFilter;
        Svf snapFilter;
    };
    Run beginRun() const;
    void endRun(const Run& run);
    // Per-sample values of a body whose waveform runs as a pass over the chunk.
    struct BodyTrace {
        float phase[kChunkFrames];
        float phase2[kChunkFrames];
        float aux[kChunkFrames];
        float env[kChunkFrames];
    };
    void renderModel(float* out, int frames);
    template <int Model>
    void renderFrames(float* out, int frames);
    template <int Model>
    void renderChunk(float* out, int frames);
    void rampAttack(float* att, int frames) const;
    // kBandLimited: above the noise reference rate, with noise or snap to limit.
    template <int Model, bool kBandLimited>
    void synthesize(float* u, const float* att, int frames);
    void addBandLimited(float* u, const float* body, const float* noise, const float* snap, int frames);
    int stepFadeAndRelease(float* fade, float* release, int frames);
    template <int Model>
    void addToOutput(float* out, const float* u, const float* att, const float* fade, const float* release,
                     int frames);
    template <int Model>
    float body(Run& run, float att, bool firstSample);
    template <int Model>
    void traceBody(Run& run, BodyTrace& trace, int i);
    template <int Model>
    void shapeBody(const BodyTrace& trace, float* u, int frames) const;
    float metalBody(Run& run, float f);
    float pairBody(Run& run, float f);
    float modalBody(bool struck);
    float tubeBody(Run& run, float att);
    float stringBody();
    float noise(Run& run, double t, float att);
    float snap(Run& run, double t);
    float clapEnvelope(double t);
    bool mayEndAtCellEnd() const;
    void countCells(const float* v, int frames);
    void endCell(uint64_t countAtEnd);

    Rates rates;
    Extra extra;
    int32_t cellFrames = 0;   // frames rendered into the voice's current 64-frame cell
    // Above the noise reference rate: the low-pass that keeps noise and snap in the band they
    // have there (set by prepare, cleared by start).
    Svf bandLimit[2];
    bool bandLimited = false;
};
