// The mix block on rendered audio: latency and routing, pan law, solo and mute, FX states, the
// reverb and delay buses, idle and wake, and finite output for any value a kit can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/mixer/MixFixture.h"
#include "tests/support/AudioAnalysis.h"

namespace {

// The hit as the mixer receives it before pan: the voice rendered alone through a default strip.
// Called before the engine's hit, with the layer values as the hit plays them (AGGRO reshapes them).
std::vector<float> padReference(const DrumEngine& engine, int pad, int frames, const float* playedValues = nullptr) {
    DrumVoice voice;
    voice.prepare(engine.sampleRate);
    float values[LayerRow::Count];
    const float* source = playedValues != nullptr ? playedValues : engine.kit.pads[pad].layers[0].values;
    std::copy(source, source + LayerRow::Count, values);
    voice.start(values, 1.0f, pad, 0, engine.voiceStarts + 1, engine.voiceSerial + 1);
    voice.gateSamples = 0;
    PadStrip strip;
    std::vector<float> out(frames);
    for (int i = 0; i < frames; i += 64) {
        const int n = std::min(64, frames - i);
        voice.render(out.data() + i, n);
        strip.process(out.data() + i, n, engine.kit.pads[pad].values, engine.sampleRate);
    }
    return out;
}

float maxError(const std::vector<float>& got, const std::vector<float>& want, int shift, float scale) {
    float e = 0.0f;
    for (std::size_t i = 0; i + shift < got.size(); ++i) e = std::max(e, std::fabs(got[i + shift] - want[i] * scale));
    return e;
}

std::vector<float> difference(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

const float kCentreGain = std::cos(0.785398f) * 1.41421f;   // 0.999997

TEST(MixBlock, PadsReachTheirPairLookAheadLessOneSamplesLate) {
    for (double rate : {44100.0, 48000.0}) {
        MixFixture f(rate);
        EXPECT_EQ(f.latency(), rate == 44100.0 ? 65 : 71);
        SKIP_WHILE_VOICES_ARE_SILENT();
        const std::vector<float> ref = padReference(*f.engine, 0, 4800);
        const float tol = 1e-5f * analysis::peak(ref);
        f.engine->kit.master[MasterRow::Limiter] = 1.0f;   // on or off, the delay is the same
        const Render main = f.render(4800, 1, {0});
        EXPECT_LT(maxError(main.left(), ref, f.latency(), kCentreGain), tol) << rate;

        MixFixture routed(rate);
        routed.pad(0)[PadRow::Output] = 5.0f;
        const Render aux = routed.render(4800, 17, {0});
        EXPECT_LT(maxError(aux.left(5), ref, routed.latency(), kCentreGain), tol) << rate;
        EXPECT_LT(maxError(aux.right(5), ref, routed.latency(), kCentreGain), tol) << rate;
        EXPECT_EQ(analysis::peak(aux.left(0)), 0.0f);   // it has left the main pair
        for (int pair : {1, 4, 6, 16}) EXPECT_EQ(analysis::peak(aux.left(pair)), 0.0f);

        // A host with one pair gets it on the main pair, through the master chain.
        MixFixture single(rate);
        single.pad(0)[PadRow::Output] = 5.0f;
        single.engine->kit.master[MasterRow::Volume] = -6.0f;
        const Render one = single.render(4800, 1, {0});
        EXPECT_LT(maxError(one.left(), ref, single.latency(), kCentreGain * std::pow(10.0f, -6.0f / 20.0f)), tol);
    }
}

TEST(MixBlock, AuxPairsSkipTheMasterChainButStillFeedTheBuses) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    MixFixture f;
    f.pad(0)[PadRow::Output] = 3.0f;
    f.pad(0)[PadRow::Delay] = 1.0f;
    f.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
    f.engine->kit.master[MasterRow::Volume] = -60.0f;
    f.engine->kit.master[MasterRow::Compressor] = 1.0f;
    f.engine->kit.master[MasterRow::Limiter] = 1.0f;
    const std::vector<float> ref = padReference(*f.engine, 0, 24000);
    const Render r = f.render(24000, 17, {0});
    EXPECT_LT(maxError(r.left(3), ref, f.latency(), kCentreGain), 1e-5f * analysis::peak(ref));
    EXPECT_EQ(analysis::peak(r.left(0)), 0.0f);   // Volume -60 dB silences the main pair only

    MixFixture loud;
    loud.pad(0)[PadRow::Output] = 3.0f;
    loud.pad(0)[PadRow::Delay] = 1.0f;
    loud.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
    const Render echo = loud.render(24000, 17, {0});
    // 1/8 at 120 bpm: the delay return arrives on the main pair 12,000 samples after the hit.
    EXPECT_LT(analysis::peak(std::vector<float>(echo.left(0).begin(), echo.left(0).begin() + 11900)), 1e-6f);
    EXPECT_GT(analysis::rms(echo.left(0), 12000, 16000), 0.05f * analysis::rms(ref, 0, 4000));
}

TEST(MixBlock, PanLawAndLevelInDecibels) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    struct Case { float pan, levelDb, wantLeft, wantRight; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.999997f, 0.999997f},
        {-1.0f, 0.0f, 1.41421f, 0.0f},
        {1.0f, -6.0f, 0.0f, 1.41421f * 0.501187f},
        {-3.0f, 12.0f, 1.41421f * 3.98107f, 0.0f},   // Pan is clamped to -1 .. 1
        {0.5f, -20.0f, 1.41421f * std::cos(1.5f * 0.785398f) * 0.1f, 1.41421f * std::sin(1.5f * 0.785398f) * 0.1f},
    };
    for (const Case& c : cases) {
        MixFixture f;
        f.pad(0)[PadRow::Pan] = c.pan;
        f.pad(0)[PadRow::Level] = c.levelDb;
        const std::vector<float> ref = padReference(*f.engine, 0, 4800);
        const Render r = f.render(4800, 1, {0});
        const float tol = 1e-5f * analysis::peak(ref) * std::max(1.0f, c.wantLeft + c.wantRight);
        EXPECT_LT(maxError(r.left(), ref, f.latency(), c.wantLeft), tol) << c.pan << " " << c.levelDb;
        EXPECT_LT(maxError(r.right(), ref, f.latency(), c.wantRight), tol) << c.pan << " " << c.levelDb;
    }
}

