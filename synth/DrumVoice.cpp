// Voice lifecycle, start and the per-sample render loop shared by all models.
#include "synth/DrumVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "engine/Numeric.h"
#include "engine/ParamInfo.h"
#include "synth/FastMath.h"
#include "synth/OscillatorModels.h"
#include "synth/ResonatorModels.h"
#include "synth/VoiceRandom.h"
#include "synth/VoiceValues.h"

namespace {

constexpr float kSilenceLevel = 0.00003f;
constexpr float kReleaseEnd = 0.0001f;
constexpr float kNoiseFloor = 0.00001f;
constexpr float kSnapFloor = 0.0001f;
constexpr double kSnapPulseSeconds = 0.00035;
constexpr int kPitchUpdateInterval = 16;
// 1/Q of the two sections of a fourth-order Butterworth low-pass: 2 cos(pi/8), 2 cos(3 pi/8).
constexpr float kButterworthDamping[2] = {1.8477591f, 0.76536686f};

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The largest |v[i]| and start, as four running maxima: a maximum does not depend on the order
// of its operands (NaN is skipped either way), so the split only shortens the dependency chain.
float loudestOf(const float* v, int frames, float start) {
    float lanes[4] = {start, start, start, start};
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        for (int k = 0; k < 4; ++k) lanes[k] = std::max(lanes[k], std::fabs(v[i + k]));
    }
    for (; i < frames; ++i) lanes[0] = std::max(lanes[0], std::fabs(v[i]));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

constexpr bool isOscillator(int model) { return model <= VoiceModel::Pair; }
constexpr bool isModal(int model) { return model >= VoiceModel::Membrane && model <= VoiceModel::Bell; }

}  // namespace

DrumVoice::DrumVoice() { std::copy(layerDefaults, layerDefaults + LayerRow::Count, values); }

DrumVoice::~DrumVoice() { delete[] stringLine; }

void DrumVoice::prepare(float rate) {
    if (!(rate >= 1000.0f && rate <= 1.0e6f)) rate = 44100.0f;
    sampleRate = rate;
    // Out of memory keeps the old line (same length) rather than throwing into a host.
    float* line = new (std::nothrow) float[kStringLineLength]();
    if (line != nullptr) {
        delete[] stringLine;
        stringLine = line;
    } else if (stringLine != nullptr) {
        std::fill(stringLine, stringLine + kStringLineLength, 0.0f);
    }
    cymbal.prepare(rate);
    bandLimited = rate > kNoiseReferenceRate;
    for (int k = 0; k < 2; ++k) bandLimit[k].setCutoff(0.5f * kNoiseReferenceRate, kButterworthDamping[k], rate);
    active = false;
}

