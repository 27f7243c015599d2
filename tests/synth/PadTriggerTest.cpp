// Pad hits through the engine: mute, velocity windows, choke groups, the Cymbal limit, voice
// stealing, AGGRO and pad reshaping, held notes, long-run counters and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/DrumEngine.h"
#include "engine/PadEvent.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

// Plays hits on a real engine and inspects what they leave behind: voices, fades, strip
// countdowns, hit bits and counters, and in places the rendered sound. Most tests call triggerPad
// directly; the note-off test queues events, which take effect when a block is processed. Each
// test fills in layers, pad values and kit values first and hits afterwards, on an engine of its
// own, so nothing carries over between tests. Voices advance only when a test renders them, which
// lets several hits be stacked at the same instant.
constexpr float kRate = 48000.0f;

// A prepared engine whose pads are all empty until a test sets their layers.
struct Rig {
    Rig() : engine(std::make_unique<DrumEngine>()) { engine->prepare(kRate); }

    DrumLayer& layer(int pad, int j) { return engine->kit.pads[pad].layers[j]; }
    void setLayer(int pad, int j, const LayerValues& v) { std::copy(v.begin(), v.end(), layer(pad, j).values); }

    // Leaving j at -1 counts every layer. Fading voices still count, because they stay active
    // until their fade has been rendered.
    int count(int pad, int j = -1) const {
        int n = 0;
        for (const DrumVoice& v : engine->voices) n += (v.active && v.pad == pad && (j < 0 || v.layer == j)) ? 1 : 0;
        return n;
    }
    // Goes by serial and not by slot, since a stolen slot can hold a later voice than the slots
    // after it. Returns null when the pad has no active voice, so tests dereference it only after
    // a hit that must sound.
    DrumVoice* newest(int pad) {
        DrumVoice* best = nullptr;
        for (DrumVoice& v : engine->voices) {
            if (v.active && v.pad == pad && (best == nullptr || v.serial > best->serial)) best = &v;
        }
        return best;
    }
    // Renders every active voice of a pad for `seconds`, mixed; the mixer's job in the product.
    std::vector<float> renderPad(int pad, float seconds) {
        // Voices add into the buffer, so it has to start at zero. The activity test is repeated
        // for each block, which drops a voice once it has ended. 0.05 s is 2400 samples: 37 blocks
        // of 64 and a last one of 32. Voices of other pads stand still meanwhile.
        std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
        for (size_t i = 0; i < out.size(); i += 64) {
            for (DrumVoice& v : engine->voices) {
                if (v.active && v.pad == pad) v.render(out.data() + i, static_cast<int>(std::min<size_t>(64, out.size() - i)));
            }
        }
        return out;
    }
    // Runs one block of 64 samples so that queued events are handled; the audio is thrown away.
    void processEvents() {
        float left[64], right[64];
        float* outs[2] = {left, right};
        engine->processBlock(outs, 1, 64);
    }

    std::unique_ptr<DrumEngine> engine;
};

// The changes are applied last, so a test's own row wins over the defaults given here.
LayerValues plain(std::initializer_list<std::pair<int, float>> changes = {}) {
    LayerValues v = layerWith(VoiceModel::Analog, {{LayerRow::VelTone, 0.0f}, {LayerRow::Decay, 4.0f}});
    for (const auto& [row, value] : changes) v[row] = value;
    return v;
}

TEST(PadTrigger, MutedPadStartsNothingSetsNoBitAndKeepsItsCountdown) {
    Rig r;
    r.setLayer(3, 0, plain());
    r.engine->kit.pads[3].values[PadRow::Mute] = 1.0f;
    // A value that a started hit would not write (it sets 14400), so finding 7 afterwards proves
    // the strip was left alone.
    r.engine->strips[3].activeSamples = 7;
    r.engine->triggerPad(3, 1.0f, 0);
    EXPECT_EQ(r.count(3), 0);
    EXPECT_EQ(r.engine->padHitBits[0].load(), 0u);
    EXPECT_EQ(r.engine->strips[3].activeSamples, 7);
    // The start count moves on even for a muted hit.
    EXPECT_EQ(r.engine->voiceStarts, 1);

    r.engine->kit.pads[3].values[PadRow::Mute] = 0.0f;
    r.engine->triggerPad(3, 1.0f, 0);
    EXPECT_EQ(r.count(3), 1);
    // Pads are packed 32 to a word: pad 3 is bit 3 of word 0, and pad 40 below is bit 40 - 32 = 8
    // of word 1.
    EXPECT_EQ(r.engine->padHitBits[0].load(), 1u << 3);
    EXPECT_EQ(r.engine->strips[3].activeSamples, static_cast<int>(kRate * 0.3f));
    // A hit on a pad with no layer still marks the pad and keeps its strip running.
    r.engine->triggerPad(40, 1.0f, 0);
    EXPECT_EQ(r.engine->padHitBits[1].load(), 1u << 8);
    EXPECT_EQ(r.engine->strips[40].activeSamples, static_cast<int>(kRate * 0.3f));
}