TEST(MixBlock, MasterVolumeAddsTheSelectedStatesGain) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    struct Case { float volumeDb, stateGainDb, wantGain; };
    const Case cases[] = {
        {0.0f, -6.0f, 0.501187f}, {3.0f, 3.0f, 1.995262f}, {-59.9f, 12.0f, 0.0f}, {-20.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        MixFixture f;
        f.engine->kit.master[MasterRow::Volume] = c.volumeDb;
        f.engine->kit.fxStates[2].gain = c.stateGainDb;   // "Mix", the selected state
        f.engine->kit.fxStates[1].gain = 12.0f;           // not selected: no effect
        const std::vector<float> ref = padReference(*f.engine, 0, 4800);
        const Render r = f.render(4800, 1, {0});
        EXPECT_LT(maxError(r.left(), ref, f.latency(), kCentreGain * c.wantGain), 1e-5f * analysis::peak(ref))
            << c.volumeDb << " " << c.stateGainDb;
    }
}

// Below half, AGGRO closes the tone low-pass (20 kHz down to 3 kHz) and applies its make-up row.
// The same hit routed to pair 1 of a twin engine is the pad before the master chain.
TEST(MixBlock, LowAggroDarkensAndAppliesTheMakeUpOfItsRow) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    struct Case { float aggro; int state; float makeUpDb; };
    const Case cases[] = {{0.0f, 2, 0.2f}, {0.2f, 2, -0.97f}, {0.45f, 2, -0.24f}, {0.2f, 0, -0.89f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        MixFixture f, twin;
        for (MixFixture* e : {&f, &twin}) {
            e->engine->kit.aggro = c.aggro;
            e->engine->kit.fxState = static_cast<float>(c.state);
        }
        twin.pad(0)[PadRow::Output] = 1.0f;
        std::vector<float> want = twin.render(4800, 17, {0}).left(1);
        const float down = (0.5f - c.aggro) * 2.0f;
        const float coef = 1.0f - std::exp(-6.28318531f * (20000.0f - 17000.0f * down) / f.engine->sampleRate);
        float z = 0.0f;
        for (float& x : want) x = z += (x - z) * coef;
        const Render r = f.render(4800, 1, {0});
        EXPECT_LT(maxError(r.left(), want, 0, std::pow(10.0f, c.makeUpDb / 20.0f)), 2e-5f * analysis::peak(want))
            << c.aggro << " " << c.state;
        EXPECT_GT(analysis::peak(want), 0.0f);
    }
}