void DrumVoice::start(const float layerValues[LayerRow::Count], float velocity, int padIndex,
                      int layerIndex, int startCount, uint64_t voiceSerial) {
    std::copy(layerValues, layerValues + LayerRow::Count, values);
    sanitizeVoiceValues(values);
    velocity = std::isnan(velocity) ? 0.0f : clamp01(velocity);   // a curve power of a velocity above 1 explodes
    pad = padIndex;
    layer = layerIndex;
    serial = voiceSerial;
    active = true;
    held = false;
    sampleCount = 0;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    silentSamples = 0;
    peak = 0.0f;
    cellFrames = 0;
    lastPeak = 1.0f;
    releaseGain = 1.0f;
    releaseFactor = 1.0f;
    gateSamples = 0;
    phase = phase2 = 0.0f;
    pitchCounter = 0;
    bodyEnv = noiseEnv = snapEnv = 1.0f;
    extra = {};

    rng = seedFromCount(12345u, static_cast<uint32_t>(startCount));
    model = roundClamp(values[LayerRow::Model], 0, VoiceModel::Count - 1);
    const float tuneAsGiven = values[LayerRow::Tune];
    const float spreadAsGiven = values[LayerRow::Spread];

    // Humanising: four draws in this order.
    const float vary = values[LayerRow::Vary];
    values[LayerRow::Tune] *= std::exp2(drawRandom(rng) * vary * 0.25f / 12.0f);
    values[LayerRow::Decay] *= 1.0f + drawRandom(rng) * vary * 0.12f;
    values[LayerRow::Tone] = clamp01(values[LayerRow::Tone] + drawRandom(rng) * vary * 0.05f);
    amp = std::pow(std::max(0.02f, velocity), 1.6f * values[LayerRow::VelLevel]) * values[LayerRow::Level] *
          std::exp2(drawRandom(rng) * vary * 0.2f);
    // White noise keeps its level per hertz at every rate (a factor of exactly 1 at the rate the
    // kits were voiced at).
    values[LayerRow::Noise] *= noiseScaleAt(sampleRate);

    // Velocity colour: softer hits are darker and bend less.
    const float t = (1.0f - clamp01(velocity)) * values[LayerRow::VelTone];
    values[LayerRow::Tone] = clamp01(values[LayerRow::Tone] - 0.35f * t);
    values[LayerRow::Pitch] *= 1.0f - 0.5f * t;
    brightness = (1.0f - 0.5f * t) *
                 clamp01(0.4f * values[LayerRow::Snap] + 0.45f * values[LayerRow::Tone] + 0.15f);

    for (float& p : metalPhase) p = 0.5f * drawRandom(rng) + 0.5f;

    modes = ModalBank{};
    modeCount = 0;
    noiseFilter.reset();
    snapFilter.reset();
    for (Svf& section : bandLimit) section.reset();
    bodyFilterA.reset();
    bodyFilterB.reset();

    const float reso = values[LayerRow::NoiseReso];
    noiseFilter.setCutoff(200.0f * std::exp2(6.3f * values[LayerRow::Tone]), 1.0f / (7.5f * reso * reso + 0.5f),
                          sampleRate);
    snapFilter.setCutoff(1800.0f + 2600.0f * brightness, 1.0f / 0.6f, sampleRate);
    noiseType = roundClamp(values[LayerRow::NoiseType], 0, 3);
    pitchRatio = std::exp2(values[LayerRow::Pitch] / 12.0f);

    initModel(tuneAsGiven, spreadAsGiven, velocity);
    computeRates();
}

void DrumVoice::initModel(float tuneAsGiven, float spreadAsGiven, float velocity) {
    switch (model) {
        case VoiceModel::Metal: initMetal(); break;
        case VoiceModel::Pair: initPair(); break;
        case VoiceModel::Tube: initTube(); break;
        case VoiceModel::String: initString(); break;
        case VoiceModel::Cymbal: initCymbal(tuneAsGiven, spreadAsGiven, velocity); break;
        default:
            if (isModal(model)) initModal();
            break;
    }
}

void DrumVoice::initCymbal(float tuneAsGiven, float spreadAsGiven, float velocity) {
    CymbalParams p;
    p.tune = tuneAsGiven;
    p.decay = values[LayerRow::Decay];
    p.tone = values[LayerRow::Tone];
    p.wash = values[LayerRow::Char];
    p.edge = values[LayerRow::Spread];
    p.brightness = brightness;
    p.velocity = clamp01(velocity);
    p.vary = values[LayerRow::Vary];
    p.strikeKey = roundClamp(8.0f * tuneAsGiven, 0, 1 << 24) + 31 * roundClamp(16.0f * spreadAsGiven, 0, 16);
    cymbal.noteOn(p, rng);
}

void DrumVoice::computeRates() {
    const float sr = sampleRate;
    const float dt = 1.0f / sr;
    const float decay = values[LayerRow::Decay];
    const float noiseDecaySeconds = values[LayerRow::NoiseDecay];
    const float spread = values[LayerRow::Spread];
    rates.dt = dt;
    rates.bend = std::exp2(3.0f * (spread - 0.5f));
    rates.bodyDecay = std::exp(-6.9f * dt / std::max(0.005f, decay));
    rates.noiseDecay = std::exp(-6.9f * dt / std::max(0.003f, noiseDecaySeconds));
    rates.snapDecay = std::exp(-dt / (0.0012f * (1.0f - brightness) + 0.0003f));
    if (model == VoiceModel::FM) rates.auxDecay = std::exp(-dt / std::max(0.004f, 0.3f * decay));
    if (model == VoiceModel::Pair) rates.auxDecay = std::exp(-6.9f * dt / std::max(0.003f, 0.15f * decay));
    rates.noiseScale = noiseScaleAt(sr);
    rates.breathLevel = 0.15f * values[LayerRow::Char] * rates.noiseScale;
    rates.clapBurstDecay = std::exp(-1000.0f * dt / 2.2f);
    rates.clapTailDecay = std::exp(-6.9f * dt / std::max(0.01f, noiseDecaySeconds));
    const float drive = values[LayerRow::Drive];
    rates.driveGain = 1.0f + 14.0f * drive * drive;
    rates.driveNorm = (1.0f + 0.5f * drive) / std::tanh(rates.driveGain);
    static constexpr float kMetalRatios[kMetalOscillators] = {1.0f, 1.4827f, 1.8003f, 2.5461f, 2.6303f, 3.8968f};
    for (int k = 0; k < kMetalOscillators; ++k) rates.metalStep[k] = std::pow(kMetalRatios[k], spread + 0.5f);
    rates.modStep = std::exp2(4.0f * spread) * 0.5f;
    const double attack = values[LayerRow::Attack];
    rates.silenceAfter = static_cast<uint64_t>(sr * attack + sr * 0.02);
    rates.silenceLimit = static_cast<int32_t>(sr * 0.04f);
}