TEST(PadTrigger, VelocityWindowsChooseTheLayers) {
    Rig r;
    r.setLayer(0, 0, plain({{LayerRow::VelLow, 0.0f}, {LayerRow::VelHigh, 0.3f}}));
    r.setLayer(0, 1, plain({{LayerRow::VelLow, 0.3f}, {LayerRow::VelHigh, 0.6f}}));
    r.setLayer(0, 2, plain({{LayerRow::VelLow, 0.6f}, {LayerRow::VelHigh, 1.0f}}));
    r.setLayer(0, 3, plain({{LayerRow::On, 0.0f}}));
    // Both ends of a window belong to it, so 0.6 starts layers 1 and 2 together. The low end also
    // has a little slack: 0.29995 already reaches the window from 0.3, while 0.2998 does not.
    const struct { float velocity; bool l0, l1, l2; } cases[] = {
        {0.1f, true, false, false}, {0.2998f, true, false, false}, {0.29995f, true, true, false},
        {0.45f, false, true, false}, {0.6f, false, true, true}, {0.95f, false, false, true},
    };
    for (const auto& c : cases) {
        // Clears the voices of the previous case, which would otherwise be counted again.
        r.engine->reset();
        r.engine->triggerPad(0, c.velocity, 0);
        EXPECT_EQ(r.count(0, 0), c.l0 ? 1 : 0) << c.velocity;
        EXPECT_EQ(r.count(0, 1), c.l1 ? 1 : 0) << c.velocity;
        EXPECT_EQ(r.count(0, 2), c.l2 ? 1 : 0) << c.velocity;
        EXPECT_EQ(r.count(0, 3), 0) << c.velocity;
    }
    // Master Velocity 0: every hit is full strength.
    r.engine->kit.master[MasterRow::Velocity] = 0.0f;
    r.engine->reset();
    r.engine->triggerPad(0, 0.1f, 0);
    EXPECT_EQ(r.count(0), 1);
    // A hit at 0.1 now lands in the 0.6 to 1 window and no longer in layer 0's.
    EXPECT_EQ(r.count(0, 2), 1);
}

TEST(PadTrigger, ChokeGroupFadesTheOtherPadsOver4Ms) {
    Rig r;
    for (int pad : {1, 5, 7}) r.setLayer(pad, 0, plain());
    r.engine->kit.pads[1].values[PadRow::Choke] = 2.0f;
    r.engine->kit.pads[5].values[PadRow::Choke] = 2.0f;
    r.engine->triggerPad(1, 1.0f, 0);
    r.engine->triggerPad(7, 1.0f, 0);   // group 0 never chokes nor is choked
    // Only pad 1 moves on, so it is well into its sound when the choke arrives.
    r.renderPad(1, 0.05f);
    r.engine->triggerPad(5, 1.0f, 0);
    EXPECT_EQ(r.count(7), 1);
    // A fadeStep above 0 marks a voice that is fading out; a fresh voice has 0.
    EXPECT_GT(r.newest(1)->fadeStep, 0.0f);
    EXPECT_EQ(r.newest(5)->fadeStep, 0.0f);
    const std::vector<float> tail = r.renderPad(1, 0.01f);
    EXPECT_EQ(r.count(1), 0);
    // 4 ms is 192 samples at 48 kHz, so from sample 200 on there must be exact silence, while the
    // first 100 samples are still audible: a fade and not a cut.
    EXPECT_EQ(analysis::peak(std::vector<float>(tail.begin() + 200, tail.end())), 0.0f);
    EXPECT_GT(analysis::peak(std::vector<float>(tail.begin(), tail.begin() + 100)), 0.1f);

    // A second hit on pad 5 fades its own earlier voice of the same layer.
    DrumVoice* first = r.newest(5);
    r.engine->triggerPad(5, 1.0f, 0);
    EXPECT_GT(first->fadeStep, 0.0f);
    EXPECT_EQ(r.newest(5)->fadeStep, 0.0f);
    r.engine->triggerPad(7, 1.0f, 0);
    EXPECT_EQ(r.count(7), 2);   // without a group, hits overlap

    // Groups beyond the row's range (an unclamped built-in text) stay apart.
    r.engine->kit.pads[7].values[PadRow::Choke] = 9.0f;
    r.engine->kit.pads[1].values[PadRow::Choke] = 10.0f;
    r.engine->triggerPad(1, 1.0f, 0);
    r.engine->triggerPad(7, 1.0f, 0);
    EXPECT_EQ(r.newest(1)->fadeStep, 0.0f);
}

