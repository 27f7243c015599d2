// The numbers behind the header, transport, groove strip, tab pages and waveform box.
#include "panel/PageGeometry.h"

#include "panel/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::wstring fromAscii(const char* text) { return decodeUtf8(text); }

}  // namespace

float meterFill(float peak) {
    // Silence and non-finite peaks count as -60 dB, which is below the scale and fills nothing.
    const float db = peak > 0.0f && std::isfinite(peak) ? 20.0f * std::log10(peak) : -60.0f;
    // The scale runs from -48 dB (empty) to -1 dB (full): a peak of 0.1 is -20 dB and fills 28 /
    // 47, about 0.6.
    return std::clamp((db + 48.0f) / 47.0f, 0.0f, 1.0f);
}

uint32_t meterSegmentColor(int j, float peak, float limiterGain, uint32_t accent, uint32_t unlit) {
    // The last segment shows the limiter and not the level: it lights when the gain falls below
    // 0.97, whatever the peak.
    if (j == kMeterSegments - 1) return limiterGain < 0.97f ? kMeterRed : unlit;
    // A segment lights once the fill reaches its middle.
    const bool lit = (static_cast<float>(j) + 0.5f) / kMeterSegments <= meterFill(peak);
    if (!lit) return unlit;
    return j < 28 ? accent : kMeterRed;
}

LogicalRect meterSegmentRect(const LogicalRect& meter, int j) {
    // Each segment is drawn 2 narrower than its share, which leaves the gap between neighbours.
    const float sw = meter.width / kMeterSegments;
    return {meter.x + static_cast<float>(j) * sw, meter.y + 12, sw - 2, 10};
}

std::wstring kitKindText(int builtinIndex, int category) {
    if (builtinIndex < 0) return L"My kit";
    return category == 0 ? L"Drum kit" : L"Percussion kit";
}

std::wstring grooveTempoText(float tempo, int speed) {
    char buffer[48];
    // Bounded before rounding, so that the result fits an int; a non-finite tempo shows as 0.
    const double t = std::isfinite(tempo) ? std::clamp(static_cast<double>(tempo), -1e6, 1e6) : 0.0;
    std::snprintf(buffer, sizeof buffer, "%d bpm%s", static_cast<int>(std::lround(t)),
                  speed == 0 ? " /2" : speed == 2 ? " x2" : "");
    return fromAscii(buffer);
}

std::wstring padNameBoxText(int pad, const std::wstring& name, bool empty) {
    // Pad 17 gives B2: 17 / 16 = 1 is the letter, 17 % 16 + 1 = 2 the number.
    std::wstring text(1, static_cast<wchar_t>(L'A' + pad / 16));
    text += std::to_wstring(pad % 16 + 1);
    text += L"   ";
    text += empty ? std::wstring(L"Empty pad") : name;
    return text;
}

std::wstring waveformCaption(float seconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f s   drag out as WAV", static_cast<double>(seconds));
    return fromAscii(buffer);
}

GrooveView viewOfGroove(const GrooveState& groove) {
    GrooveView view;
    // The bounds matter to layoutGrooveStrip, which loops over count and divides by steps.
    view.count = std::clamp(groove.count, 0, kMaxGrooveEvents);
    view.steps = std::max(groove.steps, 1);
    view.tempo = groove.tempo;
    view.name = std::string(nameOf(groove.name));
    view.events = groove.events;
    return view;
}

GrooveStripLayout layoutGrooveStrip(const LogicalRect& strip, const GrooveView& groove,
                                    float playPosition) {
    GrooveStripLayout layout;
    if (groove.count <= 0) return layout;
    const int n = groove.steps;
    const float x0 = strip.x + 8;
    const float sw = (strip.width - 16) / static_cast<float>(n);
    // Rows: the pads the events use, lowest pad at the bottom.
    bool used[kPadCount] = {};
    for (int i = 0; i < groove.count; ++i) used[groove.events[i].pad % kPadCount] = true;
    int rowOf[kPadCount] = {};
    int rows = 0;
    for (int p = 0; p < kPadCount; ++p) {
        // Rows are handed out in pad order without gaps: if pads 0, 2 and 7 are used, they get
        // rows 0, 1 and 2.
        if (used[p]) rowOf[p] = rows++;
    }
    // At least four rows share the height, so a groove on a single pad is not drawn as one tall
    // block.
    const int r = std::max(4, rows);
    // A short mark every 4 steps and a tall one every 16; the strip's start has none.
    for (int s = 4; s < n; s += 4) {
        const float x = x0 + static_cast<float>(s) * sw - 0.5f;
        layout.marks.push_back({s % 16 != 0 ? LogicalRect{x, strip.y + strip.height - 8, 1, 4}
                                            : LogicalRect{x, strip.y + 4, 1, strip.height - 8}});
    }
    const float rh = (strip.height - 10) / static_cast<float>(r);
    const float bh = std::max(1.5f, rh - 1);
    const float bw = std::max(2.0f, sw - 2);
    const bool playing = playPosition >= 0.0f && std::isfinite(playPosition);
    // Cut down to the whole step: position 3.7 lights the blocks of step 3.
    const int playStep = playing ? static_cast<int>(playPosition) : -1;
    for (int i = 0; i < groove.count; ++i) {
        const GrooveEvent& e = groove.events[i];
        StripBlock block;
        const float time = std::isfinite(e.time) ? e.time : 0.0f;
        // Screen y grows downwards, so the row is counted from the other end: of three rows, row 0
        // is drawn third from the top.
        block.rect = {x0 + sw * time + 1, strip.y + 5 + rh * static_cast<float>(rows - 1 - rowOf[e.pad % kPadCount]), bw, bh};
        const float v = std::isfinite(e.velocity) ? std::clamp(e.velocity, -10.0f, 10.0f) : 0.0f;
        // Velocity 0.5 gives 90 + 82.5, cut to 172, and 1.0 gives 255. The clamp above keeps the
        // conversion to int in range.
        block.alpha = static_cast<uint32_t>(static_cast<int>(90.0f + 165.0f * v)) & 0xFFu;
        block.underPlayHead = playing && playStep == e.step;
        layout.blocks.push_back(block);
    }
    if (playing) {
        layout.hasPlayHead = true;
        layout.playHead = {x0 + playPosition * sw, strip.y + 3, 1.5f, strip.height - 6};
    }
    return layout;
}

