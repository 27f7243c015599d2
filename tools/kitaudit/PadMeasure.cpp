// Pad hit measurements on renders of the offline pad renderer.
#include "tools/kitaudit/PadMeasure.h"

#include <algorithm>
#include <cmath>

#include "library/PadRender.h"
#include "tests/support/AudioAnalysis.h"

namespace {

// Renders one pad of a kit offline and reduces the hit to its length, levels in dB, DC share and
// sound measures. measurePad() works from a render without the limiter and, if that one exceeds
// the ceiling, a second with it. Most figures describe the limited render; the unlimited one
// supplies its own peak and takes part in the finiteness check.
constexpr float kLimiterCeiling = 0.891f;   // the master limiter's ceiling, -1 dB

float stereoPeak(const std::vector<float>& interleaved) { return analysis::peak(interleaved); }

// RMS of both channels over the loudest window of `frames` frames, in steps of a tenth of it.
float loudestRms(const std::vector<float>& interleaved, std::size_t frames) {
    const std::size_t total = interleaved.size() / 2;
    // A hit shorter than the window is averaged over its own length, not diluted with silence. At
    // 48 kHz a 100 ms window has 4800 frames and moves by 480.
    const std::size_t window = std::max<std::size_t>(1, std::min(frames, total));
    const std::size_t step = std::max<std::size_t>(1, window / 10);
    double best = 0.0;
    for (std::size_t begin = 0; begin + window <= total; begin += step) {
        double sum = 0.0;
        for (std::size_t i = 2 * begin; i < 2 * (begin + window); ++i) {
            sum += static_cast<double>(interleaved[i]) * interleaved[i];
        }
        best = std::max(best, sum / static_cast<double>(2 * window));
    }
    return static_cast<float>(std::sqrt(best));
}

DrumKit withState(const DrumKit& kit, int fxState, bool limiter) {
    // The state and limiter are changed on a copy, so the caller's kit keeps its settings.
    DrumKit copy = kit;
    copy.selectFxState(fxState, false);
    copy.master[MasterRow::Limiter] = limiter ? 1.0f : 0.0f;
    return copy;
}

}  // namespace

// The floor avoids the logarithm of zero: silence reads -200 dB.
float toDb(float amplitude) { return amplitude > 1e-10f ? 20.0f * std::log10(amplitude) : -200.0f; }

std::vector<float> monoOf(const std::vector<float>& interleaved) {
    std::vector<float> mono(interleaved.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);
    return mono;
}

PadMeasurement measurePad(const DrumKit& kit, int pad, const PadRenderSetup& setup) {
    const float rate = static_cast<float>(setup.sampleRate);
    const std::vector<float> unlimited = renderPadOffline(withState(kit, setup.fxState, false), pad,
                                                          setup.velocity, setup.sampleRate, setup.maxSeconds);
    // Below the limiter's ceiling the limited render equals this one, so it is rendered only when
    // the limiter has something to do.
    const std::vector<float> limited =
        stereoPeak(unlimited) <= kLimiterCeiling
            ? unlimited
            : renderPadOffline(withState(kit, setup.fxState, true), pad, setup.velocity, setup.sampleRate,
                               setup.maxSeconds);
    PadMeasurement m;
    m.finite = analysis::allFinite(limited) && analysis::allFinite(unlimited);
    // NaN or infinity would spoil the figures below, so they keep their defaults; check `finite`
    // before using them.
    if (!m.finite) return m;
    const std::vector<float> mono = monoOf(limited);
    m.seconds = static_cast<float>(mono.size()) / rate;
    m.peakDb = toDb(stereoPeak(limited));
    m.unlimitedPeakDb = toDb(stereoPeak(unlimited));
    m.rmsDb = toDb(loudestRms(limited, static_cast<std::size_t>(0.1f * rate)));
    const float wholeRms = analysis::rms(mono);
    m.dcRatio = wholeRms > 0.0f ? std::fabs(analysis::dcOffset(mono)) / wholeRms : 0.0f;
    m.sound = measureHit(mono, rate);
    // The 10 ms tolerance absorbs rounding: with a 4 s limit, 3.995 s counts as full length.
    m.hitMaxLength = m.seconds + 0.01f >= setup.maxSeconds;
    return m;
}