TEST(PadTrigger, FifthCymbalHitFadesTheOldestOver80Ms) {
    Rig r;
    r.setLayer(9, 0, layerWith(VoiceModel::Cymbal, {{LayerRow::Decay, 4.0f}}));
    // Nothing is rendered between the hits, so no voice can end by itself and all five are still
    // active below.
    for (int i = 0; i < 5; ++i) r.engine->triggerPad(9, 1.0f, 0);
    int fading = 0;
    // The largest possible serial, so the first voice seen replaces it.
    uint64_t oldest = ~0ull;
    for (const DrumVoice& v : r.engine->voices) {
        if (!v.active || v.pad != 9) continue;
        oldest = std::min(oldest, v.serial);
        if (v.fadeStep > 0.0f) {
            ++fading;
            // The step is per sample: 80 ms is 3840 samples, so each takes off 1/3840.
            EXPECT_FLOAT_EQ(v.fadeStep, 1.0f / (kRate * 0.08f));
        }
    }
    EXPECT_EQ(r.count(9), 5);
    EXPECT_EQ(fading, 1);
    // A second pass is needed because the oldest serial is known only once all voices have been
    // seen.
    for (const DrumVoice& v : r.engine->voices) {
        if (v.active && v.pad == 9 && v.fadeStep > 0.0f) {
            EXPECT_EQ(v.serial, oldest);
        }
    }
}

TEST(PadTrigger, The33rdVoiceStealsTheQuietestAndAmongSilentOnesTheNewest) {
    // Around 2^40 neighbouring floats lie 2^16 or more apart, so serials compared as floats would
    // all look equal and the tie between silent voices would be decided wrongly.
    for (uint64_t serialBase : {uint64_t{0}, uint64_t{1} << 40}) {
        Rig r;
        r.engine->voiceSerial = serialBase;   // far past float precision
        for (int pad = 0; pad < 32; ++pad) r.setLayer(pad, 0, plain());
        r.setLayer(40, 0, plain());
        // One voice per pad fills all 32 slots. The checks below rely on the hits taking the slots
        // in order, pad 3 in slot 3 and so on.
        for (int pad = 0; pad < 32; ++pad) r.engine->triggerPad(pad, 1.0f, 0);
        ASSERT_EQ(r.count(40), 0);
        // Set by hand, since no voice has rendered and produced a peak of its own.
        for (DrumVoice& v : r.engine->voices) v.lastPeak = 0.5f;
        r.engine->voices[17].lastPeak = 0.01f;
        r.engine->triggerPad(40, 1.0f, 0);
        EXPECT_EQ(r.engine->voices[17].pad, 40) << serialBase;

        // Levels everything again, including slot 17, which now holds the new voice.
        for (DrumVoice& v : r.engine->voices) v.lastPeak = 0.5f;
        r.engine->voices[3].lastPeak = 0.0f;
        r.engine->voices[20].lastPeak = 0.0f;   // started later than voice 3
        r.engine->triggerPad(40, 1.0f, 0);
        EXPECT_EQ(r.engine->voices[20].pad, 40) << serialBase;
        EXPECT_EQ(r.engine->voices[3].pad, 3) << serialBase;
    }
}