void DrumVoice::startRelease() {
    if (releaseFactor < 1.0f || !(values[LayerRow::Attack] <= 0.1f)) return;
    const float longest = std::max(values[LayerRow::Decay], values[LayerRow::NoiseDecay]);
    const float seconds = std::clamp(0.25f * longest + 0.15f, 0.15f, 1.5f);
    releaseFactor = std::exp(-6.9f / (sampleRate * seconds));
}

void DrumVoice::updatePitch(double t) {
    const float semitones = values[LayerRow::Pitch];
    if (semitones == 0.0f) {
        pitchRatio = 1.0f;   // 2^(e * 0 / 12) for every envelope value e in [0, 1]
    } else {
        double e = std::exp(-t / std::max(0.001f, values[LayerRow::PitchTime]));
        // pow(e, 1) is e itself: the default Spread skips the power.
        if (model == VoiceModel::Analog && rates.bend != 1.0f) e = std::pow(e, static_cast<double>(rates.bend));
        const float octaves = static_cast<float>(e) * semitones / 12.0f;
        pitchRatio = std::exp2(octaves);
        // 2^x rounds to 1 for |x| below 2^-26, and the envelope only falls from here on.
        if (std::fabs(octaves) < 0x1p-27f) extra.pitchSettled = true;
    }
    // Once the envelope has settled the ratio repeats exactly, and so would everything below.
    if (pitchRatio == extra.tunedPitch) return;
    if (isModal(model) || model == VoiceModel::Tube) {
        updateModeCoefficients(pitchRatio);
    } else if (model == VoiceModel::String) {
        extra.tunedPitch = pitchRatio;
        const float f = values[LayerRow::Tune] * pitchRatio;
        extra.stringTarget = std::clamp(sampleRate / f, 2.0f, 4092.0f);
        // 60 dB over Decay seconds, spread over the passes of the loop.
        extra.stringGain = std::pow(10.0f, -3.0f / (std::max(0.02f, values[LayerRow::Decay]) * f));
    }
}

float DrumVoice::clapEnvelope(double t) {
    // Three bursts 11 ms apart, each falling with 2.2 ms, under a fade to 0 at 80 ms; then a
    // tail of Noise decay. Each stretch starts exactly and continues as a recurrence.
    const double ms = 1000.0 * t;
    if (ms < 33.0) {
        const int segment = static_cast<int>(ms / 11.0);
        if (segment != extra.clapSegment) {
            extra.clapSegment = segment;
            extra.clapEnv = static_cast<float>(std::exp(-std::fmod(ms, 11.0) / 2.2));
        } else {
            extra.clapEnv *= rates.clapBurstDecay;
        }
        return extra.clapEnv * static_cast<float>(1.0 - ms / 80.0);
    }
    if (extra.clapSegment != 3) {
        extra.clapSegment = 3;
        extra.clapEnv = static_cast<float>(
            std::exp(-6.9 * (t - 0.033) / std::max(0.01f, values[LayerRow::NoiseDecay])));
    } else {
        extra.clapEnv *= rates.clapTailDecay;
    }
    return extra.clapEnv;
}

