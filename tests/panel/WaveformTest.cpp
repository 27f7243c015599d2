// The waveform trace: reduction to 520 min/max pairs, and renders only when the sound changed.
#include "engine/BuiltinKits.h"
#include "panel/Waveform.h"
#include "tests/panel/support/PanelFixture.h"

namespace {

TEST(WaveformPairs, FramesFallIntoTheirColumns) {
    std::vector<float> frames(2 * 1000, 0.0f);
    frames[0] = frames[1] = 0.5f;      // frame 0: mono 0.5
    frames[2] = -0.2f;                 // frame 1: mono -0.1
    frames[3] = 0.0f;
    frames[4] = frames[5] = -0.8f;     // frame 2 starts pair 1
    const std::vector<float> pairs = waveformPairs(frames);
    ASSERT_EQ(pairs.size(), 1040u);
    EXPECT_FLOAT_EQ(pairs[0], -0.1f);
    EXPECT_FLOAT_EQ(pairs[1], 0.5f);
    EXPECT_FLOAT_EQ(pairs[2], -0.8f);
    EXPECT_FLOAT_EQ(pairs[3], 0.0f);
    EXPECT_TRUE(waveformPairs({}).empty());
    // Fewer frames than columns: untouched pairs stay {0, 0}, and min <= 0 <= max everywhere.
    const std::vector<float> few = waveformPairs(std::vector<float>(2 * 100, 0.25f));
    int touched = 0;
    for (int k = 0; k < 520; ++k) {
        EXPECT_LE(few[2 * k], 0.0f);
        EXPECT_GE(few[2 * k + 1], 0.0f);
        touched += few[2 * k + 1] > 0.0f;
    }
    EXPECT_EQ(touched, 100);
}

class WaveformRender : public PanelFixture {
protected:
    void openOnHouse() {
        host.engine.applyKit(buildBuiltinKit(0));
        openPanel();
        tick();
        paintDone();
    }
};

TEST_F(WaveformRender, APadWithSoundGetsATraceAnEmptyPadNone) {
    openOnHouse();
    EXPECT_EQ(panel->waveformRenders, 1);
    ASSERT_EQ(panel->waveform.size(), 1040u);
    EXPECT_GT(panel->waveformSeconds, 0.05f);
    EXPECT_LE(panel->waveformSeconds, 3.0f);
    float peak = 0.0f;
    for (float v : panel->waveform) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);

    int empty = 0;
    while (!host.engine.kit.pads[empty].isEmpty()) ++empty;
    panel->selectedPad = empty;
    panel->markWaveformDue(0);
    tick();
    EXPECT_TRUE(panel->waveform.empty());
    EXPECT_EQ(panel->waveformRenders, 1);
}

TEST_F(WaveformRender, RendersAgainOnlyWhenTheSelectedSoundChanged) {
    openOnHouse();
    const int renders = panel->waveformRenders;
    // Another pad's level, and a full repaint from a moved change counter: the trace holds.
    host.engine.kit.pads[5].values[PadRow::Level] = -20.0f;
    host.engine.changeCounter.fetch_add(1);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(panel->waveformRenders, renders);
    // The selected pad's decay: one new render once it rests.
    panel->setControlValue(controlOf(ControlKind::Pad, PadRow::Decay), 2.0f);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(panel->waveformRenders, renders + 1);
}

float tracePeak(const std::vector<float>& trace) {
    float peak = 0.0f;
    for (float v : trace) peak = std::max(peak, std::fabs(v));
    return peak;
}

// The selected FX state's gain is part of the sound: a kit or an undo step that changes only it
// renders the trace again, lower.
TEST_F(WaveformRender, TheSelectedFxGainAloneRendersAgain) {
    enum class Way { LoadKit, Undo };
    for (const Way way : {Way::LoadKit, Way::Undo}) {
        SCOPED_TRACE(way == Way::LoadKit ? "kit load" : "undo");
        openOnHouse();
        const int renders = panel->waveformRenders;
        const float before = tracePeak(panel->waveform);
        const float seconds = panel->waveformSeconds;
        DrumKit quieter = host.engine.kit;
        quieter.fxStates[quieter.fxStateIndex()].gain -= 6.0f;
        if (way == Way::LoadKit) {
            panel->loadKitRecord(quieter);
        } else {
            panel->undoStack.push_back(quieter);
            panel->stepUndo(panel->undoStack, panel->redoStack);
        }
        for (int i = 0; i < 3; ++i) tick();
        EXPECT_EQ(panel->waveformRenders, renders + 1);
        // The master chain's compressors take back a little of the 6 dB.
        const float ratio = tracePeak(panel->waveform) / before;
        EXPECT_GT(ratio, 0.45f);
        EXPECT_LT(ratio, 0.7f);
        EXPECT_LE(panel->waveformSeconds, seconds);
    }
}

TEST_F(WaveformRender, ContinuousAutomationWaitsUntilItRests) {
    openOnHouse();
    const int renders = panel->waveformRenders;
    for (int i = 0; i < 60; ++i) {   // two seconds of automation moving the pad's level each tick
        host.engine.kit.pads[0].values[PadRow::Level] = -10.0f + 0.1f * static_cast<float>(i);
        tick();
    }
    EXPECT_EQ(panel->waveformRenders, renders);
    for (int i = 0; i < 6; ++i) tick();
    EXPECT_EQ(panel->waveformRenders, renders + 1);
}

}  // namespace
