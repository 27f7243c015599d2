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

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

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
    return ok;
}

void DelayBus::reset() {
    if (lineLength > 0) {
        std::memset(lineLeft.get(), 0, sizeof(float) * lineLength);
        std::memset(lineRight.get(), 0, sizeof(float) * lineLength);
    }
    lowpass[0] = lowpass[1] = highpass[0] = highpass[1] = 0.0f;
    lastLoudWrite = -1;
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
    const float level = masterParams[MasterRow::DelayLevel].clampPlain(loadRelaxed(master[MasterRow::DelayLevel]));
    const bool pingPong = loadRelaxed(master[MasterRow::DelayPingPong]) > 0.5f;
    const float c = static_cast<float>(std::exp(-kTwoPi * 900.0 * std::exp2(4.0 * tone) / sampleRate));
    const float h = static_cast<float>(kTwoPi * 150.0 / sampleRate);

    float* lineL = lineLeft.get();
    float* lineR = lineRight.get();
    float delay = currentDelay;
    float lpL = lowpass[0], lpR = lowpass[1], hpL = highpass[0], hpR = highpass[1];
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
        lpL += (y0L + (y1L - y0L) * frac - lpL) * (1.0f - c);
        lpR += (y0R + (y1R - y0R) * frac - lpR) * (1.0f - c);
        hpL += (lpL - hpL) * h;
        hpR += (lpR - hpR) * h;
        const float eL = lpL - hpL;
        const float eR = lpR - hpR;

        const float xL = finiteOrZero(inLeft[i]);
        const float xR = finiteOrZero(inRight[i]);
        float wL, wR;
        if (pingPong) {
            wL = tanhFast((xL + xR) * 0.5f + eR * fb);
            wR = tanhFast(eL * fb);
        } else {
            wL = tanhFast(xL + eL * fb);
            wR = tanhFast(xR + eR * fb);
        }
        lineL[writeIndex] = wL;
        lineR[writeIndex] = wR;
        if (std::fabs(wL) > kAudible || std::fabs(wR) > kAudible) lastLoudWrite = writeCount;
        ++writeCount;
        if (++writeIndex >= len) writeIndex = 0;

        outLeft[i] += eL * level;
        outRight[i] += eR * level;
    }
    currentDelay = delay;
    lowpass[0] = lpL;
    lowpass[1] = lpR;
    highpass[0] = hpL;
    highpass[1] = hpR;
}