inline float DrumVoice::noise(Run& run, double t, float att) {
    const float env = noiseType == NoiseType::Clap ? clapEnvelope(t) : run.noiseEnv;
    if (!(env > kNoiseFloor)) return 0.0f;
    const float w = drawRandom(run.rng);
    const SvfOutput o = run.noiseFilter.tick(w);
    float n;
    switch (noiseType) {
        case NoiseType::Low: n = o.lp; break;
        case NoiseType::High: n = w - run.noiseFilter.k * o.bp - o.lp; break;
        default: n = run.noiseFilter.k * o.bp * (1.0f + 1.5f * values[LayerRow::NoiseReso]); break;
    }
    return n * env * values[LayerRow::Noise] * (model == VoiceModel::Tube ? 1.0f : att);
}

inline float DrumVoice::snap(Run& run, double t) {
    const float pulse = t < kSnapPulseSeconds ? 1.0f : -0.4f;
    // The pulse is defined in time and keeps its level at every rate; only the noise is scaled.
    const float x = 0.6f * (drawRandom(run.rng) * rates.noiseScale) + 0.8f * pulse;
    const SvfOutput o = run.snapFilter.tick(x);
    const float s = run.snapFilter.k * o.bp * run.snapEnv * values[LayerRow::Snap] * 0.6f;
    run.snapEnv *= rates.snapDecay;
    return s;
}

DrumVoice::Run DrumVoice::beginRun() const {
    return {rng, bodyEnv, noiseEnv, snapEnv, phase, phase2, extra.auxEnv, noiseFilter, snapFilter};
}

void DrumVoice::endRun(const Run& run) {
    rng = run.rng;
    bodyEnv = run.bodyEnv;
    noiseEnv = run.noiseEnv;
    snapEnv = run.snapEnv;
    phase = run.phase;
    phase2 = run.phase2;
    extra.auxEnv = run.auxEnv;
    noiseFilter = run.noiseFilter;
    snapFilter = run.snapFilter;
}

template <int Model>
inline float DrumVoice::body(Run& run, float att, bool firstSample) {
    const float f = values[LayerRow::Tune] * pitchRatio;
    if constexpr (Model == VoiceModel::Metal) return metalBody(run, f);
    if constexpr (Model == VoiceModel::Pair) return pairBody(run, f);
    if constexpr (Model == VoiceModel::Tube) return tubeBody(run, att);
    if constexpr (Model == VoiceModel::String) return stringBody();
    if constexpr (Model == VoiceModel::Cymbal) return att * cymbal.nextSample();
    if constexpr (isModal(Model)) return modalBody(firstSample);
}

bool DrumVoice::render(float* out, int frames) {
    if (!active) return false;
    if (out == nullptr || frames <= 0) return true;
    // What follows the voice's own time only, not the call sizes: a gate ends on its own sample,
    // and a cell end that may end the voice closes a piece, so nothing is rendered past it.
    for (int done = 0; done < frames && active;) {
        int n = frames - done;
        if (gateSamples > 0) n = std::min(n, gateSamples);
        if (mayEndAtCellEnd()) n = std::min(n, kCellFrames - cellFrames);
        renderModel(out + done, n);
        done += n;
        if (gateSamples > 0) {
            gateSamples -= n;
            if (gateSamples == 0) startRelease();
        }
    }
    return active;
}

// One loop per model, so the body is chosen once per piece instead of once per sample.
void DrumVoice::renderModel(float* out, int frames) {
    switch (model) {
        case VoiceModel::Analog: renderFrames<VoiceModel::Analog>(out, frames); break;
        case VoiceModel::FM: renderFrames<VoiceModel::FM>(out, frames); break;
        case VoiceModel::Metal: renderFrames<VoiceModel::Metal>(out, frames); break;
        case VoiceModel::Pair: renderFrames<VoiceModel::Pair>(out, frames); break;
        case VoiceModel::Membrane: renderFrames<VoiceModel::Membrane>(out, frames); break;
        case VoiceModel::Plate: renderFrames<VoiceModel::Plate>(out, frames); break;
        case VoiceModel::Bar: renderFrames<VoiceModel::Bar>(out, frames); break;
        case VoiceModel::Bell: renderFrames<VoiceModel::Bell>(out, frames); break;
        case VoiceModel::Tube: renderFrames<VoiceModel::Tube>(out, frames); break;
        case VoiceModel::String: renderFrames<VoiceModel::String>(out, frames); break;
        default: renderFrames<VoiceModel::Cymbal>(out, frames); break;
    }
}

