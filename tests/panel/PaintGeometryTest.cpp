// Skins, colour arithmetic, icon outlines, pad icons and names, knob arcs, background strokes.
#include "engine/ParamInfo.h"
#include "panel/PaintGeometry.h"
#include "panel/Skins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// An index past either end lands on the nearest row: 7 reads row 2 and -3 reads row 0. The names
// are C strings, so EXPECT_STREQ compares their characters and not their addresses.
TEST(Skins, IndexIsClampedToTheThreeRows) {
    EXPECT_STREQ(getSkinColors(0).name, "Classic");
    EXPECT_STREQ(getSkinColors(1).name, "Light");
    EXPECT_STREQ(getSkinColors(2).name, "Dark");
    EXPECT_STREQ(getSkinColors(7).name, "Dark");
    EXPECT_STREQ(getSkinColors(-3).name, "Classic");
    EXPECT_EQ(getSkinColors(0).headerFill, 0xFF006838u);
    EXPECT_EQ(getSkinColors(1).padFill, 0x78C8CBC0u);
    EXPECT_EQ(getSkinColors(2).iconShade, 0x2Eu);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(getSkinColors(s).reserved, 0u);
}

TEST(Skins, ColourArithmetic) {
    // Both helpers swap the top byte and keep the three colour bytes: 0xFF gives way to 0x6E here,
    // 0x12 to 0xFF on the next line.
    EXPECT_EQ(withAlpha(0xFFA8B0AC, 0x6E), 0x6EA8B0ACu);
    EXPECT_EQ(opaque(0x12345678), 0xFF345678u);
    // Dark's 46 darkens each channel by 209/255, truncated; alpha stays.
    EXPECT_EQ(shadeColor(0xFFFFD000, 0x2E), 0xFFD1AA00u);
    // A shade of 0 scales by 255/255 and changes nothing. The 0x80 shows that alpha is passed
    // through and not raised to opaque.
    EXPECT_EQ(shadeColor(0x80FFFFFF, 0), 0x80FFFFFFu);
    // The ends have to come back exactly, with no rounding error. In between the fraction is cut:
    // 255/2 = 127.5 becomes 0x7F, and 1/2 becomes 0.
    EXPECT_EQ(mixColors(0xFFFFD000, 0xFFE21C24, 0.0f), 0xFFFFD000u);
    EXPECT_EQ(mixColors(0x00FFD000, 0xFFE21C24, 1.0f), 0xFFE21C24u);
    // Half way: each channel a + (b - a)/2 truncated.
    EXPECT_EQ(mixColors(0xFF000000, 0xFFFF0101, 0.5f), 0xFF7F0000u);
    EXPECT_EQ(alphaByte(170.0f * 1.0f), 170u);
    // 170 · 0.05 is about 8.5 and is cut to 8.
    EXPECT_EQ(alphaByte(170.0f * 0.05f), 8u);
    EXPECT_EQ(alphaByte(0.0f), 0u);
    // A negative float has no defined conversion to an unsigned type, so the limit at 0 has to
    // come before the cast.
    EXPECT_EQ(alphaByte(-3.0f), 0u);
}

