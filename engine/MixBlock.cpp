// Mixing one sub-block: pads through their strips onto their output pairs, the reverb and delay
// buses, the master chain of the main pair, the alignment of pairs 1-16, meters and idle detection.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/DrumEngine.h"
#include "engine/Numeric.h"
#include "engine/ParamInfo.h"
#include "mixer/GainRamp.h"
#include "synth/FastMath.h"

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kSilence = 1e-6f;
constexpr float kReverbInputFloor = 1e-7f;
constexpr float kMuteDb = -59.9f;
// A pad signal beyond this is a fault upstream (120 dB over full scale); it is dropped so that
// nothing non-finite can follow it into a strip, a bus or an output.
constexpr float kSaneSignal = 1e6f;

// Make-up gain in dB after the AGGRO drive, at AGGRO 0, 0.1, ... 1.0; row 0 for "Dry", 1 otherwise.
constexpr float kAggroMakeupDb[2][11] = {
    {0.0f, -0.91f, -0.89f, -0.79f, -0.36f, 0.0f, -8.05f, -9.96f, -12.01f, -12.68f, -11.74f},
    {0.2f, -0.87f, -0.97f, -0.89f, -0.48f, 0.0f, -4.88f, -6.39f, -8.14f, -8.68f, -7.78f},
};

struct MixSettings {
    float master[MasterRow::Count];
    float aggro;
    float up;
    float down;
    int fx;
    float fxGainDb;
    double tempo;
    bool soloing;
};

float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace

// Recomputed only when Level or Pan changes (NaN never equals, so it recomputes).
void DrumEngine::PadGains::update(float levelDb, float pan) {
    if (levelDb != forLevel) {
        level = dbToGain(levelDb);
        forLevel = levelDb;
    }
    if (pan != forPan) {
        // Constants as voiced: 0.785398 and 1.41421 give 0.999997 on both sides at centre.
        const float theta = (pan + 1.0f) * 0.785398f;
        cosPan = std::cos(theta);
        sinPan = std::sin(theta);
        forPan = pan;
    }
}