TEST(MixBlock, SoloSilencesTheOthersWhoseVoicesStillRunAndLevelBottomMutes) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    auto renderWith = [](auto setup) {
        MixFixture f;
        setup(f);
        Render r = f.render(2400, 1, {0, 1, 2});
        return std::make_pair(r.left(), f.engine->voices[0].active || f.engine->voices[2].active);
    };
    const auto soloed = renderWith([](MixFixture& f) {
        f.pad(1)[PadRow::Solo] = 1.0f;
        f.pad(2)[PadRow::Solo] = 1.0f;
    });
    const auto levelMuted = renderWith([](MixFixture& f) { f.pad(0)[PadRow::Level] = -60.0f; });
    const auto halfSolo = renderWith([](MixFixture& f) { f.pad(1)[PadRow::Solo] = 0.5f; });
    const auto all = renderWith([](MixFixture&) {});
    EXPECT_EQ(soloed.first, levelMuted.first);
    EXPECT_TRUE(soloed.second);   // the silenced pad's voice still runs
    EXPECT_EQ(halfSolo.first, all.first);   // exactly 0.5 neither starts solo mode nor is muted
    EXPECT_NE(all.first, levelMuted.first);

    // A muted pad's meter decays by 0.97 per sub-block.
    MixFixture f;
    f.render(1280, 1, {0});
    const float before = f.engine->padMeters[0].load();
    EXPECT_GT(before, 0.0f);
    f.pad(0)[PadRow::Level] = -59.9f;
    f.render(64);
    EXPECT_FLOAT_EQ(f.engine->padMeters[0].load(), before * 0.97f);
}

// Each state's mix: the reverb and delay contributions of the main pair, each measured as the
// difference to the same render with that bus's level at 0.
TEST(MixBlock, FxStatesChangeReverbAndDelayAsTheirValuesSay) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    auto renderState = [](int state, int muteRow) {
        MixFixture f;
        f.engine->kit.master[MasterRow::ReverbLevel] = 1.0f;
        f.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
        f.engine->kit.resetFxStates();
        f.engine->kit.selectFxState(state, false);
        if (muteRow >= 0) f.engine->kit.master[muteRow] = 0.0f;
        return f.render(30000, 1, {0}).left();
    };
    float reverb[4], delay[4];
    int echoStart[4];
    for (int s = 0; s < 4; ++s) {
        const std::vector<float> full = renderState(s, -1);
        const std::vector<float> reverbPart = difference(full, renderState(s, MasterRow::ReverbLevel));
        const std::vector<float> delayPart = difference(full, renderState(s, MasterRow::DelayLevel));
        reverb[s] = analysis::rms(reverbPart);
        delay[s] = analysis::rms(delayPart);
        echoStart[s] = analysis::firstAbove(delayPart, 1e-5f);
    }
    // Dry and Mix (the default sends are 0) add neither; Room adds reverb only; Big both, more reverb.
    EXPECT_EQ(reverb[0], 0.0f);
    EXPECT_EQ(delay[0], 0.0f);
    EXPECT_EQ(reverb[2], 0.0f);
    EXPECT_EQ(delay[2], 0.0f);
    EXPECT_GT(reverb[1], 0.0f);
    EXPECT_EQ(delay[1], 0.0f);
    EXPECT_GT(reverb[3], 1.5f * reverb[1]);
    EXPECT_GT(delay[3], 0.0f);
    EXPECT_GE(echoStart[3], 12000 + 71 - 2);   // 1/8 note at 120 bpm, after the look-ahead
}

