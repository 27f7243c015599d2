// Delay bus: line sizing, the glide towards the tempo's note value, filtered feedback.
#include "mixer/DelayBus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/KitRecords.h"
#include "engine/Numeric.h"
#include "engine/ParamInfo.h"
#include "synth/FastMath.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kAudible = 1e-6f;   // the mixer's silence floor
constexpr int kChunk = 64;          // frames per pass over the local buffers

// As a bit pick, so that the loops it sits in still vectorise.
float finiteOrZero(float x) { return selectFloat(std::isfinite(x), x, 0.0f); }

}  // namespace

bool DelayBus::prepare(float rate) {
    const int32_t wanted = static_cast<int32_t>(static_cast<double>(rate) * 4.2) + 8;
    std::unique_ptr<float[]> left(new (std::nothrow) float[wanted]());
    std::unique_ptr<float[]> right(new (std::nothrow) float[wanted]());
    const bool ok = left && right;
    if (ok) {
        lineLeft = std::move(left);
        lineRight = std::move(right);
        lineLength = wanted;
    } else if (lineLength > 0) {
        std::memset(lineLeft.get(), 0, sizeof(float) * lineLength);
        std::memset(lineRight.get(), 0, sizeof(float) * lineLength);
    }
    sampleRate = rate;
    writeIndex = 0;
    currentDelay = -1.0f;
    lowpass[0] = lowpass[1] = highpass[0] = highpass[1] = 0.0f;
    writeCount = validFrom = 0;
    lastLoudWrite = -1;
    levelLive = false;
    rampFrames = gainRampFrames(rate);
    return ok;
}

void DelayBus::reset() {
    if (lineLength > 0) {
        std::memset(lineLeft.get(), 0, sizeof(float) * lineLength);
        std::memset(lineRight.get(), 0, sizeof(float) * lineLength);
    }
    lowpass[0] = lowpass[1] = highpass[0] = highpass[1] = 0.0f;
    lastLoudWrite = -1;
    levelLive = false;
}

bool DelayBus::holdsTail() const {
    if (lastLoudWrite < 0 || lastLoudWrite < validFrom) return false;
    // A write comes back after the current delay, or after the target once the glide has settled.
    const int64_t reach = static_cast<int64_t>(std::max(currentDelay, targetDelay)) + 64;
    return writeCount - lastLoudWrite <= std::min<int64_t>(reach, lineLength);
}

// Sample j of a line, or silence when it was written before the last forget().
float DelayBus::readLine(const float* line, int32_t j, int64_t fresh) const {
    if (fresh >= lineLength) return line[j];
    int32_t age = writeIndex - j;   // 1 for the newest sample, lineLength for the oldest
    if (age <= 0) age += lineLength;
    return age <= fresh ? line[j] : 0.0f;
}

// The call's settings and the feedback filters, in locals while the frames run.
struct DelayBus::Repeats {
    float lowpassStep;   // 1 - c
    float highpassStep;
    float feedback;
    float level;            // at rest...
    const float* levels;    // ...or, while the level ramps, one per frame of the chunk
    bool pingPong;
    float delay;
    float lpL, lpR, hpL, hpR;

    // The repeats of one frame from the interpolated reads of both lines.
    void filter(float yL, float yR, float& eL, float& eR) {
        lpL += (yL - lpL) * lowpassStep;
        lpR += (yR - lpR) * lowpassStep;
        hpL += (lpL - hpL) * highpassStep;
        hpR += (lpR - hpR) * highpassStep;
        eL = lpL - hpL;
        eR = lpR - hpR;
    }
    // What the lines take: the input (mono on the left with ping-pong) and the repeats, saturated.
    void lineInputs(float inL, float inR, float eL, float eR, float& wL, float& wR) const {
        const float xL = finiteOrZero(inL);
        const float xR = finiteOrZero(inR);
        if (pingPong) {
            wL = tanhFast((xL + xR) * 0.5f + eR * feedback);
            wR = tanhFast(eL * feedback);
        } else {
            wL = tanhFast(xL + eL * feedback);
            wR = tanhFast(xR + eR * feedback);
        }
    }
};