namespace {

void readClamped(const float* source, const ParamInfo* rows, int count, float* out) {
    for (int i = 0; i < count; ++i) out[i] = rows[i].clampPlain(loadRelaxed(source[i]));
}

MixSettings readSettings(const DrumKit& kit, double tempo) {
    MixSettings s{};
    readClamped(kit.master, masterParams, MasterRow::Count, s.master);
    s.aggro = aggroParam.clampPlain(loadRelaxed(kit.aggro));
    s.up = std::clamp((s.aggro - 0.5f) * 2.0f, 0.0f, 1.0f);
    s.down = std::clamp((0.5f - s.aggro) * 2.0f, 0.0f, 1.0f);
    s.fx = kit.fxStateIndex();
    const float gain = loadRelaxed(kit.fxStates[s.fx].gain);
    s.fxGainDb = std::isnan(gain) ? 0.0f : std::clamp(gain, -12.0f, 12.0f);
    s.tempo = std::isnan(tempo) ? 120.0 : std::clamp(tempo, 10.0, 1000.0);
    s.soloing = false;
    for (const DrumPad& pad : kit.pads) s.soloing = s.soloing || loadRelaxed(pad.values[PadRow::Solo]) > 0.5f;
    return s;
}

// Drops samples that are not finite or absurdly large (written as a select, so it vectorises).
void dropInsaneSamples(float* x, int n) {
    for (int i = 0; i < n; ++i) {
        const float v = x[i];
        x[i] = std::fabs(v) <= kSaneSignal ? v : 0.0f;
    }
}

// Tests the exponent bits of every sample; no early exit, so the loop stays branch-free.
bool allFinite(const float* x, int n) {
    uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        bad |= (std::bit_cast<uint32_t>(x[i]) & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    return bad == 0;
}

float aggroMakeupDb(float aggro, int fx) {
    const float* t = kAggroMakeupDb[fx == 0 ? 0 : 1];
    const float a = std::clamp(aggro, 0.0f, 1.0f) * 10.0f;
    const int i = std::min(static_cast<int>(a), 9);
    return t[i] + (t[i + 1] - t[i]) * (a - static_cast<float>(i));
}

// Biased, normalised tanh saturation, low-passed at 19 kHz - 9 kHz * amount, blended by amount.
struct TapeShape {
    float amount, a, k, b, tanhB, norm;
};

TapeShape tapeShape(float amount, float sr) {
    TapeShape t{};
    t.amount = amount;
    t.a = std::exp(-kTwoPi * (19000.0f - 9000.0f * amount) / sr);
    t.k = 1.0f + 2.5f * amount;
    t.b = 0.08f * amount;
    t.tanhB = std::tanh(t.b);
    t.norm = (1.0f + 0.4f * amount) / std::sqrt(t.k);
    return t;
}

// The saturation over the whole sub-block first (it vectorises), then the serial low-pass.
void tapeStage(float* x, int n, const TapeShape& t, float& state) {
    float y[kMaxSubBlock];
    for (int i = 0; i < n; ++i) y[i] = t.k * x[i] + t.b;
    tanhFastBlock(y, y, n);
    float z = state;
    for (int i = 0; i < n; ++i) {
        z += ((y[i] - t.tanhB) * t.norm - z) * (1.0f - t.a);
        x[i] += (z - x[i]) * t.amount;
    }
    state = z;
}

void aggroDrive(float* left, float* right, int n, float up) {
    const float k = 1.0f + 6.0f * up * up;
    const float out = (1.0f - 0.6f * up) / std::tanh(k);
    for (float* x : {left, right}) {
        for (int i = 0; i < n; ++i) x[i] = k * x[i];
        tanhFastBlock(x, x, n);
        for (int i = 0; i < n; ++i) x[i] *= out;
    }
}

// One-pole low-pass from 20 kHz (down 0) to 3 kHz (down 1), fully wet.
void toneStage(float* x, int n, float down, float& state, float sr) {
    const float c = 1.0f - std::exp(-kTwoPi * (20000.0f - 17000.0f * down) / sr);
    float z = state;
    for (int i = 0; i < n; ++i) {
        z += (x[i] - z) * c;
        x[i] = z;
    }
    state = z;
}

// The largest |x · gain|, in four lanes so that it vectorises: for the finite samples the mixer
// passes, a maximum is the same in any order.
float largestMagnitude(const float* x, int n, float gain = 1.0f) {
    float lane[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) lane[k] = std::max(lane[k], std::fabs(x[i + k] * gain));
    }
    for (; i < n; ++i) lane[0] = std::max(lane[0], std::fabs(x[i] * gain));
    return std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
}

void decayMeter(std::atomic<float>& meter, float peak) {
    meter.store(std::max(meter.load(std::memory_order_relaxed) * 0.97f, peak), std::memory_order_relaxed);
}

// Cleared for the call's frames only: the rest is never read.
struct SendBuffers {
    float reverbLeft[kMaxSubBlock];
    float reverbRight[kMaxSubBlock];
    float delayLeft[kMaxSubBlock];
    float delayRight[kMaxSubBlock];