TEST(MixBlock, LowAggroSendsEveryPadToTheReverbOutsideDry) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    auto reverbShare = [](float aggro, int state) {
        std::vector<float> withBus, without;
        for (float level : {1.0f, 0.0f}) {
            MixFixture f;
            f.engine->kit.fxState = static_cast<float>(state);
            f.engine->kit.aggro = aggro;
            f.engine->kit.master[MasterRow::ReverbLevel] = level;
            (level > 0.0f ? withBus : without) = f.render(9600, 1, {0}).left();
        }
        return analysis::rms(difference(withBus, without));
    };
    EXPECT_EQ(reverbShare(0.5f, 2), 0.0f);   // the pad's own send is 0
    EXPECT_GT(reverbShare(0.0f, 2), 0.0f);   // 0.4 * down on top of it
    EXPECT_EQ(reverbShare(0.0f, 0), 0.0f);   // not in "Dry"
}

TEST(MixBlock, SilentEngineGoesIdleAndReadsZeroMeters) {
    MixFixture f;
    f.engine->kit.master[MasterRow::ReverbLevel] = 1.0f;
    f.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
    f.render(24000);
    EXPECT_FALSE(f.engine->idle);
    const Render r = f.render(9600);
    EXPECT_TRUE(f.engine->idle);
    EXPECT_EQ(analysis::peak(r.left()), 0.0f);
    EXPECT_EQ(f.engine->masterPeaks[0].load(), 0.0f);
    EXPECT_EQ(f.engine->masterPeaks[1].load(), 0.0f);
    EXPECT_EQ(f.engine->limiterMeter.load(), 1.0f);
    for (const auto& meter : f.engine->padMeters) EXPECT_EQ(meter.load(), 0.0f);
}

TEST(MixBlock, IdleComesAfterTheTailsAndTheNextHitWakes) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    MixFixture f;
    f.pad(0)[PadRow::Reverb] = 0.5f;
    f.engine->kit.master[MasterRow::ReverbLevel] = 1.0f;
    f.render(4800, 1, {0});
    EXPECT_FALSE(f.engine->idle);
    f.render(48000 * 30);
    ASSERT_TRUE(f.engine->idle);
    const Render woken = f.render(4800, 1, {0});
    EXPECT_GT(analysis::peak(woken.left()), 0.0f);
    EXPECT_FALSE(f.engine->idle);
    EXPECT_GT(f.engine->masterPeaks[0].load(), 0.0f);
}

TEST(MixBlock, IdleWaitsForEchoesBeyondHalfASecondOfSilence) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    MixFixture f;
    f.engine->tempo = 60.0;
    f.pad(0)[PadRow::Delay] = 1.0f;
    f.engine->kit.master[MasterRow::DelayLevel] = 1.0f;
    f.engine->kit.master[MasterRow::DelayTime] = 7.0f;   // 1/2 at 60 bpm: two seconds
    f.engine->kit.master[MasterRow::DelayFeedback] = 0.5f;
    const Render r = f.render(48000 * 5, 1, {0});
    EXPECT_GT(analysis::rms(r.left(), 96000, 100000), 1e-3f);   // first repeat
    EXPECT_GT(analysis::rms(r.right(), 192000, 196000), 1e-4f);  // second repeat, ping-pong
}

TEST(MixBlock, NoStaleEchoReplaysAfterTheNextHit) {
    SKIP_WHILE_VOICES_ARE_SILENT();
    // Two engines play the same hits; only the first has a delay. After it has gone idle, its
    // delay is lengthened, so the read position glides back over the old repeats.
    auto run = [](float delayLevel) {
        MixFixture f;
        f.pad(0)[PadRow::Delay] = 1.0f;
        f.engine->kit.master[MasterRow::DelayLevel] = delayLevel;
        f.engine->kit.master[MasterRow::DelayTime] = 0.0f;   // 1/16 at 120 bpm
        f.engine->kit.master[MasterRow::DelayFeedback] = 0.0f;
        f.render(48000 * 3, 1, {0});
        EXPECT_TRUE(f.engine->idle);
        f.engine->kit.master[MasterRow::DelayTime] = 7.0f;
        f.pad(0)[PadRow::Delay] = 0.0f;
        return f.render(48000 * 2, 1, {0}).left();
    };
    const std::vector<float> delayed = run(1.0f);
    const std::vector<float> plain = run(0.0f);
    EXPECT_LT(analysis::peak(difference(delayed, plain)), 1e-6f);
}

