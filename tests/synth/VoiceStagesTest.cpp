// The stages every model shares: noise types, snap, attack, drive, release, gates, fades, the
// end of a voice, block-size invariance and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

// Renders short notes through VoiceRig and holds them against numbers worked out from the layer
// settings. Sound checks silence the other sources and compare rms, peak or spectrum over windows
// of samples, at 48 samples per millisecond. Timing checks start a voice, set its gate, fade or
// release directly, and read endSample, which counts from the beginning of the latest render call.
// Checks on call sizes use exact equality of floats, since splitting a render differently must not
// change a single sample.
constexpr float kRate = 48000.0f;

// With Body at 0 and Snap already 0 from layerWith, all that is left to measure is the noise. The
// decay is a parameter because the clap test needs a tail far shorter than the default here.
LayerValues noiseOnly(int type, float noiseDecay = 0.5f) {
    return layerWith(VoiceModel::Analog, {{LayerRow::Body, 0.0f}, {LayerRow::Noise, 1.0f},
                                          {LayerRow::NoiseType, static_cast<float>(type)},
                                          {LayerRow::NoiseDecay, noiseDecay}, {LayerRow::Tone, 0.5f}});
}

TEST(VoiceStages, NoiseTypesShapeTheSpectrum) {
    // Tone 0.5 puts the noise filter at 200 * 2^3.15 = 1.78 kHz.
    const float low = analysis::energyBelow(renderLayer(noiseOnly(NoiseType::Low), 0.2f), kRate, 3000.0f);
    // The measuring limits lie on either side of the 1.78 kHz filter: 1 kHz for High, which must
    // leave little below it, and 3 kHz for Low and Band.
    const float high = analysis::energyBelow(renderLayer(noiseOnly(NoiseType::High), 0.2f), kRate, 1000.0f);
    const float band = analysis::energyBelow(renderLayer(noiseOnly(NoiseType::Band), 0.2f), kRate, 3000.0f);
    EXPECT_GT(low, 0.85f);
    EXPECT_LT(high, 0.05f);
    // Band is bounded from both sides, because it must keep much of its energy under 3 kHz and
    // still let some through above.
    EXPECT_GT(band, 0.4f);
    EXPECT_LT(band, 0.95f);
}

TEST(VoiceStages, ClapIsThreeBurstsThenItsTail) {
    const std::vector<float> out = renderLayer(noiseOnly(NoiseType::Clap, 0.005f), 0.1f);
    // Converts milliseconds at 48 samples each, so it fits kRate only: the start of the second
    // burst, 11 to 12.5 ms, is samples 528 to 600.
    const auto window = [&](float fromMs, float toMs) {
        return analysis::rms(out, static_cast<int>(fromMs * 48), static_cast<int>(toMs * 48));
    };
    // Each burst's first 1.5 ms is set against the gap 8 to 10.5 ms after its start. For the third
    // burst that gap is 30 to 32.5 ms, which still ends before the tail at 33 ms.
    for (float burst : {0.0f, 11.0f, 22.0f}) {
        EXPECT_GT(window(burst, burst + 1.5f), 4.0f * window(burst + 8.0f, burst + 10.5f)) << burst;
    }
    EXPECT_GT(window(33.0f, 34.0f), 0.0f);
    // The tail falls 60 dB in 10 ms: 20 ms after it starts it is below the bursts by far.
    EXPECT_LT(window(53.0f, 60.0f), 0.001f * window(0.0f, 1.5f));
}

TEST(VoiceStages, SnapIsAShortClick) {
    const std::vector<float> out =
        renderLayer(layerWith(VoiceModel::Analog, {{LayerRow::Body, 0.0f}, {LayerRow::Snap, 1.0f}}), 0.1f);
    EXPECT_GT(analysis::peak(out), 0.1f);
    // The window from 10 to 100 ms must hold under 1% of the rms of the first 5 ms.
    EXPECT_LT(analysis::rms(out, 480, 4800), 0.01f * analysis::rms(out, 0, 240));
}

TEST(VoiceStages, AttackRampsTheHitAndHoldsTheEnvelopes) {
    const LayerValues v = layerWith(VoiceModel::Analog, {{LayerRow::Decay, 0.1f}, {LayerRow::Attack, 0.05f}});
    const std::vector<float> out = renderLayer(v, 0.3f);
    // The first 5 ms of the 50 ms ramp against its last 5 ms, samples 2160 to 2400.
    EXPECT_LT(analysis::rms(out, 0, 240), 0.1f * analysis::rms(out, 2160, 2400));
    // Held at full level until 50 ms, then falling 60 dB over the 0.1 s Decay.
    EXPECT_GT(analysis::rms(out, 2160, 2400), 0.5f);
    // The two windows have equal length and start 4800 samples apart, exactly one Decay of 0.1 s,
    // so their ratio is 60 dB, or 0.001. Had the envelope started falling during the attack, the
    // tail would still show this ratio, which is why the level near 50 ms is checked as well.
    EXPECT_NEAR(analysis::rms(out, 7200, 7440) / analysis::rms(out, 2400, 2640), 0.001f, 0.0003f);
}