TEST(IconOutline, ShapesHaveTheirPointsAndPlaces) {
    std::vector<OutlinePoint> points;
    // After the shape come the centre, the size, the rotation in radians and a scale. With centre
    // 0, rotation 0 and scale 1 the points are just the unit outline times 10. The same vector
    // serves the whole test, so the counts below hold only if a build replaces the earlier points.
    buildIconOutline(points, 3, 0, 0, 10, 0, 1);
    const float expected[4][2] = {{-8.2f, -7.8f}, {10, -7.8f}, {8.2f, 7.8f}, {-10, 7.8f}};
    ASSERT_EQ(points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].X, expected[i][0], 1e-5f);
        EXPECT_NEAR(points[i].Y, expected[i][1], 1e-5f);
    }
    const std::size_t counts[] = {32, 32, 8, 4, 8, 40, 7, 7};
    for (int shape = 0; shape < 8; ++shape) {
        // The last pass asks for shape 9, which has no outline of its own and must give the same 7
        // points as shape 6.
        buildIconOutline(points, shape == 7 ? 9 : shape, 5, 5, 10, 0.3f, 0.5f);
        EXPECT_EQ(points.size(), counts[shape]) << shape;
    }
    // Shield (shape 9 too): its tip (0, 0.98) at size 20 · 0.5, rotated a quarter turn, moved.
    buildIconOutline(points, 9, 100, 50, 20, 1.5707963f, 0.5f);
    // The tip lies at 0.98 · 20 · 0.5 = 9.8 below the centre. A quarter turn takes (0, 9.8) to
    // (-9.8, 0), and the move to (100, 50) puts it at (90.2, 50).
    EXPECT_NEAR(points[4].X, 100 - 9.8f, 1e-4f);
    EXPECT_NEAR(points[4].Y, 50, 1e-4f);
    // The rounded square's first point sits at u = 1 (cos 0 to any power).
    buildIconOutline(points, 0, 0, 0, 44, 0, 1);
    EXPECT_NEAR(points[0].X, 44, 1e-4f);
    // Of 32 points around the outline, number 8 is a quarter of the way, where the height is 0.86
    // · 44 = 37.84.
    EXPECT_NEAR(points[8].Y, 0.86f * 44, 1e-3f);   // t = π/2
}

TEST(PadIcon, NamesPickShapePaletteAndTilt) {
    const PadIcon kick = padIconFor("Kick", 24);
    // Hashes are pinned as numbers because a name has to give the same icon in each run and build,
    // which std::hash would not promise.
    EXPECT_EQ(kick.hash, 754690623u);
    EXPECT_EQ(kick.shape, 2);
    EXPECT_EQ(kick.body, 0xFFFFD000u);
    EXPECT_EQ(kick.detail, 0xFF121413u);
    EXPECT_NEAR(kick.tilt, 0.0865f, 1e-4f);
    const PadIcon snare = padIconFor("Snare", 24);
    EXPECT_EQ(snare.hash, 1276900342u);
    EXPECT_EQ(snare.shape, 6);
    EXPECT_EQ(snare.body, 0xFF006838u);
    EXPECT_NEAR(snare.tilt, -0.0710f, 1e-4f);
    const PadIcon empty = padIconFor("", 24);
    EXPECT_EQ(empty.hash, 2166136261u);
    EXPECT_EQ(empty.shape, 2);
    EXPECT_EQ(empty.body, 0xFFFAFAF6u);
    EXPECT_NEAR(empty.tilt, -0.0703f, 1e-4f);
    // A field without NUL is read to its end only.
    char full[4] = {'K', 'i', 'c', 'k'};
    // The four characters end at the given length, not at a NUL, and the hash equals that of the
    // terminated name, so the terminator is not part of it.
    EXPECT_EQ(padIconFor(full, sizeof full).hash, kick.hash);
    // Shape 5 takes its own two-entry palette by the hash's lowest bit.
    const PadIcon bongo = padIconFor("Bongo", 24);
    EXPECT_EQ(bongo.shape, 5);
    // Checked before the colours, since they are the pair for an even hash; an odd one would take
    // the other entry.
    EXPECT_EQ(bongo.hash & 1u, 0u);
    EXPECT_EQ(bongo.body, 0xFF1A1C1Eu);
    EXPECT_EQ(bongo.detail, 0xFFFFD000u);
}