    void clear(int n) {
        std::fill(reverbLeft, reverbLeft + n, 0.0f);
        std::fill(reverbRight, reverbRight + n, 0.0f);
        std::fill(delayLeft, delayLeft + n, 0.0f);
        std::fill(delayRight, delayRight + n, 0.0f);
    }
};

// One factor for every frame: a gain at rest. A moving ramp gives its frames as an array.
struct SteadyGain {
    float value;
    float operator[](int) const { return value; }
};

// The pad onto its pair and into the buses, left to right as (x * pan gain) * send. Gains come
// by value, so that no store into the buffers can change a steady one.
template <typename Gain>
void mixPad(const float* x, int n, float* outL, float* outR, Gain gL, Gain gR, SendBuffers& sends, bool toReverb,
            Gain reverb, bool toDelay, Gain delay) {
    for (int i = 0; i < n; ++i) {
        outL[i] += x[i] * gL[i];
        outR[i] += x[i] * gR[i];
    }
    if (toReverb) {
        for (int i = 0; i < n; ++i) {
            sends.reverbLeft[i] += x[i] * gL[i] * reverb[i];
            sends.reverbRight[i] += x[i] * gR[i] * reverb[i];
        }
    }
    if (toDelay) {
        for (int i = 0; i < n; ++i) {
            sends.delayLeft[i] += x[i] * gL[i] * delay[i];
            sends.delayRight[i] += x[i] * gR[i] * delay[i];
        }
    }
}

template <typename Gain>
void scale(float* left, float* right, int n, Gain gain) {
    for (int i = 0; i < n; ++i) {
        left[i] *= gain[i];
        right[i] *= gain[i];
    }
}

// The ramp's gain over the frames: one factor at rest, else the ramp's own frames.
template <typename Apply>
void withGain(GainRamp& ramp, int n, Apply apply) {
    if (!ramp.moving()) {
        apply(SteadyGain{ramp.value});
        return;
    }
    float frames[kMaxSubBlock];
    ramp.run(frames, n);
    apply(static_cast<const float*>(frames));
}

// The active voices, gathered once per call instead of a scan of every voice for every pad.
struct SoundingVoices {
    DrumVoice* voice[kVoiceCount];
    int pad[kVoiceCount];
    int count = 0;
};

}  // namespace