TEST(VoiceStages, DriveSaturatesWithinItsCeiling) {
    const LayerValues clean = layerWith(VoiceModel::Analog, {{LayerRow::Decay, 2.0f}});
    LayerValues driven = clean;
    driven[LayerRow::Drive] = 1.0f;
    const std::vector<float> a = renderLayer(clean, 0.3f);
    const std::vector<float> b = renderLayer(driven, 0.3f);
    // g = 15: a sine that becomes nearly square, at most 1.5 times louder.
    EXPECT_GT(analysis::rms(b) / analysis::peak(b), 0.9f);
    // The small extra factor leaves room for float rounding only.
    EXPECT_LE(analysis::peak(b), 1.5f * 1.0001f);
    // A pure sine has rms over peak of 0.707 and a square wave 1. The slow decay can only lower
    // the clean figure, so 0.72 is an upper bound, while the driven one must pass 0.9.
    EXPECT_LT(analysis::rms(a) / analysis::peak(a), 0.72f);
}

TEST(VoiceStages, ReleaseEndsTheVoiceAfterItsTime) {
    // Decay 12 s: release time clamp(0.25 * 12 + 0.15) = 1.5 s for 60 dB; the voice ends at 80 dB.
    VoiceRig rig;
    rig.start(layerWith(VoiceModel::Analog, {{LayerRow::Decay, 12.0f}}));
    rig.render(0.1f);
    rig.voice->startRelease();
    const float factor = rig.voice->releaseFactor;
    rig.voice->startRelease();   // a second release changes nothing
    EXPECT_EQ(rig.voice->releaseFactor, factor);
    rig.render(3.0f);
    // 80 dB at 60 dB per 1.5 s takes 2.0 s. endSample restarts with each render call, so the 0.1 s
    // played before the release is not part of it.
    EXPECT_NEAR(rig.endSample / kRate, 2.0f, 0.01f);

    // A release asked for during the attack leaves the factor at 1, so a short hit with a slow
    // attack is not cut off.
    rig.start(layerWith(VoiceModel::Analog, {{LayerRow::Decay, 12.0f}, {LayerRow::Attack, 0.2f}}));
    rig.voice->startRelease();
    EXPECT_EQ(rig.voice->releaseFactor, 1.0f);
}

TEST(VoiceStages, GateReleasesOnItsOwnSampleWhateverTheBlocks) {
    const LayerValues v = layerWith(VoiceModel::Analog, {{LayerRow::Decay, 4.0f}});
    const std::vector<float> open = renderLayer(v, 0.2f, 44100.0f);
    // The gate falls at a different place in each split: with blocks of 64 it is 58 samples into
    // the block that begins at 4352, with blocks of 1000 it is 410 into the one at 4000.
    for (int block : {1, 64, 1000}) {
        SCOPED_TRACE(block);
        VoiceRig rig(44100.0f);
        rig.start(v);
        rig.voice->gateSamples = 4410;
        const std::vector<float> gated = rig.render(0.2f, block);
        EXPECT_LT(rig.voice->releaseFactor, 1.0f);
        // The same up to sample 4410, lower from the first released sample on.
        EXPECT_TRUE(std::equal(open.begin(), open.begin() + 4411, gated.begin()));
        EXPECT_LT(std::fabs(gated[4500]), std::fabs(open[4500]));
    }

    // The gate at 0.1 s falls inside the 0.2 s attack. By 0.5 s the attack is long over and the
    // factor is still 1, so the gate is dropped, not put off until the attack ends.
    VoiceRig slow(44100.0f);
    slow.start(layerWith(VoiceModel::Analog, {{LayerRow::Decay, 4.0f}, {LayerRow::Attack, 0.2f}}));
    slow.voice->gateSamples = 4410;
    slow.render(0.5f);
    EXPECT_EQ(slow.voice->releaseFactor, 1.0f);
    EXPECT_TRUE(slow.voice->active);
}