TEST(PadTrigger, AggroAndPadValuesReshapeTheHit) {
    const LayerValues base = plain({{LayerRow::Drive, 0.3f}, {LayerRow::Snap, 0.4f}, {LayerRow::Tone, 0.4f},
                                    {LayerRow::Pitch, 10.0f}, {LayerRow::Decay, 1.0f}, {LayerRow::NoiseDecay, 0.2f},
                                    {LayerRow::Attack, 0.0f}, {LayerRow::Tune, 100.0f}});
    struct Want { float aggro, drive, snap, tone, pitch, decay, noiseDecay, attack; };
    // AGGRO 0.5 leaves the layer as it is. Both decay times scale by the same factor, 0.65 at 1
    // and 1.3 at 0: Noise decay 0.2 becomes 0.13 or 0.26. Attack is lengthened only at the soft
    // end, to 8 ms.
    const Want cases[] = {
        {0.5f, 0.3f, 0.4f, 0.4f, 10.0f, 1.0f, 0.2f, 0.0f},
        {1.0f, 1.0f, 0.9f, 0.6f, 19.0f, 0.65f, 0.13f, 0.0f},
        {0.0f, 0.0f, 0.04f, 0.0f, 4.0f, 1.3f, 0.26f, 0.008f},
    };
    for (const Want& w : cases) {
        Rig r;
        r.setLayer(0, 0, base);
        r.engine->kit.aggro = w.aggro;
        r.engine->triggerPad(0, 1.0f, 0);
        // These are the voice's own values, after reshaping.
        const float* v = r.newest(0)->values;
        EXPECT_NEAR(v[LayerRow::Drive], w.drive, 1e-6) << w.aggro;
        EXPECT_NEAR(v[LayerRow::Snap], w.snap, 1e-6) << w.aggro;
        EXPECT_NEAR(v[LayerRow::Tone], w.tone, 1e-6) << w.aggro;
        EXPECT_NEAR(v[LayerRow::Pitch], w.pitch, 1e-5) << w.aggro;
        EXPECT_NEAR(v[LayerRow::Decay], w.decay, 1e-6) << w.aggro;
        EXPECT_NEAR(v[LayerRow::NoiseDecay], w.noiseDecay, 1e-6) << w.aggro;
        EXPECT_NEAR(v[LayerRow::Attack], w.attack, 1e-7) << w.aggro;
        EXPECT_EQ(r.engine->kit.pads[0].layers[0].values[LayerRow::Decay], 1.0f);   // the kit keeps its values
    }
    // Heard: AGGRO 0 rings 1.3 times as long and ramps in over 8 ms; AGGRO 1 drives the sine
    // towards a square; pad Tune +12 st and pad Decay 2 give an octave up, twice as long.
    const LayerValues clean = plain({{LayerRow::Decay, 1.0f}, {LayerRow::Tune, 100.0f}});
    // Builds a new engine for each call, so the hits differ in nothing but the three arguments.
    // Three seconds leave room for the longest case: at twice the Decay, 40 dB takes about 1.33 s.
    const auto hit = [&](float aggro, float padTune, float padDecay) {
        Rig r;
        r.setLayer(0, 0, clean);
        r.engine->kit.aggro = aggro;
        r.engine->kit.pads[0].values[PadRow::Tune] = padTune;
        r.engine->kit.pads[0].values[PadRow::Decay] = padDecay;
        r.engine->triggerPad(0, 1.0f, 0);
        return r.renderPad(0, 3.0f);
    };
    const std::vector<float> neutral = hit(0.5f, 0.0f, 1.0f);
    const float plainDecay = analysis::decayTime(neutral, kRate, 40.0f);
    const std::vector<float> soft = hit(0.0f, 0.0f, 1.0f);
    // A ratio of two measurements made the same way, so a bias common to both cancels out.
    EXPECT_NEAR(analysis::decayTime(soft, kRate, 40.0f) / plainDecay, 1.3f, 0.1f);
    // 96 samples are 2 ms, the first quarter of the 8 ms ramp, where the soft hit must still be
    // far quieter.
    EXPECT_LT(analysis::rms(soft, 0, 96), 0.3f * analysis::rms(neutral, 0, 96));
    const std::vector<float> hard = hit(1.0f, 0.0f, 1.0f);
    // RMS over peak is about 0.707 for a sine and 1 for a square, hence the limits of 0.72 and
    // 0.85 below. The first 100 ms are used, before the decay pulls the RMS down much.
    const auto crest = [](const std::vector<float>& x) { return analysis::rms(x, 0, 4800) / analysis::peak(x); };
    EXPECT_GT(crest(hard), 0.85f);
    EXPECT_LT(crest(neutral), 0.72f);
    const std::vector<float> shifted = hit(0.5f, 12.0f, 2.0f);
    EXPECT_NEAR(analysis::decayTime(shifted, kRate, 40.0f) / plainDecay, 2.0f, 0.2f);
    // Twelve semitones double the 100 Hz to 200 Hz; the window runs from 0.5 s to 0.7 s.
    EXPECT_NEAR(analysis::pitchEstimate(std::vector<float>(shifted.begin() + 24000, shifted.begin() + 33600), kRate, 50.0f, 1000.0f),
                200.0f, 4.0f);
}