TEST(PadName, FitsOnOneOrTwoLines) {
    // Widths are in units of the font size, so a caller multiplies by the size. Letters differ:
    // seven at 0.72 and a blank at 0.28 would make 5.32, not 5.29.
    EXPECT_NEAR(estimateTextWidth(L"OPEN HAT"), 5.29f, 1e-4f);
    EXPECT_NEAR(estimateTextWidth(L"a1 "), 0.72f + 0.6f + 0.28f, 1e-5f);

    // The second argument is the icon's shape, which decides how much width the name may take. The
    // blank where the name is split belongs to neither line.
    const PadNameLayout openHat = fitPadName(L"Open Hat", 6);
    EXPECT_EQ(openHat.text, L"OPEN HAT");
    EXPECT_TRUE(openHat.twoLines);
    EXPECT_EQ(openHat.first, L"OPEN");
    EXPECT_EQ(openHat.second, L"HAT");
    EXPECT_FLOAT_EQ(openHat.size, 20.0f);

    const PadNameLayout kick = fitPadName(L"Kick", 2);
    EXPECT_FALSE(kick.twoLines);
    EXPECT_FLOAT_EQ(kick.size, 21.0f);
    // A long one-word name shrinks, but never below 8.
    EXPECT_FLOAT_EQ(fitPadName(std::wstring(40, L'W'), 3).size, 8.0f);
    // Both blanks of "AB C AB" cost 2.44: the leftmost is taken.
    const PadNameLayout tie = fitPadName(L"ab c ab", 0);
    EXPECT_TRUE(tie.twoLines);
    // A split costs the width of its wider line: three letters and a blank, 3 · 0.72 + 0.28 =
    // 2.44, whether that line is "AB C" or "C AB". Only a strictly lower cost may replace an
    // earlier split.
    EXPECT_EQ(tie.first, L"AB");
    EXPECT_EQ(tie.second, L"C AB");
    // Capitals are needed beyond ASCII too.
    EXPECT_EQ(fitPadName(L"ä", 0).text, L"Ä");
    // Two lines on the round shapes, the squircle too, keep 3 px more from the detail line.
    struct TwoLines { int shape; float size; };
    // Each size is the shape's room divided by the wider line's 3.79, for example 66 / 3.79 = 17.4
    // for shape 0. All five stay under the 20 that "Open Hat" gets, so the width decides here.
    for (const TwoLines& c : {TwoLines{0, 66 / 3.79f}, TwoLines{1, 64 / 3.79f}, TwoLines{5, 56 / 3.79f},
                              TwoLines{2, 70 / 3.79f}, TwoLines{4, 72 / 3.79f}}) {
        const PadNameLayout conga = fitPadName(L"Conga Slap", c.shape);
        EXPECT_TRUE(conga.twoLines) << c.shape;
        EXPECT_NEAR(conga.size, c.size, 1e-3f) << c.shape;
    }
}

// The bottom line gets a plate where the pad's icon reaches under it, and only there.
TEST(PadName, StatusLineGetsAPlateWhereTheIconReachesUnderIt) {
    const LogicalRect cell{20, 76, 108, 108};
    struct Case { const char* name; const wchar_t* status; bool plate; };
    const Case cases[] = {
        {"Crash", L"C#4", true}, {"Ride", L"D#4", true}, {"Mid Tom", L"B3", true}, {"Conga Slap", L"G#4", true},
        {"Open Hat", L"A#3", false}, {"Hi Tom 2", L"C4", false}, {"Clap Room", L"A#4", false},
        {"Cowbell", L"A4", false},
    };
    for (const Case& c : cases) {
        // The length counts the NUL, as the size of a name field would.
        const PadIcon icon = padIconFor(c.name, std::strlen(c.name) + 1);
        const std::wstring status = c.status;
        const LogicalRect plate = padStatusPlate(icon, cell, status);
        EXPECT_EQ(plate.width > 0, c.plate) << c.name << " shape " << icon.shape;
        // A width of 0 or less means no plate, and its position then says nothing.
        if (plate.width <= 0) continue;
        // Under the far-aligned text, inside the cell's face.
        const float textWidth = 11 * estimateTextWidth(status);
        // The text ends at x = 20 + 102 = 122 and is set at size 11. A status 1.32 wide takes
        // 14.52, starts at 107.48, and needs a plate from 105.48 or further left.
        EXPECT_LE(plate.x, cell.x + 102 - textWidth - 2) << c.name;
        EXPECT_GE(plate.x + plate.width, cell.x + 102) << c.name;
        EXPECT_LE(plate.x + plate.width, cell.x + 106) << c.name;
        EXPECT_LE(plate.y, cell.y + 91) << c.name;
        EXPECT_LE(plate.y + plate.height, cell.y + 106) << c.name;
    }
    // A longer line reaches further left, onto more shapes.
    const PadIcon openHat = padIconFor("Open Hat", 9);
    EXPECT_LE(padStatusPlate(openHat, cell, L"C3").width, 0.0f);
    // The right end is held between 122 and 126, so a longer text can only widen the plate to the
    // left.
    EXPECT_GT(padStatusPlate(padIconFor("Ride", 5), cell, L"C3  out 12  MUTE").width,
              padStatusPlate(padIconFor("Ride", 5), cell, L"C3").width);
}