// The peak that voice stealing reads is that of the voice's last whole 64-frame cell of its own
// time, and the voice ends on the same sample, however it is rendered.
TEST(VoiceStages, StealingPeakAndEndFollowTheVoicesOwnTime) {
    const LayerValues v = layerWith(VoiceModel::Membrane, {{LayerRow::Decay, 0.05f}, {LayerRow::Noise, 0.3f}});
    // The last whole cells end at 64, 960 and 3968, so each length stops partway through a cell,
    // whose samples must not count yet.
    for (int frames : {100, 1000, 4000}) {
        float peaks[3];
        int ends[3];
        const int blocks[3] = {1, 37, 64};
        for (int k = 0; k < 3; ++k) {
            VoiceRig rig;
            rig.start(v);
            std::vector<float> out(frames + 20000, 0.0f);
            int done = 0;
            // The last call is cut short so that every split stops at exactly the same sample: 100
            // frames in blocks of 37 are 37, 37 and 26.
            for (; done < frames; done += std::min(blocks[k], frames - done)) {
                rig.voice->render(out.data() + done, std::min(blocks[k], frames - done));
            }
            peaks[k] = rig.voice->lastPeak;
            // Single samples from here on make the end exact to the sample; the buffer's spare
            // 20000 samples bound the wait.
            for (; rig.voice->active && done < static_cast<int>(out.size()); ++done) {
                rig.voice->render(out.data() + done, 1);
            }
            ends[k] = done;
        }
        EXPECT_EQ(peaks[1], peaks[0]) << frames;
        EXPECT_EQ(peaks[2], peaks[0]) << frames;
        EXPECT_EQ(ends[1], ends[0]) << frames;
        EXPECT_EQ(ends[2], ends[0]) << frames;
    }
}

TEST(VoiceStages, ChokeFadeEndsTheVoiceWithinItsLength) {
    VoiceRig rig;
    rig.start(layerWith(VoiceModel::Analog, {{LayerRow::Decay, 4.0f}}));
    rig.render(0.05f);
    // A step of 1/192 per sample takes the gain from 1 to 0 in 4 ms.
    rig.voice->fadeStep = 1.0f / (kRate * 0.004f);
    // Blocks of one sample make endSample the exact sample; with 64 it could only name the start
    // of a block.
    const std::vector<float> out = rig.render(0.01f, 1);
    EXPECT_NEAR(rig.endSample, 192, 1);
    EXPECT_LT(std::fabs(out[190]), 0.02f);
}

TEST(VoiceStages, SilentVoiceEndsAfter40MsOfSilenceOnce20MsHavePassed) {
    VoiceRig rig;
    rig.start(layerWith(VoiceModel::Analog, {{LayerRow::Body, 0.0f}}));
    const std::vector<float> out = rig.render(0.2f);
    EXPECT_EQ(analysis::peak(out), 0.0f);
    // Counting starts with the first block past 960 samples; the count must pass 1,920.
    EXPECT_GE(rig.endSample, 960 + 1920);
    // The slack is two blocks of 64, one for where counting starts and one for where the end is
    // noticed.
    EXPECT_LE(rig.endSample, 960 + 1920 + 128);
    // An ended voice returns false even without a buffer, whereas a sounding one returns true for
    // the same call.
    EXPECT_FALSE(rig.voice->render(nullptr, 64));
}

TEST(VoiceStages, SameSamplesForAnyBlockSizeAndEveryModel) {
    for (int model = 0; model < VoiceModel::Count; ++model) {
        const LayerValues v = layerWith(model, {{LayerRow::Noise, 0.4f}, {LayerRow::Snap, 0.5f}, {LayerRow::Drive, 0.3f},
                                                {LayerRow::Pitch, 12.0f}, {LayerRow::Vary, 0.5f}, {LayerRow::Attack, 0.01f}});
        // The start count is the same in all three renders, so Vary and the noise draw the same
        // random values and only the split differs.
        const std::vector<float> whole = renderLayer(v, 0.1f, kRate, 0.8f, 64);
        const std::vector<float> single = renderLayer(v, 0.1f, kRate, 0.8f, 1);
        const std::vector<float> odd = renderLayer(v, 0.1f, kRate, 0.8f, 37);
        EXPECT_EQ(whole, single) << model;
        EXPECT_EQ(whole, odd) << model;
    }
}