void DelayBus::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                       const float* master, double tempo) {
    const int32_t len = lineLength;
    if (len < 32) return;
    const int index = roundClamp(loadRelaxed(master[MasterRow::DelayTime]), 0, 7);
    const double bpm = std::isfinite(tempo) ? std::max(tempo, 20.0) : 120.0;
    float target = static_cast<float>(delayTimeBeats[index] * 60.0 / bpm * sampleRate);
    target = target > static_cast<float>(len - 4) ? static_cast<float>(len - 4) : std::max(target, 16.0f);
    targetDelay = target;
    if (!(currentDelay >= 0.0f)) currentDelay = target;

    const float tone = masterParams[MasterRow::DelayTone].clampPlain(loadRelaxed(master[MasterRow::DelayTone]));
    const float fb = masterParams[MasterRow::DelayFeedback].clampPlain(loadRelaxed(master[MasterRow::DelayFeedback]));
    level.follow(masterParams[MasterRow::DelayLevel].clampPlain(loadRelaxed(master[MasterRow::DelayLevel])),
                 rampFrames, !levelLive);
    levelLive = true;
    const float c = static_cast<float>(std::exp(-kTwoPi * 900.0 * std::exp2(4.0 * tone) / sampleRate));
    Repeats r{};
    r.lowpassStep = 1.0f - c;
    r.highpassStep = static_cast<float>(kTwoPi * 150.0 / sampleRate);
    r.feedback = fb;
    r.level = level.value;
    r.levels = nullptr;
    r.pingPong = loadRelaxed(master[MasterRow::DelayPingPong]) > 0.5f;
    r.delay = currentDelay;
    r.lpL = lowpass[0];
    r.lpR = lowpass[1];
    r.hpL = highpass[0];
    r.hpR = highpass[1];

    float levels[kChunk];
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(frames - done, kChunk);
        r.levels = level.moving() ? levels : nullptr;
        if (r.levels != nullptr) level.run(levels, n);
        if (readsOnlyOlderWrites(n, r.delay, target)) {
            processFar(inLeft + done, inRight + done, outLeft + done, outRight + done, n, target, r);
        } else {
            processNear(inLeft + done, inRight + done, outLeft + done, outRight + done, n, target, r);
        }
        r.level = level.value;
    }
    currentDelay = r.delay;
    lowpass[0] = r.lpL;
    lowpass[1] = r.lpR;
    highpass[0] = r.hpL;
    highpass[1] = r.hpR;
}

// True when no read of the next frames can reach a sample written by these frames or before the
// last forget(), so the reads need no test. The reads lie ceil(delay) and ceil(delay) - 1 samples
// back, and the glide moves the delay monotonically from its value to the target.
bool DelayBus::readsOnlyOlderWrites(int frames, float delay, float target) const {
    if (!(std::min(delay, target) >= static_cast<float>(frames + 2))) return false;
    const int64_t fresh = writeCount - validFrom;
    return fresh >= lineLength || static_cast<int64_t>(std::max(delay, target)) + 1 <= fresh;
}

// Where a delay reads: back samples behind the write position, then frac of the way to the next
// newer sample. The delay is at least 16, so truncation is its floor and both parts are exact: the
// same taps and fraction as the position writeIndex - delay taken in double.
struct Tap {
    int32_t back;
    float frac;
    explicit Tap(float delay) {
        const int32_t whole = static_cast<int32_t>(delay);
        const float below = delay - static_cast<float>(whole);
        back = below > 0.0f ? whole + 1 : whole;
        frac = below > 0.0f ? 1.0f - below : 0.0f;
    }
};

// The interpolated reads of both lines for the frames, gliding the delay. Once the glide has
// settled (a step no longer moves it) the tap stands still and the reads run along the lines.
void DelayBus::readTaps(int frames, float target, float& delay, float* yL, float* yR) const {
    const int32_t len = lineLength;
    const float* lineL = lineLeft.get();
    const float* lineR = lineRight.get();
    if (delay + (target - delay) * 0.0005f == delay) {
        const Tap tap(delay);
        int32_t j = writeIndex - tap.back;
        if (j < 0) j += len;
        // A run that wraps round the line's end takes the general loop below, which at a settled
        // delay reads the same taps.
        if (j + frames + 1 <= len) {
            const float* runL = lineL + j;
            const float* runR = lineR + j;
            for (int i = 0; i < frames; ++i) {
                yL[i] = runL[i] + (runL[i + 1] - runL[i]) * tap.frac;
                yR[i] = runR[i] + (runR[i + 1] - runR[i]) * tap.frac;
            }
            return;
        }
    }
    int32_t w = writeIndex;
    for (int i = 0; i < frames; ++i) {
        delay += (target - delay) * 0.0005f;
        const Tap tap(delay);
        int32_t j = w - tap.back;
        if (j < 0) j += len;
        const int32_t j1 = j + 1 < len ? j + 1 : 0;
        yL[i] = lineL[j] + (lineL[j1] - lineL[j]) * tap.frac;
        yR[i] = lineR[j] + (lineR[j1] - lineR[j]) * tap.frac;
        if (++w >= len) w = 0;
    }
}