TEST(PadName, StatusLine) {
    // The text is appended to the note name, so each piece brings its own two leading blanks.
    // Output 0 adds nothing.
    EXPECT_EQ(padStatusText(0, false, false, false), L"");
    EXPECT_EQ(padStatusText(3, false, false, false), L"  out 3");
    EXPECT_EQ(padStatusText(3, true, false, false), L"  +3");
    // With both flags set only MUTE shows; SOLO appears when the pad is not muted.
    EXPECT_EQ(padStatusText(0, false, true, true), L"  MUTE");
    EXPECT_EQ(padStatusText(2, false, false, true), L"  out 2  SOLO");
    EXPECT_EQ(truncatedValue(60.9f), 60);
    // Cutting goes toward zero, where rounding down would give -1.
    EXPECT_EQ(truncatedValue(-0.7f), 0);
    // NaN and floats beyond int's range have no defined conversion, so both are dealt with before
    // the cast.
    EXPECT_EQ(truncatedValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(truncatedValue(1e30f), 1000000);
}

TEST(KnobArc, UnipolarBipolarAndPointer) {
    // Angles are in degrees, clockwise, with 270 at the top; the knob travels 270° from 135. A
    // bipolar arc starts at the lower of the top and the pointer, so its sweep is never negative.
    struct Case {
        float n;
        bool bipolar;
        float start, sweep;
    };
    const Case cases[] = {
        {0.5f, true, 270, 0},      // Pan at centre: no arc
        {0.0f, true, 135, 135},    // Pan at -1: 135° to 270°
        {1.0f, true, 270, 135},    // Pan at +1: 270° to 405°
        {0.0f, false, 135, 0},
        {1.0f, false, 135, 270},
        {0.25f, false, 135, 67.5f},
    };
    for (const Case& c : cases) {
        const KnobArc arc = knobValueArc(c.n, c.bipolar);
        EXPECT_FLOAT_EQ(arc.start, c.start) << c.n;
        EXPECT_FLOAT_EQ(arc.sweep, c.sweep) << c.n;
    }
    // Pad Level (-60..12 dB, linear) counts as bipolar: 0 dB runs 90° clockwise from the top.
    const ParamInfo& level = padParams[PadRow::Level];
    // 0 dB is (0 + 60) / 72 = 0.833 of the range; 135 + 0.833 · 270 = 360, which is 90 past the
    // top.
    const KnobArc zeroDb = knobValueArc(level.toNormalized(0.0f), level.min < 0 && !level.exponential);
    EXPECT_FLOAT_EQ(zeroDb.start, 270.0f);
    EXPECT_NEAR(zeroDb.sweep, 90.0f, 0.01f);
    EXPECT_FLOAT_EQ(knobPointerDegrees(0.0f), 135.0f);
    // The angle runs on past 360 and is not wrapped to 45, so a sweep is a plain difference.
    EXPECT_FLOAT_EQ(knobPointerDegrees(1.0f), 405.0f);
}

TEST(AggroKnob, ColoursSwingFromBlueThroughAccentToRed) {
    const uint32_t accent = 0xFFFFD000, hover = 0xFF484E50, fill = 0xFF2E3234, outline = 0xFF545A5C;
    const uint32_t text = 0xFFF4F6F4, dim = 0xFFA8B0AC;
    // E is the distance from the middle, doubled: 0 at 0.5, 1 at either end. At 0 the passed
    // colours come back unmixed.
    const AggroColors centre = aggroColors(0.5f, false, accent, hover, fill, outline, text, dim);
    EXPECT_EQ(centre.arc, accent);
    EXPECT_EQ(centre.body, fill);
    EXPECT_EQ(centre.rim, outline);
    EXPECT_EQ(centre.pointer, text);
    EXPECT_EQ(centre.valueText, dim);
    EXPECT_EQ(centre.glowAlpha, 0u);

    const AggroColors hot = aggroColors(1.0f, true, accent, hover, fill, outline, text, dim);
    EXPECT_EQ(hot.arc, 0xFFE21C24u);
    EXPECT_EQ(hot.body, 0xFFE21C24u);
    EXPECT_EQ(hot.rim, 0xFFE21C24u);
    EXPECT_EQ(hot.pointer, 0xFFFFFFFFu);
    EXPECT_EQ(hot.valueText, 0xFFFFFFFFu);
    EXPECT_EQ(hot.glowAlpha, 34u);

    const AggroColors cold = aggroColors(0.0f, false, accent, hover, fill, outline, text, dim);
    EXPECT_EQ(cold.arc, 0xFF78CDFFu);
    EXPECT_EQ(cold.pointer, 0xFF102840u);
    // The glow belongs to the hot side; the cold end has none though E is 1 there too.
    EXPECT_EQ(cold.glowAlpha, 0u);
    // The body takes the tint by E², the arc by E.
    const AggroColors warm = aggroColors(0.75f, false, accent, hover, fill, outline, text, dim);
    // E is 0.5 at 0.75, so the body gets 0.25 of the red and stays nearer the fill than the arc
    // does to the accent.
    EXPECT_EQ(warm.arc, mixColors(accent, 0xFFE21C24, 0.5f));
    EXPECT_EQ(warm.body, mixColors(fill, 0xFFE21C24, 0.25f));
    EXPECT_EQ(warm.pointer, text);
    EXPECT_EQ(aggroColors(0.95f, false, accent, hover, fill, outline, text, dim).glowAlpha, 17u);
}

TEST(BackgroundStrokes, SameSequenceOnEveryBuildAndInsideThePadArea) {
    const std::vector<BackgroundStroke> strokes = backgroundStrokes();
    // Fatal, because the lines below index the strokes and compare 16 of them as memory.
    ASSERT_EQ(strokes.size(), 16u);
    EXPECT_NEAR(strokes[0].from.X, 307.39f, 0.01f);
    EXPECT_NEAR(strokes[0].from.Y, 300.23f, 0.01f);
    EXPECT_NEAR(strokes[0].to.X, 117.42f, 0.01f);
    EXPECT_NEAR(strokes[0].to.Y, 443.86f, 0.01f);
    EXPECT_NEAR(strokes[1].from.X, 309.12f, 0.01f);
    EXPECT_NEAR(strokes[1].from.Y, 265.89f, 0.01f);
    // Bend -14.35 at angle 2.4942: the control point lies off the chord's middle.
    EXPECT_NEAR(strokes[0].control.X, (307.39f + 117.42f) / 2 + 14.35f * std::sin(2.4942f), 0.02f);
    // The control point is the chord's middle moved by the bend at right angles to the chord:
    // (212.41, 372.05) becomes about (221.06, 383.49).
    EXPECT_NEAR(strokes[0].control.Y, (300.23f + 443.86f) / 2 - 14.35f * std::cos(2.4942f), 0.02f);
    bool clamped = false;
    for (const BackgroundStroke& s : strokes) {
        EXPECT_GE(s.to.X, 13.0f);
        EXPECT_LE(s.to.X, 483.0f);
        EXPECT_GE(s.to.Y, 70.0f);
        EXPECT_LE(s.to.Y, 538.0f);
        // Exact comparison works because a clamped coordinate is the limit itself. Without a
        // clamped stroke the four bounds above could hold with no clamping at all.
        clamped = clamped || s.to.X == 13.0f || s.to.X == 483.0f || s.to.Y == 70.0f || s.to.Y == 538.0f;
    }
    EXPECT_TRUE(clamped) << "the sequence has strokes that leave the area";
    const std::vector<BackgroundStroke> again = backgroundStrokes();
    // Bytes are compared, with no tolerance: a generator state carried over from the first call
    // would show here.
    EXPECT_EQ(std::memcmp(again.data(), strokes.data(), sizeof(BackgroundStroke) * 16), 0);
}

}  // namespace