// Calls longer than the voice's internal chunk, a Body of 0 (whose body is skipped) and a
// choke that ends the voice inside a call: the next note must not depend on the call sizes
// either (the Cymbal's jitter runs on from note to note; choke times sweep its hop).
TEST(VoiceStages, LongCallsAndEndingCallsMatchSingleSamples) {
    for (int model = 0; model < VoiceModel::Count; ++model) {
        // Only the Cymbal sweeps the choke time, and with it alternates Body between 1 and 0; the
        // other models run once, at full Body.
        const int chokes = model == VoiceModel::Cymbal ? 48 : 1;
        for (int choke = 0; choke < chokes; ++choke) {
            const float body = choke % 2 == 0 ? 1.0f : 0.0f;
            const LayerValues v = layerWith(model, {{LayerRow::Noise, 0.4f}, {LayerRow::Snap, 0.5f},
                                                    {LayerRow::Drive, 0.3f}, {LayerRow::Body, body},
                                                    {LayerRow::Pitch, 12.0f}, {LayerRow::Attack, 0.003f}});
            std::vector<float> notes[2];
            const int blocks[2] = {1, 1000};
            for (int k = 0; k < 2; ++k) {
                // One rig plays both notes, because state left over from the first is what could
                // make the second differ.
                VoiceRig rig;
                rig.start(v);
                // Each step moves the choke 13 samples later, from about 960 to about 1571.
                notes[k] = rig.render(0.02f + 13.0f * static_cast<float>(choke) / kRate, blocks[k]);
                rig.voice->fadeStep = 1.0f / (kRate * 0.004f);
                // 0.03 s is 1440 samples, so the 192-sample fade ends well inside the first call
                // of 1000. The result is padded to full length, which keeps both splits
                // comparable.
                const std::vector<float> fade = rig.render(0.03f, blocks[k]);
                notes[k].insert(notes[k].end(), fade.begin(), fade.end());
                ASSERT_FALSE(rig.voice->active) << model;
                rig.start(v, 0.7f, 2);
                const std::vector<float> next = rig.render(0.05f, blocks[k]);
                notes[k].insert(notes[k].end(), next.begin(), next.end());
            }
            ASSERT_EQ(notes[0], notes[1]) << model << " choke " << choke;
        }
    }
}

TEST(VoiceStages, RandomStreamComesFromTheStartCountAlone) {
    const LayerValues v = layerWith(VoiceModel::Membrane, {{LayerRow::Noise, 0.5f}, {LayerRow::Vary, 1.0f}});
    // Each render builds a new voice, so equality here means that nothing but the start count
    // seeds the stream.
    EXPECT_EQ(renderLayer(v, 0.05f, kRate, 1.0f, 64, 7), renderLayer(v, 0.05f, kRate, 1.0f, 64, 7));
    EXPECT_NE(renderLayer(v, 0.05f, kRate, 1.0f, 64, 7), renderLayer(v, 0.05f, kRate, 1.0f, 64, 8));
}

TEST(VoiceStages, VelocityAndVelLevelSetTheLevel) {
    // VelTone is 0 so that velocity moves the level alone; half velocity should then give 0.5^1.6,
    // about 0.33 of the peak.
    const LayerValues v = layerWith(VoiceModel::Analog, {{LayerRow::VelLevel, 1.0f}, {LayerRow::VelTone, 0.0f}});
    const float loud = analysis::peak(renderLayer(v, 0.05f, kRate, 1.0f));
    const float soft = analysis::peak(renderLayer(v, 0.05f, kRate, 0.5f));
    EXPECT_NEAR(soft / loud, std::pow(0.5f, 1.6f), 0.01f);
}

TEST(VoiceStages, UnpreparedVoiceStaysSafe) {
    for (int model = 0; model < VoiceModel::Count; ++model) {
        // The rig skips prepare, so the rate given here is not used, and render takes its length
        // from the sampleRate the voice was constructed with.
        VoiceRig rig(44100.0f, false);
        rig.start(layerWith(model));
        const std::vector<float> out = rig.render(0.05f);
        EXPECT_TRUE(analysis::allFinite(out)) << model;
        // These two models must stay silent until prepared; the others only have to give finite
        // samples.
        if (model == VoiceModel::String || model == VoiceModel::Cymbal) {
            EXPECT_EQ(analysis::peak(out), 0.0f) << model;
        }
    }
}

TEST(VoiceStages, AnyFrameCountIsSafe) {
    VoiceRig rig;
    rig.start(layerWith(VoiceModel::String, {{LayerRow::Noise, 0.2f}}));
    std::vector<float> big(200000, 0.0f);
    // Zero frames, a negative count and a null buffer must all return true, as none of them may
    // end a sounding voice.
    EXPECT_TRUE(rig.voice->render(big.data(), 0));
    EXPECT_TRUE(rig.voice->render(big.data(), -5));
    EXPECT_TRUE(rig.voice->render(nullptr, 64));
    // The result is ignored because the string may die away within these 4.2 s.
    rig.voice->render(big.data(), static_cast<int>(big.size()));
    EXPECT_TRUE(analysis::allFinite(big));
    EXPECT_GT(analysis::peak(big), 0.1f);
}

}  // namespace