bool stripBlocksApart(const std::vector<StripBlock>& blocks) {
    std::vector<LogicalRect> byLeft;
    byLeft.reserve(blocks.size());
    // Grown by half a pixel on each side, so blocks that almost touch count as overlapping.
    for (const StripBlock& b : blocks) byLeft.push_back(b.rect.grown(0.5f));
    std::sort(byLeft.begin(), byLeft.end(), [](const LogicalRect& a, const LogicalRect& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < byLeft.size(); ++i) {
        // With the blocks sorted by left edge, the search can stop at the first one that starts at
        // or beyond this one's right edge: all later ones start no further left.
        for (std::size_t j = i + 1; j < byLeft.size() && byLeft[j].x < byLeft[i].x + byLeft[i].width; ++j) {
            if (overlaps(byLeft[i], byLeft[j])) return false;
        }
    }
    return true;
}

ControlsBoxFills controlsBoxFills(const std::vector<LogicalRect>& dirty, bool fillOpaque) {
    ControlsBoxFills result;
    for (const LogicalRect& d : dirty) {
        if (!overlaps(d, kControlsBox)) continue;
        // A dirty part that reaches the edge of the box, or a fill that is not opaque, needs the
        // whole box redrawn; the parts gathered so far are then dropped.
        const bool inner = d.x > 504 && d.y > 122 && d.x + d.width < 1008 && d.y + d.height < 560;
        if (!fillOpaque || !inner) {
            result.whole = true;
            result.fills.clear();
            return result;
        }
        result.fills.push_back(d.grown(2));
    }
    return result;
}

std::vector<TraceLine> waveformTrace(const LogicalRect& box, const std::vector<float>& pairs) {
    std::vector<TraceLine> lines;
    const std::size_t n = pairs.size() / 2;
    if (n == 0) return lines;
    // Scales the loudest value to the full height, but a peak below 0.05 is treated as 0.05: a
    // peak of 0.01 reaches only a fifth of it.
    float m = 0.05f;
    for (float v : pairs) m = std::max(m, std::fabs(v));
    const float c = box.y + box.height / 2;
    const float a = box.height / 2 - 6;
    lines.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float x = box.x + 8 + static_cast<float>(k) * (box.width - 16) / static_cast<float>(n);
        // Each pair holds the lower value first. The half pixel at either end keeps a line one
        // pixel tall where both are equal, so silence still draws a line.
        lines.push_back({x, c - a * pairs[2 * k + 1] / m - 0.5f, c - a * pairs[2 * k] / m + 0.5f});
    }
    return lines;
}

LogicalRect valueEntryStrip(const LogicalRect& knob) {
    const float width = knob.width + 20;
    // The value box opens 4 px inside the strip: the strip may reach 4 px closer to the edge.
    const float inset = kControlsBoxMargin - 4;
    const float left = kControlsBox.x + inset;
    const float right = kControlsBox.x + kControlsBox.width - inset;
    // Centred on the knob (10 wider on each side) until that would pass the inset; then it slides
    // inwards at its full width.
    return {std::clamp(knob.x - 10, left, right - width), knob.y + 90, width, 30};
}

float captionRoom(const LogicalRect& cell) {
    const float centre = cell.x + cell.width / 2;
    const float toEdge = std::min(centre - kControlsBox.x, kControlsBox.x + kControlsBox.width - centre);
    // The caption is centred, so the nearer edge limits both halves: the room is twice what that
    // side has after the margin, at most the cell's width and never negative.
    return std::max(0.0f, std::min(cell.width, 2 * (toEdge - kControlsBoxMargin)));
}