template <int Model>
void DrumVoice::renderFrames(float* out, int frames) {
    for (int done = 0; done < frames && active; done += kChunkFrames) {
        renderChunk<Model>(out + done, std::min(kChunkFrames, frames - done));
    }
}

void DrumVoice::rampAttack(float* att, int frames) const {
    const float attack = values[LayerRow::Attack];
    const double dt = 1.0 / static_cast<double>(sampleRate);
    const double first = static_cast<double>(static_cast<int64_t>(sampleCount));
    // Once t reaches Attack, t / Attack is at least 1 and the ramp is over.
    if (!(attack > 0.0005f) || first * dt >= attack) {
        std::fill(att, att + frames, 1.0f);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const double t = (first + static_cast<double>(i)) * dt;   // exact counts below 2^53
        att[i] = std::min(static_cast<float>(t / attack), 1.0f);
    }
}

// The per-sample steps as passes over small arrays: only the true recurrences run sample by
// sample, the drive and the final gains run over the whole chunk (and vectorise).
template <int Model>
void DrumVoice::renderChunk(float* out, int frames) {
    float att[kChunkFrames] = {};   // all set by rampAttack; the braces only quiet a false warning
    float u[kChunkFrames];
    float fade[kChunkFrames];
    float release[kChunkFrames];
    const bool fading = fadeStep > 0.0f || releaseFactor < 1.0f;
    const int sounding = fading ? stepFadeAndRelease(fade, release, frames) : frames;
    // The sample on which a fade ends is still synthesised, as the Cymbal's jitter generator
    // runs on into the next note.
    const int synthesized = std::min(sounding + 1, frames);
    rampAttack(att, synthesized);
    if (bandLimited && (values[LayerRow::Noise] > 0.0f || values[LayerRow::Snap] > 0.0f)) {
        synthesize<Model, true>(u, att, synthesized);
    } else {
        synthesize<Model, false>(u, att, synthesized);
    }
    if (values[LayerRow::Drive] > 0.0f) {
        const float gain = rates.driveGain;
        const float norm = rates.driveNorm;
        for (int i = 0; i < sounding; ++i) u[i] = tanhFastLanes(gain * u[i]) * norm;
    }
    addToOutput<Model>(out, u, att, fading ? fade : nullptr, release, sounding);
    if (sounding < frames) active = false;
}

// The choke fade and release gains of the next frames (1 where the stage is off); returns how
// many samples sound before one of them ends the voice (frames when neither does).
int DrumVoice::stepFadeAndRelease(float* fade, float* release, int frames) {
    for (int i = 0; i < frames; ++i) {
        fade[i] = 1.0f;
        release[i] = 1.0f;
        if (fadeStep > 0.0f) {
            fadeGain -= fadeStep;
            if (fadeGain <= 0.0f) return i;
            fade[i] = fadeGain;
        }
        if (releaseFactor < 1.0f) {
            const float g = releaseGain;
            releaseGain = g * releaseFactor;
            if (releaseGain < kReleaseEnd) return i;
            release[i] = g;
        }
    }
    return frames;
}