void DrumEngine::mixBlock(float** outputs, int pairCount, int offset, int frames) {
    const int n = frames;
    const float sr = sampleRate;

    bool anyActive = false;
    for (const PadStrip& strip : strips) anyActive = anyActive || strip.activeSamples > 0;
    if (!anyActive && idle) {
        masterPeaks[0].store(0.0f, std::memory_order_relaxed);
        masterPeaks[1].store(0.0f, std::memory_order_relaxed);
        limiterMeter.store(1.0f, std::memory_order_relaxed);
        if (!padMetersAtRest) {
            for (std::atomic<float>& meter : padMeters) {
                if (meter.load(std::memory_order_relaxed) != 0.0f) meter.store(0.0f, std::memory_order_relaxed);
            }
            padMetersAtRest = true;
        }
        masterRamps.live = false;
        rampedPads = 0;
        return;
    }

    const MixSettings s = readSettings(kit, tempo);
    const float* master = s.master;
    const bool jumpMaster = snapRamps || !masterRamps.live;   // after a reset, a new kit or idling
    masterRamps.live = true;
    SendBuffers sends;
    sends.clear(n);
    bool padWasActive = false;
    uint64_t mixedPads = 0;
    // Rendering a voice changes no other voice, so the list taken here is the one each pad would see.
    SoundingVoices active;
    for (DrumVoice& voice : voices) {
        if (!voice.active) continue;
        active.voice[active.count] = &voice;
        active.pad[active.count++] = voice.pad;
    }

    // The pad's values, and its voices summed into its buffer.
    auto renderPad = [&](int p, float* x, float* values) {
        readClamped(kit.pads[p].values, padParams, PadRow::Count, values);
        std::fill(x, x + n, 0.0f);
        for (int v = 0; v < active.count; ++v) {
            if (active.pad[v] == p) active.voice[v]->render(x, n);
        }
        dropInsaneSamples(x, n);
    };
    // The rest of the strip, level, solo and pan onto the pad's pair, its sends and its meter.
    auto finishPad = [&](int p, float* x, const float* values) {
        PadStrip& strip = strips[p];
        strip.processAfterDc(x, n, values, sr);
        if (!allFinite(x, n)) {
            strip.clearStates();
            std::fill(x, x + n, 0.0f);
        }

        const bool muted = values[PadRow::Level] <= kMuteDb || (s.soloing && values[PadRow::Solo] < 0.5f);
        PadGains& cached = padGains[p];
        cached.update(values[PadRow::Level], values[PadRow::Pan]);
        const float g = muted ? 0.0f : cached.level;
        const float gL = cached.cosPan * g * 1.41421f;
        const float gR = cached.sinPan * g * 1.41421f;

        const float reverbSend = std::min(values[PadRow::Reverb] + (s.fx != 0 ? 0.4f * s.down : 0.0f), 1.0f);
        const float delaySend = values[PadRow::Delay];
        PadRamps& ramps = padRamps[p];
        const bool jump = snapRamps || ((rampedPads >> p) & 1u) == 0;   // nothing of the pad sounded through them
        ramps.left.follow(gL, rampFrames, jump);
        ramps.right.follow(gR, rampFrames, jump);
        ramps.reverb.follow(std::max(reverbSend, 0.0f), rampFrames, jump);
        ramps.delay.follow(std::max(delaySend, 0.0f), rampFrames, jump);

        int q = truncClamp(values[PadRow::Output], 0, kMaxOutputPairs - 1);
        if (q >= pairCount) q = 0;
        float* outL = outputs[2 * q] + offset;
        float* outR = outputs[2 * q + 1] + offset;
        const bool toReverb = ramps.reverb.audible();
        const bool toDelay = ramps.delay.audible();
        if (!ramps.left.moving() && !ramps.right.moving() && !ramps.reverb.moving() && !ramps.delay.moving()) {
            mixPad(x, n, outL, outR, SteadyGain{ramps.left.value}, SteadyGain{ramps.right.value}, sends, toReverb,
                   SteadyGain{ramps.reverb.value}, toDelay, SteadyGain{ramps.delay.value});
        } else {
            float left[kMaxSubBlock], right[kMaxSubBlock], reverb[kMaxSubBlock], delay[kMaxSubBlock];
            ramps.left.run(left, n);
            ramps.right.run(right, n);
            ramps.reverb.run(reverb, n);
            ramps.delay.run(delay, n);
            mixPad<const float*>(x, n, outL, outR, left, right, sends, toReverb, reverb, toDelay, delay);
        }
        decayMeter(padMeters[p], largestMagnitude(x, n, g));
    };

    // Active pads in groups of up to four, in pad order: each pad's DC blocker is a serial
    // recurrence, and the blockers of a group run side by side. No pad's result depends on another's.
    constexpr int kGroup = 4;
    int group[kGroup];
    float groupValues[kGroup][PadRow::Count];
    float groupBuffer[kGroup][kMaxSubBlock];
    int grouped = 0;
    auto finishGroup = [&]() {
        PadStrip* groupStrips[kGroup];
        float* groupSignals[kGroup];
        for (int k = 0; k < grouped; ++k) {
            groupStrips[k] = &strips[group[k]];
            groupSignals[k] = groupBuffer[k];
        }
        PadStrip::removeDcTogether(groupStrips, groupSignals, grouped, n, sr);
        for (int k = 0; k < grouped; ++k) finishPad(group[k], groupBuffer[k], groupValues[k]);
        grouped = 0;
    };
    for (int p = 0; p < kPadCount; ++p) {
        if (strips[p].activeSamples <= 0) continue;
        padWasActive = true;
        mixedPads |= uint64_t{1} << p;
        renderPad(p, groupBuffer[grouped], groupValues[grouped]);
        group[grouped++] = p;
        if (grouped == kGroup) finishGroup();
    }
    if (grouped > 0) finishGroup();
    padMetersAtRest = padMetersAtRest && mixedPads == 0;
    rampedPads = mixedPads;
    mixCell.pads |= mixedPads;
    uint64_t sounding = 0;
    for (int v = 0; v < active.count; ++v) {
        const int pad = active.pad[v];
        if (active.voice[v]->active && static_cast<unsigned>(pad) < static_cast<unsigned>(kPadCount)) {
            sounding |= uint64_t{1} << pad;
        }
    }
    mixCell.sounding = sounding;

    float* left = outputs[0] + offset;
    float* right = outputs[1] + offset;
    masterRamps.reverbLevel.follow(master[MasterRow::ReverbLevel], rampFrames, jumpMaster);
    runReverbBus(left, right, n, sends.reverbLeft, sends.reverbRight, padWasActive, master, s.down, s.tempo);

    if (jumpMaster) delayBus.restLevel();
    const bool delayOn = master[MasterRow::DelayLevel] > 0.0f || delayBus.returnAudible();
    if (delayOn) {
        delayBus.process(sends.delayLeft, sends.delayRight, left, right, n, master, s.tempo);
    } else {
        delayBus.restLevel();
    }

    const float compAmount = std::min((1.0f - 0.8f * s.down) * master[MasterRow::Compressor] + 0.7f * s.up, 1.0f);
    compressor.process(left, right, n, compAmount, 4.0f, master[MasterRow::CompPunch] * 0.025f + 0.0005f, 0.12f,
                       1.0f, sr);
    const float glueAmount = std::min((1.0f - 0.6f * s.down) * master[MasterRow::Glue] + 0.4f * s.up, 1.0f) * 0.7f;
    glue.process(left, right, n, glueAmount, 2.0f, 0.01f, 0.3f, 0.9f, sr);

    const float tape = std::min((1.0f - 0.9f * s.down) * master[MasterRow::Tape] + 0.7f * s.up, 1.0f);
    if (tape > 0.001f) {
        const TapeShape shape = tapeShape(tape, sr);
        tapeStage(left, n, shape, tapeState[0]);
        tapeStage(right, n, shape, tapeState[1]);
    }
    if (s.up > 0.001f) aggroDrive(left, right, n, s.up);
    if (s.down > 0.001f) {
        toneStage(left, n, s.down, toneState[0], sr);
        toneStage(right, n, s.down, toneState[1], sr);
    }
    const float makeUpDb = aggroMakeupDb(s.aggro, s.fx);
    masterRamps.makeUp.follow(makeUpDb != 0.0f ? dbToGain(makeUpDb) : 1.0f, rampFrames, jumpMaster);
    if (masterRamps.makeUp.moving() || masterRamps.makeUp.value != 1.0f) {
        withGain(masterRamps.makeUp, n, [&](auto gain) { scale(left, right, n, gain); });
    }
    const float volume = master[MasterRow::Volume];
    masterRamps.volume.follow(volume <= kMuteDb ? 0.0f : dbToGain(volume + s.fxGainDb), rampFrames, jumpMaster);
    withGain(masterRamps.volume, n, [&](auto gain) { scale(left, right, n, gain); });

    limiter.process(left, right, n, master[MasterRow::Limiter] > 0.5f);
    limiterMeter.store(limiter.minGain, std::memory_order_relaxed);
    limiter.minGain = 1.0f;

    alignAuxPairs(outputs, pairCount, offset, n);

    const float peakLeft = largestMagnitude(left, n);
    const float peakRight = largestMagnitude(right, n);
    decayMeter(masterPeaks[0], peakLeft);
    decayMeter(masterPeaks[1], peakRight);

    snapRamps = false;
    mixCell.ran = true;
    mixCell.padActive = mixCell.padActive || padWasActive;
    mixCell.delayOn = delayOn;
    mixCell.peak = std::max({mixCell.peak, peakLeft, peakRight});
}

