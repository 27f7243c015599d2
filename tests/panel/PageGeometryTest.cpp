// The numbers behind the header, transport, groove strip, tab pages and waveform box.
#include "panel/PageGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kAccent = 0xFFFFD000, kUnlit = 0xFF484E50;

// The loop stops one short of kMeterSegments because the last segment, 31, is the limiter lamp and
// follows the third argument instead of the peak. A full meter therefore counts 31.
int litSegments(float peak) {
    int lit = 0;
    for (int j = 0; j < kMeterSegments - 1; ++j) lit += meterSegmentColor(j, peak, 1.0f, kAccent, kUnlit) != kUnlit;
    return lit;
}

// Captions and value strips keep clear of the controls box's edge; inner columns are untouched.
TEST(ControlsBox, CaptionRoomAndValueStripsStayInsideTheBox) {
    struct Case { float cellX; float cellWidth; float room; float stripX; };
    const Case cases[] = {
        {495, 72, 62, 496},     // first column: 39 px from centre to the edge, less the margin
        {570, 72, 72, 560},
        {870, 72, 72, 860},
        {945, 72, 62, 924},     // last column, moved 11 px inwards like the first
        {676, 160, 160, 666},   // the AGGRO knob
    };
    for (const Case& c : cases) {
        const LogicalRect cell{c.cellX, 294, c.cellWidth, 128};
        EXPECT_FLOAT_EQ(captionRoom(cell), c.room) << c.cellX;
        const LogicalRect strip = valueEntryStrip(cell);
        EXPECT_FLOAT_EQ(strip.x, c.stripX) << c.cellX;
        EXPECT_FLOAT_EQ(strip.width, c.cellWidth + 20);
        EXPECT_FLOAT_EQ(strip.y, 384);
        EXPECT_FLOAT_EQ(strip.height, 30);
        EXPECT_GE(strip.x, kControlsBox.x + 4);
        EXPECT_LE(strip.x + strip.width, kControlsBox.x + kControlsBox.width - 4);
    }
}

TEST(MeterSegments, LightByLevelAndRedAtTheTop) {
    // Both worked values fit t = (dB + 48) / 47: 0 dB gives 48/47, and -30 dB gives 18/47 = 0.383.
    EXPECT_EQ(litSegments(1.0f), 31);        // 0 dB: t = 48/47, clamped
    EXPECT_EQ(litSegments(0.0316f), 12);     // -30 dB: t = 0.383, segments 0..11
    EXPECT_EQ(litSegments(0.0f), 0);
    // NaN has to read as silence, not as a full meter.
    EXPECT_EQ(litSegments(std::nanf("")), 0);
    // Segments 27 and 28 pin the border between accent and red.
    EXPECT_EQ(meterSegmentColor(27, 1.0f, 1.0f, kAccent, kUnlit), kAccent);
    EXPECT_EQ(meterSegmentColor(28, 1.0f, 1.0f, kAccent, kUnlit), kMeterRed);
    // The limiter lamp lights below 0.97 even in silence.
    EXPECT_EQ(meterSegmentColor(31, 0.0f, 0.96f, kAccent, kUnlit), kMeterRed);
    // The lamp ignores the peak, and its threshold is exclusive: 0.97 itself leaves it dark even
    // at full level.
    EXPECT_EQ(meterSegmentColor(31, 1.0f, 0.97f, kAccent, kUnlit), kUnlit);
    const LogicalRect meter{700, 14, 186, 34};
    const LogicalRect last = meterSegmentRect(meter, 31);
    // The pitch is 186 / 32 = 5.8125 units, of which 2 are the gap to the next segment.
    EXPECT_FLOAT_EQ(last.x, 700 + 31 * 186.0f / 32);
    EXPECT_FLOAT_EQ(last.y, 26);
    EXPECT_FLOAT_EQ(last.width, 186.0f / 32 - 2);
}

TEST(PageTexts, KindsTemposNamesAndCaptions) {
    // A negative index means the user's own kit; otherwise the second argument picks the wording.
    EXPECT_EQ(kitKindText(-1, 0), L"My kit");
    EXPECT_EQ(kitKindText(0, 0), L"Drum kit");
    EXPECT_EQ(kitKindText(14, 1), L"Percussion kit");
    // Halves round up: 122.5 shows as 123, where rounding to even would give 122. The second
    // argument selects half (0), normal (1) or double (2) time.
    EXPECT_EQ(grooveTempoText(122.5f, 1), L"123 bpm");
    EXPECT_EQ(grooveTempoText(90.0f, 0), L"90 bpm /2");
    EXPECT_EQ(grooveTempoText(90.0f, 2), L"90 bpm x2");
    EXPECT_EQ(padNameBoxText(0, L"Kick", false), L"A1   Kick");
    // Sixteen pads share a letter: 63 = 3 * 16 + 15, hence D16. An empty name gets the placeholder
    // text.
    EXPECT_EQ(padNameBoxText(63, L"", true), L"D16   Empty pad");
    EXPECT_EQ(waveformCaption(0.4249f), L"0.42 s   drag out as WAV");
}