TEST(MixBlock, HardestSettingsForAMinuteStayFiniteAndUnderTheCeiling) {
    MixFixture f;
    DrumKit& kit = f.engine->kit;
    for (int p = 0; p < kPadCount; ++p) {
        float* v = kit.pads[p].values;
        for (int row = 0; row < PadRow::Count; ++row) v[row] = padParams[row].max;
        v[PadRow::Mute] = 0.0f;
        v[PadRow::Solo] = 0.0f;
        v[PadRow::Choke] = 0.0f;
        v[PadRow::Output] = static_cast<float>(p % 17);
        v[PadRow::Filter] = static_cast<float>(p % 4);
        v[PadRow::Grit] = static_cast<float>(p % 3);
        float* layer = kit.pads[p].layers[0].values;
        layer[LayerRow::On] = 1.0f;
        layer[LayerRow::Model] = static_cast<float>(p % 11);
        layer[LayerRow::Drive] = 1.0f;
        layer[LayerRow::Level] = layerParams[LayerRow::Level].max;
    }
    for (int row = 0; row < MasterRow::Count; ++row) kit.master[row] = masterParams[row].max;
    kit.fxStates[3].gain = 12.0f;
    kit.fxState = 3.0f;
    f.engine->tempo = 999.0;
    float peakMain = 0.0f;
    for (int second = 0; second < 60; ++second) {
        kit.aggro = second < 30 ? 1.0f : 0.0f;
        kit.master[MasterRow::Limiter] = second % 20 < 15 ? 1.0f : 0.0f;
        std::vector<int> hits;
        for (int p = 0; p < kPadCount; p += 3) hits.push_back((p + second) % kPadCount);
        for (int part = 0; part < 4; ++part) {
            const Render r = f.render(12000, 17, part == 0 ? hits : std::vector<int>{(second * 7 + part) % 64});
            for (const auto& channel : r.channels) ASSERT_TRUE(analysis::allFinite(channel)) << second;
            for (int pair = 1; pair < 17; ++pair) ASSERT_LT(analysis::peak(r.left(pair)), 1e4f);
            const float p = std::max(analysis::peak(r.left()), analysis::peak(r.right()));
            if (kit.master[MasterRow::Limiter] > 0.5f && second % 20 != 0) peakMain = std::max(peakMain, p);
            ASSERT_LT(p, 1e3f) << second;
        }
    }
    EXPECT_LE(peakMain, 0.891f * (1.0f + 1e-6f));
}

TEST(MixBlock, ValuesThatAreNotNumbersNeverReachTheOutput) {
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f};
    for (const float bad : specials) {
        MixFixture f;
        DrumKit& kit = f.engine->kit;
        for (int p = 0; p < 4; ++p) {
            for (float& v : kit.pads[p].values) v = bad;
            kit.pads[p].values[PadRow::Mute] = 0.0f;
        }
        for (float& v : kit.master) v = bad;
        kit.aggro = bad;
        kit.fxState = bad;
        for (FxState& state : kit.fxStates) state.gain = bad;
        f.engine->tempo = static_cast<double>(bad);
        const Render r = f.render(48000, 17, {0, 1, 2, 3});
        for (const auto& channel : r.channels) EXPECT_TRUE(analysis::allFinite(channel)) << bad;
        EXPECT_TRUE(std::isfinite(f.engine->masterPeaks[0].load()));
        EXPECT_TRUE(std::isfinite(f.engine->limiterMeter.load()));
        // The same engine plays normally once the values are sane again.
        MixFixture sane;
        std::copy(sane.engine->kit.master, sane.engine->kit.master + MasterRow::Count, kit.master);
        for (int p = 0; p < 4; ++p) {
            std::copy(sane.engine->kit.pads[p].values, sane.engine->kit.pads[p].values + PadRow::Count,
                      kit.pads[p].values);
        }
        kit.aggro = 0.5f;
        kit.fxState = 2.0f;
        for (FxState& state : kit.fxStates) state.gain = 0.0f;
        f.engine->tempo = 120.0;
        // Voices started from the bad values are the voices' own business; the mixer's strips,
        // buses and limiter must come back clean.
        for (DrumVoice& voice : f.engine->voices) voice.active = false;
        const Render after = f.render(9600, 1, {0});
        EXPECT_TRUE(analysis::allFinite(after.left()));
        if (voicesSound()) {
            EXPECT_GT(analysis::peak(after.left()), 0.0f) << bad;
        }
    }
}

}  // namespace
