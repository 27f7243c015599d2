// Offline pad render.
#include "library/PadRender.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/DrumEngine.h"

namespace {

constexpr int kBlockFrames = 256;
constexpr float kSilenceLevel = 0.0002f;
constexpr int kKeptSilentFrames = 256;
constexpr int kFadeFrames = 128;
// The engine's own rate range; outside it the engine would run at another rate than asked.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 768000;
// Far beyond the callers' 12 s, and a bound on the memory one render may take.
constexpr float kMaxRenderSeconds = 60.0f;

void isolatePad(DrumEngine& engine, const DrumKit& kit, int pad) {
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.kit = kit;
    for (DrumPad& each : engine.kit.pads) each.values[PadRow::Solo] = 0.0f;
    engine.kit.pads[pad].values[PadRow::Mute] = 0.0f;
    engine.kit.pads[pad].values[PadRow::Output] = 0.0f;
}

void fadeOut(std::vector<float>& result) {
    const std::size_t frames = result.size() / 2;
    const std::size_t n = std::min<std::size_t>(frames, kFadeFrames);
    for (std::size_t k = 0; k < n; ++k) {
        const float gain = static_cast<float>(k) / static_cast<float>(n);
        const std::size_t frame = frames - 1 - k;
        result[2 * frame] *= gain;
        result[2 * frame + 1] *= gain;
    }
}

long long maxFramesFor(int sampleRate, float maxSeconds) {
    const float frames = static_cast<float>(sampleRate) * std::min(maxSeconds, kMaxRenderSeconds);
    return frames >= 1.0f ? static_cast<long long>(frames) : 0;   // NaN and negatives give none
}

// Blocks of 256 frames until a quarter second stayed below the silence level or the time is up;
// gives the length of the silent run at the end.
long long renderUntilSilent(DrumEngine& engine, int sampleRate, long long maxFrames, std::vector<float>& result) {
    long long silent = 0;
    if (maxFrames <= 0) return silent;
    const long long quarter = sampleRate / 4;
    float left[kBlockFrames];
    float right[kBlockFrames];
    float* outputs[2] = {left, right};
    while (silent < quarter) {
        engine.processBlock(outputs, 1, kBlockFrames);
        float peak = 0.0f;
        for (int i = 0; i < kBlockFrames; ++i) {
            result.push_back(left[i]);
            result.push_back(right[i]);
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        silent = peak < kSilenceLevel ? silent + kBlockFrames : 0;
        if (static_cast<long long>(result.size() / 2) >= maxFrames) break;
    }
    return silent;
}

// Removes the limiter's delay at the start and keeps at most 256 frames of the trailing silence.
void trimToSound(std::vector<float>& result, long long silent, int lookahead) {
    const auto latency = static_cast<std::size_t>(std::max(lookahead - 1, 0));
    const std::size_t frames = result.size() / 2;
    result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(2 * std::min(latency, frames)));
    const auto remaining = static_cast<long long>(result.size() / 2);
    const long long kept = remaining - std::min(silent, remaining) + std::min<long long>(silent, kKeptSilentFrames);
    result.resize(2 * static_cast<std::size_t>(kept), 0.0f);
}

}  // namespace

std::vector<float> renderPadOffline(const DrumKit& kit, int pad, float velocity, int sampleRate,
                                    float maxSeconds) {
    std::vector<float> result;
    if (static_cast<unsigned>(pad) >= static_cast<unsigned>(kPadCount)) return result;
    if (sampleRate < kMinRate || sampleRate > kMaxRate) return result;
    try {
        auto engine = std::make_unique<DrumEngine>();
        engine->prepare(sampleRate);
        isolatePad(*engine, kit, pad);
        engine->queueHit(pad, velocity, false);
        const long long silent = renderUntilSilent(*engine, sampleRate, maxFramesFor(sampleRate, maxSeconds), result);
        trimToSound(result, silent, engine->limiter.lookahead);
        fadeOut(result);
    } catch (...) {
        result.clear();   // out of memory: no render rather than a broken one
    }
    return result;
}