// Copies the events without a bounds check, so a list must not hold more than kMaxGrooveEvents. In
// each event the first value is the position in steps, which may be fractional, the second the
// pad, the third the whole step and the fourth the level that sets the block's alpha.
GrooveState grooveWith(std::initializer_list<GrooveEvent> events, int steps) {
    GrooveState g;
    g.steps = steps;
    g.count = 0;
    for (const GrooveEvent& e : events) g.events[g.count++] = e;
    return g;
}

TEST(GrooveStrip, BeatTicksBarLinesAndRowsByPad) {
    const GrooveState g = grooveWith({{0, 2, 0, 1.0f, 2}, {4, 0, 4, 0.5f, 2}, {16, 2, 16, 0.0f, 2}}, 32);
    const LogicalRect strip{492, 584, 528, 36};
    const GrooveStripLayout layout = layoutGrooveStrip(strip, viewOfGroove(g), -1.0f);
    // The strip keeps 8 units free at either end, so 512 units carry 32 steps of 16 each. The
    // first mark lands at 500 + 64 - 0.5 = 563.5.
    const float sw = (528 - 16) / 32.0f;
    ASSERT_EQ(layout.marks.size(), 7u);   // steps 4, 8, 12, 16, 20, 24, 28
    for (std::size_t i = 0; i < layout.marks.size(); ++i) {
        // Only index 3, step 16, is a bar line, 28 units high; the others are 4-unit beat ticks.
        // Neither step 0 nor the end at 32 gets a mark.
        const bool bar = (i + 1) * 4 == 16;
        EXPECT_FLOAT_EQ(layout.marks[i].rect.height, bar ? 36 - 8 : 4) << i;
        EXPECT_FLOAT_EQ(layout.marks[i].rect.x, 500 + 4.0f * static_cast<float>(i + 1) * sw - 0.5f);
    }
    ASSERT_EQ(layout.blocks.size(), 3u);
    // Rows share the height left after 5 units at top and bottom: 26 / 4 = 6.5 each.
    const float rh = (36 - 10) / 4.0f;
    // Two pads in four row slots: pad 2 above pad 0, the two lower slots empty.
    EXPECT_FLOAT_EQ(layout.blocks[0].rect.y, 584 + 5 + rh * 0);
    EXPECT_FLOAT_EQ(layout.blocks[1].rect.y, 584 + 5 + rh * 1);
    EXPECT_FLOAT_EQ(layout.blocks[0].rect.x, 500 + 1);
    EXPECT_EQ(layout.blocks[0].alpha, 255u);
    EXPECT_EQ(layout.blocks[1].alpha, 172u);   // trunc(90 + 82.5)
    // Alpha is 90 + 165 * level, so an event at level 0 still shows faintly.
    EXPECT_EQ(layout.blocks[2].alpha, 90u);
    // The play position -1 passed above stands for no play head, so no block may be highlighted.
    EXPECT_FALSE(layout.hasPlayHead);
    for (const StripBlock& b : layout.blocks) EXPECT_FALSE(b.underPlayHead);
}

TEST(GrooveStrip, ThePlayHeadLightsTheEventsOfItsStep) {
    const GrooveState g = grooveWith({{7, 0, 7, 1, 2}, {7.2f, 1, 7, 1, 2}, {8, 0, 8, 1, 2}}, 16);
    const GrooveStripLayout layout = layoutGrooveStrip({492, 584, 528, 36}, viewOfGroove(g), 7.6f);
    ASSERT_TRUE(layout.hasPlayHead);
    // The line is drawn at the fractional position, 500 + 7.6 * 32 = 743.2, while highlighting
    // goes by whole step: 7.6 lies in step 7, which also holds the event at 7.2.
    EXPECT_FLOAT_EQ(layout.playHead.x, 500 + 7.6f * (512 / 16.0f));
    EXPECT_TRUE(layout.blocks[0].underPlayHead);
    EXPECT_TRUE(layout.blocks[1].underPlayHead);
    EXPECT_FALSE(layout.blocks[2].underPlayHead);
}

TEST(GrooveStrip, BlocksAreApartUnlessARollOrACrowdOfRowsBringsThemClose) {
    const LogicalRect strip{492, 584, 528, 36};
    auto apart = [&](const GrooveState& g) {
        return stripBlocksApart(layoutGrooveStrip(strip, viewOfGroove(g), -1.0f).blocks);
    };
    // One pad per row, steps side by side: 2 units apart on both axes.
    EXPECT_TRUE(apart(grooveWith({{0, 0, 0, 1, 2}, {1, 0, 1, 1, 2}, {0, 1, 0, 1, 2}, {1, 1, 1, 1, 2}}, 16)));
    // A flam: the same pad a fifth of a step later.
    EXPECT_FALSE(apart(grooveWith({{4, 0, 4, 1, 2}, {4.2f, 0, 4, 1, 2}}, 16)));
    // Twenty pads squeeze the rows below the blocks' least height.
    GrooveState crowd;
    crowd.steps = 16;
    crowd.count = 20;
    // All twenty events share step 0, so only the row spacing matters: 26 / 20 = 1.3 units per
    // pad.
    for (int p = 0; p < 20; ++p) crowd.events[p] = {0, static_cast<uint8_t>(p), 0, 1, 2};
    EXPECT_FALSE(apart(crowd));
}