TEST(PadTrigger, NoteOffReleasesOnlyHeldVoicesWithShortAttack) {
    Rig r;
    for (int pad : {0, 1, 2}) r.setLayer(pad, 0, plain());
    r.layer(2, 0).values[LayerRow::Attack] = 0.2f;
    r.engine->pushEvent(PadEvent::hit(0, 65535, true));    // note 60
    r.engine->pushEvent(PadEvent::hit(1, 65535, false));   // note 61, not held
    r.engine->pushEvent(PadEvent::hit(2, 65535, true));    // note 62, long attack
    // Starts the voices before any release is queued, so the releases find something to act on.
    r.processEvents();
    r.engine->pushEvent(PadEvent::release(61));
    // Note 63 would be pad 3, which has no layer; its release must not touch the other pads.
    r.engine->pushEvent(PadEvent::release(63));
    r.processEvents();
    // A factor of 1 means no extra decay; a release brings it below 1.
    EXPECT_EQ(r.newest(0)->releaseFactor, 1.0f);
    EXPECT_EQ(r.newest(1)->releaseFactor, 1.0f);
    r.engine->pushEvent(PadEvent::release(60));
    r.engine->pushEvent(PadEvent::release(62));
    r.processEvents();
    EXPECT_LT(r.newest(0)->releaseFactor, 1.0f);
    EXPECT_FALSE(r.newest(0)->held);
    EXPECT_EQ(r.newest(2)->releaseFactor, 1.0f);
    // The long-attack voice is no longer held, yet it rings on without a faster decay.
    EXPECT_FALSE(r.newest(2)->held);
    // The released voice ends: Decay 4 s gives clamp(1.15 s) for 60 dB, so 80 dB after 1.53 s.
    r.renderPad(0, 1.6f);
    EXPECT_EQ(r.count(0), 0);
    EXPECT_EQ(r.count(1), 1);
}

TEST(PadTrigger, CountersWrapWithoutHarmAndSeedsFollowTheStartCount) {
    Rig r;
    r.setLayer(0, 0, plain({{LayerRow::Noise, 1.0f}, {LayerRow::Body, 0.0f}}));
    r.engine->voiceStarts = std::numeric_limits<int32_t>::max() - 1;
    for (int i = 0; i < 3; ++i) r.engine->triggerPad(0, 1.0f, 0);
    // Three hits step from max - 1 to max, then to min, then to min + 1, so the wrap falls between
    // them.
    EXPECT_EQ(r.engine->voiceStarts, std::numeric_limits<int32_t>::min() + 1);
    EXPECT_EQ(r.count(0), 3);
    // Covers every slot, including those that never started a voice.
    for (const DrumVoice& v : r.engine->voices) EXPECT_NE(v.rng, 0u);
    EXPECT_TRUE(analysis::allFinite(r.renderPad(0, 0.05f)));
}

TEST(PadTrigger, TwoEnginesGivenTheSameHitsSoundTheSame) {
    // The second and third hits sound over the voices still ringing from before. Noise and full
    // Vary make the result depend on the seeds, so the two runs match exactly only if the seeds
    // come from the engine's own state and not from a clock or a counter shared between engines.
    const auto play = [] {
        Rig r;
        r.setLayer(0, 0, layerWith(VoiceModel::Metal, {{LayerRow::Noise, 0.5f}, {LayerRow::Vary, 1.0f}}));
        r.setLayer(0, 1, layerWith(VoiceModel::Cymbal, {{LayerRow::Vary, 1.0f}}));
        std::vector<float> all;
        for (int i = 0; i < 3; ++i) {
            r.engine->triggerPad(0, 0.7f, 0);
            const std::vector<float> out = r.renderPad(0, 0.05f);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    EXPECT_EQ(play(), play());
}

TEST(PadTrigger, ExtremeKitValuesStillGiveFiniteHits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf, 1e30f, -1e30f}) {
        Rig r;
        r.setLayer(0, 0, layerWith(VoiceModel::Membrane, {{LayerRow::Noise, 0.5f}}));
        r.setLayer(0, 1, layerWith(VoiceModel::Cymbal));
        r.setLayer(0, 2, layerWith(VoiceModel::String));
        r.engine->kit.pads[0].values[PadRow::Tune] = bad;
        r.engine->kit.pads[0].values[PadRow::Decay] = bad;
        r.engine->kit.pads[0].values[PadRow::Choke] = bad;
        r.engine->kit.aggro = bad;
        r.engine->kit.master[MasterRow::Velocity] = bad;
        // The velocity is bad as well here; the next hit has a normal one but a negative last
        // argument, so the bad kit values are also met by an ordinary strength.
        r.engine->triggerPad(0, bad, 0);
        r.engine->triggerPad(0, 0.5f, -7);
        const std::vector<float> out = r.renderPad(0, 0.1f);
        // Only the sound is judged: a hit that starts no voice leaves zeros, which pass.
        EXPECT_TRUE(analysis::allFinite(out)) << bad;
        EXPECT_LT(analysis::peak(out), 50.0f) << bad;
    }
}

}  // namespace