// Reads, then writes: passes over the frames, only the glide and the filters serial.
void DelayBus::processFar(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                          float target, Repeats& r) {
    const int32_t len = lineLength;
    float eL[kChunk], eR[kChunk];
    readTaps(frames, target, r.delay, eL, eR);
    for (int i = 0; i < frames; ++i) r.filter(eL[i], eR[i], eL[i], eR[i]);
    int32_t w = writeIndex + frames;
    if (w >= len) w -= len;

    float wL[kChunk], wR[kChunk];
    if (r.pingPong) {
        for (int i = 0; i < frames; ++i) {
            wL[i] = (finiteOrZero(inLeft[i]) + finiteOrZero(inRight[i])) * 0.5f + eR[i] * r.feedback;
            wR[i] = eL[i] * r.feedback;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            wL[i] = finiteOrZero(inLeft[i]) + eL[i] * r.feedback;
            wR[i] = finiteOrZero(inRight[i]) + eR[i] * r.feedback;
        }
    }
    // Saturated straight into the lines unless the frames wrap round their end.
    const bool fits = writeIndex + frames <= len;
    float* toL = fits ? lineLeft.get() + writeIndex : wL;
    float* toR = fits ? lineRight.get() + writeIndex : wR;
    tanhFastBlock(wL, toL, frames);
    tanhFastBlock(wR, toR, frames);
    for (int i = frames - 1; i >= 0; --i) {
        if (std::fabs(toL[i]) > kAudible || std::fabs(toR[i]) > kAudible) {
            lastLoudWrite = writeCount + i;
            break;
        }
    }
    if (!fits) {
        const int first = len - writeIndex;
        std::copy(wL, wL + first, lineLeft.get() + writeIndex);
        std::copy(wR, wR + first, lineRight.get() + writeIndex);
        std::copy(wL + first, wL + frames, lineLeft.get());
        std::copy(wR + first, wR + frames, lineRight.get());
    }
    writeCount += frames;
    writeIndex = w;

    if (r.levels != nullptr) {
        for (int i = 0; i < frames; ++i) {
            outLeft[i] += eL[i] * r.levels[i];
            outRight[i] += eR[i] * r.levels[i];
        }
        return;
    }
    for (int i = 0; i < frames; ++i) {
        outLeft[i] += eL[i] * r.level;
        outRight[i] += eR[i] * r.level;
    }
}

// Frame by frame: reads may reach this call's own writes or the silence before a forget().
void DelayBus::processNear(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames,
                           float target, Repeats& r) {
    const int32_t len = lineLength;
    float* lineL = lineLeft.get();
    float* lineR = lineRight.get();
    float delay = r.delay;
    for (int i = 0; i < frames; ++i) {
        delay += (target - delay) * 0.0005f;
        // In double: a float position near the top of a 4 s line rounds onto the line's length.
        double pos = static_cast<double>(writeIndex) - static_cast<double>(delay);
        if (pos < 0.0) pos += len;
        int32_t j = static_cast<int32_t>(pos);
        const float frac = static_cast<float>(pos - j);
        if (j >= len) j -= len;
        if (j < 0) j = 0;
        int32_t j1 = j + 1;
        if (j1 >= len) j1 -= len;

        const int64_t fresh = writeCount - validFrom;
        const float y0L = readLine(lineL, j, fresh), y1L = readLine(lineL, j1, fresh);
        const float y0R = readLine(lineR, j, fresh), y1R = readLine(lineR, j1, fresh);
        float eL, eR;
        r.filter(y0L + (y1L - y0L) * frac, y0R + (y1R - y0R) * frac, eL, eR);

        float wL, wR;
        r.lineInputs(inLeft[i], inRight[i], eL, eR, wL, wR);
        lineL[writeIndex] = wL;
        lineR[writeIndex] = wR;
        if (std::fabs(wL) > kAudible || std::fabs(wR) > kAudible) lastLoudWrite = writeCount;
        ++writeCount;
        if (++writeIndex >= len) writeIndex = 0;

        const float gain = r.levels != nullptr ? r.levels[i] : r.level;
        outLeft[i] += eL * gain;
        outRight[i] += eR * gain;
    }
    r.delay = delay;
}
