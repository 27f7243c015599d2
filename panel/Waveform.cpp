// Rendering the selected pad's hit for the waveform box, only when its sound changed.
#include "panel/Waveform.h"

#include "engine/DrumEngine.h"
#include "library/PadRender.h"
#include "panel/DrumPanelImpl.h"

#include <algorithm>
#include <cstring>

// Turns the selected pad into a drawable trace. renderWaveform copies the kit under the engine
// lock, takes a WaveformSource from the copy and, unless it equals the source of the trace already
// held, renders the hit without the lock and reduces it with waveformPairs. Trace and source are
// replaced together, so the next comparison describes what is on screen.
std::vector<float> waveformPairs(const std::vector<float>& interleaved) {
    const std::size_t frames = interleaved.size() / 2;
    std::vector<float> pairs;
    if (frames == 0) return pairs;
    pairs.assign(2 * kWaveformColumns, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        const float m = (interleaved[2 * i] + interleaved[2 * i + 1]) * 0.5f;
        const std::size_t k = i * kWaveformColumns / frames;
        // min <= 0 <= max holds in each column; with 260 frames k is 2i, so the odd columns stay
        // flat.
        pairs[2 * k] = std::min(pairs[2 * k], m);
        pairs[2 * k + 1] = std::max(pairs[2 * k + 1], m);
    }
    return pairs;
}

WaveformSource WaveformSource::of(const DrumKit& kit, int pad) {
    WaveformSource source;
    source.pad = pad;
    source.sound = kit.pads[pad];
    std::copy(kit.master, kit.master + MasterRow::Count, source.master);
    source.aggro = kit.aggro;
    source.fxState = kit.fxStateIndex();
    source.fxGainDb = kit.fxStates[source.fxState].gain;
    return source;
}

// Floats are compared by their bits: a NaN equals itself and cannot force a render on each call,
// while 0 and -0 count as different.
bool WaveformSource::sameAs(const WaveformSource& other) const {
    return pad == other.pad && std::memcmp(&sound, &other.sound, sizeof sound) == 0 &&
           std::memcmp(master, other.master, sizeof master) == 0 &&
           std::memcmp(&aggro, &other.aggro, sizeof aggro) == 0 && fxState == other.fxState &&
           std::memcmp(&fxGainDb, &other.fxGainDb, sizeof fxGainDb) == 0;
}

void DrumPanelImpl::renderWaveform() {
    waveformDue = false;
    if (liveKit().padIsEmpty(selectedPad)) {
        if (!waveform.empty() || waveformSource.pad >= 0) addDirtyRect(waveformRect);
        waveform.clear();
        // Back to pad -1, so another call on an empty pad marks nothing dirty.
        waveformSource = {};
        return;
    }
    const auto copy = std::make_unique<DrumKit>(copyEngineKit());
    const WaveformSource source = WaveformSource::of(*copy, selectedPad);
    if (!waveform.empty() && source.sameAs(waveformSource)) return;   // the trace still holds
    addDirtyRect(waveformRect);
    const std::vector<float> hit =
        renderPadOffline(*copy, selectedPad, 1.0f, kWaveformRate, kWaveformMaxSeconds);
    waveform = waveformPairs(hit);
    // Two floats make a frame: 44100 samples are 22050 frames, one second.
    waveformSeconds = static_cast<float>(hit.size() / 2) / static_cast<float>(kWaveformRate);
    waveformSource = source;
    ++waveformRenders;
}