// The silence decisions of a whole cell: each pad's countdown, the reverb's tail, going idle.
void DrumEngine::endMixCell() {
    const MixCell cell = mixCell;
    mixCell = {};
    const float sr = sampleRate;

    for (uint64_t pads = cell.pads; pads != 0; pads &= pads - 1) {
        const int p = std::countr_zero(pads);
        PadStrip& strip = strips[p];
        strip.activeSamples = ((cell.sounding >> p) & 1u) != 0 ? static_cast<int32_t>(sr * 0.3f)
                                                                : strip.activeSamples - kMaxSubBlock;
    }

    if (cell.reverbRan) reverbTail = cell.reverbHeard ? 0 : reverbTail + kMaxSubBlock;

    // A repeat still on its way keeps the engine awake, however long the gap before it.
    const bool delayPending = cell.delayOn && delayBus.holdsTail();
    if (cell.padActive || cell.peak > kSilence || delayPending) {
        silentSamples = 0;
    } else {
        silentSamples += kMaxSubBlock;
    }
    const bool wasIdle = idle;
    idle = silentSamples > static_cast<int32_t>(sr * 0.5f);
    // What the delay lines still hold is inaudible now; it must not come back after the next hit.
    if (idle && !wasIdle) delayBus.forget();
}

void DrumEngine::runReverbBus(float* left, float* right, int n, const float* sendLeft, const float* sendRight,
                              bool padWasActive, const float* master, float down, double bpm) {
    GainRamp& level = masterRamps.reverbLevel;
    // Nothing of the bus is heard while it does not run: its level may jump there.
    if (!level.audible() || !rack) {
        level.snap(level.target);
        return;
    }
    bool inputPresent = false;
    if (padWasActive) {
        for (int i = 0; i < n && !inputPresent; ++i) {
            inputPresent = std::fabs(sendLeft[i]) + std::fabs(sendRight[i]) > kReverbInputFloor;
        }
    }
    if (!inputPresent && reverbTail >= static_cast<int32_t>(sampleRate * 0.25f)) {
        level.snap(level.target);
        return;
    }

    float workLeft[kMaxSubBlock];
    float workRight[kMaxSubBlock];
    std::copy(sendLeft, sendLeft + n, workLeft);
    std::copy(sendRight, sendRight + n, workRight);
    FxRackParams& params = *rackParams;
    params.reverbSize = std::min(master[MasterRow::ReverbSize] + 0.2f * down, 1.0f);
    params.reverbDecay = master[MasterRow::ReverbDecay];
    params.reverbDamping = (1.0f - master[MasterRow::ReverbTone]) * 0.8f + 0.1f;
    params.reverbAmount = 1.0f;
    params.reverbLowCut = 0.35f;
    rack->process(workLeft, workRight, n, params, bpm);
    if (!allFinite(workLeft, n) || !allFinite(workRight, n)) {
        // A poisoned reverb would stay poisoned: start it again from silence.
        rack->reset();
        std::fill(workLeft, workLeft + n, 0.0f);
        std::fill(workRight, workRight + n, 0.0f);
    }

    float out = 0.0f;
    for (int i = 0; i < n; ++i) out = std::max(out, std::fabs(workLeft[i]) + std::fabs(workRight[i]));
    mixCell.reverbRan = true;
    mixCell.reverbHeard = mixCell.reverbHeard || inputPresent || out > kSilence;
    // Taking away 0.65 of the dry send leaves 0.78 of the reverb once the rack's amount is 1.
    withGain(level, n, [&](auto gain) {
        for (int i = 0; i < n; ++i) {
            left[i] += (workLeft[i] - 0.65f * sendLeft[i]) * gain[i];
            right[i] += (workRight[i] - 0.65f * sendRight[i]) * gain[i];
        }
    });
}

// Delays every aux channel by look-ahead - 1 samples, the delay the limiter puts on the main pair.
void DrumEngine::alignAuxPairs(float** outputs, int pairCount, int offset, int n) {
    const int delay = limiter.lookahead - 1;
    const int last = std::min(2 * pairCount, 2 * kMaxOutputPairs);
    for (int c = 2; c < last; ++c) {
        float* ring = auxRings[c - 2];
        float* x = outputs[c] + offset;
        int w = auxIndex;
        for (int i = 0; i < n; ++i) {
            ring[w] = x[i];
            x[i] = ring[(w - delay) & (kAuxRingLength - 1)];
            w = (w + 1) & (kAuxRingLength - 1);
        }
    }
    auxIndex = (auxIndex + n) & (kAuxRingLength - 1);
}
