// A pad hit: mute, choke groups, velocity sensitivity, layer choice, AGGRO shaping and voice
// allocation with stealing.
#include <algorithm>
#include <cmath>

#include "engine/DrumEngine.h"
#include "engine/Numeric.h"

namespace {

// Turns one pad hit into voices, up to one per layer. The hit first passes the mute test and gets
// its effective velocity, then fades other pads of its choke group; each layer that accepts the
// velocity is shaped on a local copy and started in a free or stolen voice. A non-zero fadeStep
// marks a voice already on its way out, and the choke and cymbal steps skip such voices. Finally
// the pad's strip is woken so that the mixer renders it.
constexpr float kChokeFadeSeconds = 0.004f;
constexpr float kCymbalFadeSeconds = 0.08f;
constexpr int kMaxCymbalVoicesPerLayer = 4;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Truncated like the kit's other enumerations; a wide bound keeps groups 9 and 10 of an
// unclamped kit apart instead of folding them into 8.
int chokeGroupOf(float value) { return truncClamp(value, -1000000, 1000000); }

// The step is per sample: 0.004 s at 48000 Hz gives 1/192.
void startFade(DrumVoice& voice, float seconds) {
    voice.fadeStep = 1.0f / (voice.sampleRate * seconds);
}

// The layer's values as this hit plays them: pad Tune and Decay, then the AGGRO macro.
void shapeLayerValues(float* v, const float* padValues, float aggro) {
    // Pad Tune is in semitones, so 12 doubles the layer's Tune and -12 halves it.
    v[LayerRow::Tune] *= std::exp2(padValues[PadRow::Tune] / 12.0f);
    v[LayerRow::Decay] *= padValues[PadRow::Decay];
    v[LayerRow::NoiseDecay] *= padValues[PadRow::Decay];
    // At most one of the two is above zero: aggro 0.75 gives up 0.5 and down 0, and 0.5 gives
    // neither.
    const float up = clamp01((aggro - 0.5f) * 2.0f);
    const float down = clamp01((0.5f - aggro) * 2.0f);
    if (up == 0.0f && down == 0.0f) return;
    v[LayerRow::Drive] = clamp01((1.0f - down) * v[LayerRow::Drive] + (0.5f * up + 0.3f) * up);
    v[LayerRow::Snap] = clamp01((1.0f - 0.9f * down) * v[LayerRow::Snap] + 0.5f * up);
    v[LayerRow::Attack] = std::max(0.008f * down, v[LayerRow::Attack]);
    v[LayerRow::Tone] = clamp01(v[LayerRow::Tone] - 0.5f * down + 0.2f * up);
    v[LayerRow::Pitch] *= 1.0f + 0.9f * up - 0.6f * down;
    // Full up shortens decays to 0.65 of their length, full down stretches them to 1.3.
    const float decayScale = 1.0f - 0.35f * up + 0.3f * down;
    v[LayerRow::Decay] *= decayScale;
    v[LayerRow::NoiseDecay] *= decayScale;
}

}  // namespace