TEST(GrooveStrip, AGrooveChangedMidReadStaysInBounds) {
    GrooveState g;
    g.count = 100000;       // as a concurrent rebuild could leave it for a moment
    g.steps = 0;
    // Pad 200 lies far past index 63, the D16 of the name box, so the layout can't rely on pad
    // numbers being in range.
    for (GrooveEvent& e : g.events) e.pad = 200;
    std::memset(g.name, 'x', sizeof g.name);   // no terminator
    const GrooveView view = viewOfGroove(g);
    EXPECT_EQ(view.count, kMaxGrooveEvents);
    // Steps are raised to at least 1 because the layout divides the strip's width by them.
    EXPECT_EQ(view.steps, 1);
    EXPECT_EQ(view.name.size(), sizeof g.name);
    const GrooveStripLayout layout = layoutGrooveStrip({492, 584, 528, 36}, view, 0.0f);
    EXPECT_EQ(layout.blocks.size(), static_cast<std::size_t>(kMaxGrooveEvents));
    g.count = -5;
    EXPECT_EQ(viewOfGroove(g).count, 0);
    EXPECT_TRUE(layoutGrooveStrip({492, 584, 528, 36}, viewOfGroove(g), 0.0f).blocks.empty());
}

TEST(ControlsBox, DirtyRectanglesInsideAreFilledAloneOthersRedrawItWhole) {
    const ControlsBoxFills inside = controlsBoxFills({{600, 300, 40, 40}, {10, 10, 5, 5}}, true);
    EXPECT_FALSE(inside.whole);
    // The second rectangle lies outside the box and yields no fill. The first grows by 2 units on
    // each side: x 600 becomes 598, width 40 becomes 44.
    ASSERT_EQ(inside.fills.size(), 1u);
    EXPECT_FLOAT_EQ(inside.fills[0].x, 598);
    EXPECT_FLOAT_EQ(inside.fills[0].width, 44);
    EXPECT_TRUE(controlsBoxFills({{600, 300, 40, 40}, {495, 300, 20, 20}}, true).whole);   // touches the border
    EXPECT_TRUE(controlsBoxFills({{600, 300, 40, 40}}, false).whole);   // translucent fill
    // With nothing dirty inside the box there is no reason to redraw it.
    EXPECT_FALSE(controlsBoxFills({{10, 10, 5, 5}}, true).whole);
}

TEST(WaveformTrace, ScalesToThePeakButNeverBelowAFloor) {
    const LogicalRect box{492, 636, 528, 56};
    // Samples come in pairs, lowest then highest, one pair per column: 1040 floats make 520 lines.
    // Index 1 is thus the top of column 0.
    std::vector<float> quiet(1040, 0.0f), loud(1040, 0.0f);
    quiet[1] = 0.02f;
    loud[1] = 0.05f;
    // Both peaks lie under the 0.05 floor of the scale: a 0.02 peak is drawn at 0.4 of 0.05's height.
    const float centre = 636 + 28;
    EXPECT_NEAR(centre - waveformTrace(box, loud)[0].top, 22.0f + 0.5f, 1e-4f);
    EXPECT_NEAR(centre - waveformTrace(box, quiet)[0].top, 22.0f * 0.4f + 0.5f, 1e-4f);
    std::vector<float> full(1040, 0.0f);
    // The peak is taken by magnitude, so the trough of -1 sets the scale although the highest
    // sample is only 0.5.
    full[0] = -1.0f;
    full[3] = 0.5f;
    const std::vector<TraceLine> lines = waveformTrace(box, full);
    ASSERT_EQ(lines.size(), 520u);
    EXPECT_NEAR(lines[0].bottom, centre + 22 + 0.5f, 1e-4f);   // 6 units inside the box's edge
    EXPECT_FLOAT_EQ(lines[0].x, 500);
    EXPECT_NEAR(lines[519].x, 500 + 519 * 512.0f / 520, 1e-3f);
    // A silent trace is a flat line 1 px high.
    const std::vector<TraceLine> flat = waveformTrace(box, std::vector<float>(1040, 0.0f));
    // The half unit added above and below each line keeps silence visible.
    EXPECT_FLOAT_EQ(flat[5].bottom - flat[5].top, 1.0f);
    EXPECT_TRUE(waveformTrace(box, {}).empty());
}

}  // namespace