template <int Model, bool kBandLimited>
void DrumVoice::synthesize(float* u, const float* att, int frames) {
    const double dt = 1.0 / static_cast<double>(sampleRate);
    const float attack = values[LayerRow::Attack];
    const float bodyLevel = values[LayerRow::Body];
    const float noiseLevel = values[LayerRow::Noise];
    const float snapLevel = values[LayerRow::Snap];
    // A body that draws no random numbers and is multiplied by 0 gives only zeros: skipped. Only
    // the signs of those zeros could differ, and no sum that starts from +0 shows them.
    const bool bodySounds = !(bodyLevel == 0.0f && Model <= VoiceModel::Bell);
    // Analog and FM keep only their phases here; their waveforms run as a pass afterwards.
    constexpr bool shapedLater = Model == VoiceModel::Analog || Model == VoiceModel::FM;
    BodyTrace trace;
    // -0 adds nothing to any sum: the stand-in where a stage is off.
    float bodyAt[kChunkFrames];
    float noiseAt[kChunkFrames];
    float snapAt[kChunkFrames];

    if (sampleCount == 0) bodyEnv = noiseEnv = snapEnv = 1.0f;
    Run run = beginRun();
    double count = static_cast<double>(static_cast<int64_t>(sampleCount));
    // Runs between pitch updates: the loop inside calls nothing, so the state stays in registers.
    for (int i = 0; i < frames;) {
        if (pitchCounter <= 0) {
            pitchCounter = kPitchUpdateInterval;
            if (!extra.pitchSettled) updatePitch(count * dt);
        }
        const int end = i + std::min(frames - i, static_cast<int>(pitchCounter));
        pitchCounter -= end - i;
        for (; i < end; ++i) {
            const double t = count * dt;
            const bool firstSample = count == 0.0;
            count += 1.0;
            if constexpr (shapedLater) {
                if (bodySounds) traceBody<Model>(run, trace, i);
            } else {
                bodyAt[i] = bodySounds ? body<Model>(run, att[i], firstSample) * bodyLevel : -0.0f;
            }
            noiseAt[i] = noiseLevel > 0.0f ? noise(run, t, att[i]) : -0.0f;
            snapAt[i] = snapLevel > 0.0f && run.snapEnv > kSnapFloor ? snap(run, t) : -0.0f;
            if (t >= attack) {
                run.bodyEnv *= rates.bodyDecay;
                run.noiseEnv *= rates.noiseDecay;
            }
        }
    }
    endRun(run);
    sampleCount += static_cast<uint64_t>(frames);

    if constexpr (shapedLater) {
        if (bodySounds) {
            shapeBody<Model>(trace, bodyAt, frames);
            for (int i = 0; i < frames; ++i) bodyAt[i] *= bodyLevel;
        } else {
            std::fill(bodyAt, bodyAt + frames, -0.0f);
        }
    }
    if constexpr (kBandLimited) {
        addBandLimited(u, bodyAt, noiseAt, snapAt, frames);
    } else {
        for (int i = 0; i < frames; ++i) u[i] = (bodyAt[i] + noiseAt[i]) + snapAt[i];
    }
}

// Above the reference rate white noise would reach past the band it has there, and a limiter or
// a drive downstream would hear that: noise and snap end at the reference's Nyquist frequency.
void DrumVoice::addBandLimited(float* u, const float* body, const float* noise, const float* snap, int frames) {
    Svf first = bandLimit[0], second = bandLimit[1];
    for (int i = 0; i < frames; ++i) u[i] = body[i] + second.tick(first.tick(noise[i] + snap[i]).lp).lp;
    bandLimit[0] = first;
    bandLimit[1] = second;
}

template <int Model>
void DrumVoice::addToOutput(float* out, const float* u, const float* att, const float* fade, const float* release,
                            int frames) {
    float v[kChunkFrames];
    for (int i = 0; i < frames; ++i) v[i] = u[i] * (isOscillator(Model) ? amp * att[i] : amp);
    if (fade != nullptr) {
        for (int i = 0; i < frames; ++i) v[i] = v[i] * fade[i] * release[i];
    }
    for (int i = 0; i < frames; ++i) out[i] += v[i];
    countCells(v, frames);
}

bool DrumVoice::mayEndAtCellEnd() const {
    const uint64_t countAtEnd = sampleCount + static_cast<uint64_t>(kCellFrames - cellFrames);
    return countAtEnd > rates.silenceAfter && int64_t{silentSamples} + kCellFrames > rates.silenceLimit;
}

// The peaks of the frames just added, cell by cell; sampleCount already counts all of them.
void DrumVoice::countCells(const float* v, int frames) {
    if (cellFrames + frames < kCellFrames) {   // within the cell
        peak = loudestOf(v, frames, peak);
        cellFrames += frames;
        return;
    }
    for (int i = 0; i < frames;) {
        const int n = std::min(frames - i, kCellFrames - cellFrames);
        peak = loudestOf(v + i, n, peak);
        cellFrames += n;
        i += n;
        if (cellFrames == kCellFrames) endCell(sampleCount - static_cast<uint64_t>(frames - i));
    }
}

void DrumVoice::endCell(uint64_t countAtEnd) {
    lastPeak = peak;
    if (peak < kSilenceLevel && countAtEnd > rates.silenceAfter) {
        silentSamples = static_cast<int32_t>(std::min<int64_t>(int64_t{silentSamples} + kCellFrames, INT32_MAX));
        if (silentSamples > rates.silenceLimit) active = false;
    } else {
        silentSamples = 0;
    }
    peak = 0.0f;
    cellFrames = 0;
}