void DrumEngine::triggerPad(int pad, float velocity, int gateSamples) {
    // The unsigned comparison also rejects negative pads, which turn into huge numbers.
    if (static_cast<unsigned>(pad) >= static_cast<unsigned>(kPadCount)) return;
    const DrumPad& source = kit.pads[pad];
    float padValues[PadRow::Count];
    copyRelaxed(padValues, source.values, PadRow::Count);
    // Returning here means a muted pad chokes nothing and sets no hit bit.
    if (padValues[PadRow::Mute] > 0.5f) return;

    const int choke = chokeGroupOf(padValues[PadRow::Choke]);
    // Out-of-range kit values (built-in texts are not clamped) must not push v outside 0..1.
    velocity = std::isnan(velocity) ? 0.0f : clamp01(velocity);
    float sensitivity = loadRelaxed(kit.master[MasterRow::Velocity]);
    sensitivity = std::isnan(sensitivity) ? 1.0f : clamp01(sensitivity);
    // Sensitivity 0 plays every hit at full velocity; velocity 0.25 at sensitivity 0.5 gives
    // 0.625.
    const float v = 1.0f - (1.0f - velocity) * sensitivity;

    if (choke != 0) {
        for (DrumVoice& voice : voices) {
            // Voices of the same pad are left to the layer loop, which fades only layers this hit
            // replays.
            if (!voice.active || voice.pad == pad || voice.fadeStep != 0.0f) continue;
            if (static_cast<unsigned>(voice.pad) >= static_cast<unsigned>(kPadCount)) continue;
            if (chokeGroupOf(loadRelaxed(kit.pads[voice.pad].values[PadRow::Choke])) == choke) {
                startFade(voice, kChokeFadeSeconds);
            }
        }
    }

    float aggro = loadRelaxed(kit.aggro);
    if (std::isnan(aggro)) aggro = 0.5f;
    for (int j = 0; j < kLayersPerPad; ++j) {
        float values[LayerRow::Count];
        copyRelaxed(values, source.layers[j].values, LayerRow::Count);
        // Written negated so that a NaN switch value skips the layer.
        if (!(values[LayerRow::On] >= 0.5f)) continue;
        if (values[LayerRow::VelLow] - 0.0001f > v || v > values[LayerRow::VelHigh] + 0.0001f) continue;

        if (choke != 0) {
            for (DrumVoice& voice : voices) {
                if (voice.active && voice.pad == pad && voice.layer == j && voice.fadeStep == 0.0f) {
                    startFade(voice, kChokeFadeSeconds);
                }
            }
        }
        // Runs before the new voice starts, so the new voice is not counted among the sounding
        // ones.
        if (roundClamp(values[LayerRow::Model], 0, 10) == 10) limitCymbalVoices(pad, j);

        shapeLayerValues(values, padValues, aggro);
        DrumVoice& voice = chooseVoice();
        ++voiceSerial;
        // Adding as unsigned lets the counter wrap past the largest int32 without signed overflow.
        voiceStarts = static_cast<int32_t>(static_cast<uint32_t>(voiceStarts) + 1u);
        voice.start(values, v, pad, j, voiceStarts, voiceSerial);
        voice.gateSamples = gateSamples;
    }

    // Pad 37 sets bit 5 of word 1.
    padHitBits[pad / 32].fetch_or(1u << (pad % 32), std::memory_order_acq_rel);
    // Opens 0.3 s of rendering, which the mixer renews while a voice of the pad sounds.
    strips[pad].activeSamples = static_cast<int32_t>(sampleRate * 0.3f);
}

void DrumEngine::limitCymbalVoices(int pad, int layer) {
    int sounding = 0;
    DrumVoice* oldest = nullptr;
    for (DrumVoice& voice : voices) {
        if (!voice.active || voice.pad != pad || voice.layer != layer || voice.fadeStep > 0.0f) continue;
        ++sounding;
        if (oldest == nullptr || voice.serial < oldest->serial) oldest = &voice;
    }
    // Four sounding voices guarantee that oldest is set; the one with the lowest serial fades
    // slowly to make room.
    if (sounding >= kMaxCymbalVoicesPerLayer) startFade(*oldest, kCymbalFadeSeconds);
}

DrumVoice& DrumEngine::chooseVoice() {
    for (DrumVoice& voice : voices) {
        if (!voice.active) return voice;
    }
    // All busy: steal the quietest, the newest among equally quiet ones. Scored in double so
    // that serials past 2^24 still order the voices.
    DrumVoice* best = &voices[0];
    double bestScore = 0.0;
    for (int i = 0; i < kVoiceCount; ++i) {
        // A NaN score would fail each comparison, so in slot 0 it would stay the best; a NaN peak
        // counts as silence.
        const double peak = std::isnan(voices[i].lastPeak) ? 0.0 : voices[i].lastPeak;
        // The lowest score is stolen: peak 0.5 with serial 10 scores 499990, peak 0.001 with
        // serial 900 scores 100 and goes first.
        const double score = peak * 1000000.0 - static_cast<double>(voices[i].serial);
        if (i == 0 || score < bestScore) {
            best = &voices[i];
            bestScore = score;
        }
    }
    return *best;
}
