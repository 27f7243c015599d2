// The groove builder: lookup, swing and feel in use, pattern parsing, humanising, sorting, Flair
// and speed, all in place in the groove's fixed event array.
#include "grooves/GrooveBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/KitRecords.h"
#include "grooves/Flair.h"

namespace {

constexpr float kDoubledVelocity = 0.88f;
constexpr float kDefaultLength = 2.0f;

// The kAsWritten marker is tested before clamping, which could turn it into an ordinary value. NaN
// needs its own test because std::clamp would let it through. The row's own value is returned
// unclamped.
float overrideOr(float argument, float asWritten, float maxValue) {
    if (argument == kAsWritten) return asWritten;
    if (std::isnan(argument)) return 0.0f;
    return std::clamp(argument, 0.0f, maxValue);
}

float cellVelocity(char c) {
    switch (c) {
        case 'X': return 1.0f;
        case 'x': return 0.8f;
        case 'o': return 0.6f;
        case '.': return 0.35f;
        default: return 0.0f;
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The row number, read exactly whatever its length: pad = n mod 100 from its last two digits,
// doubled when any digit before them is not 0.
struct RowNumber {
    int pad = 0;
    bool doubled = false;
};

// Reads "[blanks][sign]digits:" at `at`; on success `at` is just past the ":".
bool readRowNumber(std::string_view text, size_t& at, RowNumber& out) {
    size_t i = at;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t firstDigit = i;
    // Only the last two digits are kept, so a long number cannot overflow. "102:" goes 1, 10, then
    // 2 with high set: pad 2, doubled. "007:" gives pad 7, not doubled.
    int lastTwo = 0;
    bool high = false;   // a non-zero digit above the last two
    for (; i < text.size() && isDigit(text[i]); ++i) {
        high = high || lastTwo >= 10;
        lastTwo = (lastTwo % 10) * 10 + (text[i] - '0');
    }
    if (i == firstDigit || i >= text.size() || text[i] != ':') return false;
    // A negative non-zero number names no pad.
    out.pad = negative && (high || lastTwo != 0) ? -1 : lastTwo;
    out.doubled = !negative && high;
    at = i + 1;
    return true;
}

void addEvent(GrooveState& out, float time, int pad, int step, float velocity) {
    // When the array is full, further hits are dropped without an error.
    if (out.count >= kMaxGrooveEvents) return;
    GrooveEvent& e = out.events[out.count++];
    e.time = time;
    e.pad = static_cast<uint8_t>(pad);
    e.step = static_cast<uint8_t>(std::min(step, 255));
    e.velocity = velocity;
    e.length = kDefaultLength;
}

// One LCG step; the humaniser's draw u in -1 .. 1.
float humanDraw(uint32_t& x) {
    x = x * 1664525u + 1013904223u;
    return static_cast<float>((x >> 9) & 0xFFFFu) / 32767.5f - 1.0f;
}

// Hits of one choke group written at one time trade their humanised times so that they sound in
// written order: each moves by as much as the generator says, only which of them lands first is
// kept as written. Hits of one pad, and of pads outside any group, are left as they are.
void keepChokeOrder(GrooveState& g, const float* writtenTimes, const PadChokeGroups& chokes) {
    for (int i = 0; i < g.count; ++i) {
        GrooveEvent& first = g.events[i];
        const int32_t group = chokes.group[first.pad];
        if (group == 0) continue;
        for (int j = i + 1; j < g.count; ++j) {
            GrooveEvent& later = g.events[j];
            if (writtenTimes[j] != writtenTimes[i] || later.pad == first.pad || chokes.group[later.pad] != group) continue;
            if (later.time < first.time) std::swap(first.time, later.time);
        }
    }
}

void humanise(GrooveState& g, float feel, const PadChokeGroups* chokes) {
    float writtenTimes[kMaxGrooveEvents];
    for (int i = 0; i < g.count; ++i) writtenTimes[i] = g.events[i].time;
    uint32_t state = 2654435769u - static_cast<uint32_t>(g.id) * 1640531527u;
    const float lastTime = static_cast<float>(g.steps) - 0.01f;
    for (int i = 0; i < g.count; ++i) {
        GrooveEvent& e = g.events[i];
        const float u1 = humanDraw(state);
        const float u2 = humanDraw(state);
        const float u3 = humanDraw(state);
        const bool backbeat = (e.pad == 2 || e.pad == 3) && e.step % 8 == 4;   // plays late
        const float late = backbeat ? 0.06f : 0.0f;
        e.time = std::clamp(e.time + (late + 0.09f * u1) * feel, 0.0f, lastTime);
        const float offbeat = e.step % 2 == 1 ? 1.0f - 0.06f * feel : 1.0f;
        e.velocity = std::clamp(e.velocity * offbeat * (1.0f + 0.14f * feel * u2), 0.05f, 1.0f);
        e.length = kDefaultLength * (1.0f + 0.35f * feel * u3);
    }
    if (chokes != nullptr) keepChokeOrder(g, writtenTimes, *chokes);
}

void applySpeed(GrooveState& g, int speed) {
    float factor = 1.0f;
    if (speed == GrooveSpeed::Half) factor = 2.0f;
    // Double speed applies only to an even length of at least 8 steps; otherwise the groove keeps
    // its normal speed.
    if (speed == GrooveSpeed::Double && g.steps % 2 == 0 && g.steps >= 8) factor = 0.5f;
    if (factor == 1.0f) return;
    g.steps = static_cast<int32_t>(std::lround(g.steps * factor));
    for (int i = 0; i < g.count; ++i) {
        GrooveEvent& e = g.events[i];
        e.time *= factor;
        e.length *= factor;
        // The step is taken again from the scaled time. In a long part at half speed it stops at
        // 255 while the time goes on exactly.
        e.step = static_cast<uint8_t>(std::min(static_cast<int>(e.time), 255));
    }
}

}  // namespace

// Compares every field that can differ in a tie, because std::sort does not keep the order of
// equal elements and the result must not depend on it.
bool grooveEventBefore(const GrooveEvent& a, const GrooveEvent& b) {
    if (a.time != b.time) return a.time < b.time;
    if (a.pad != b.pad) return a.pad < b.pad;
    if (a.step != b.step) return a.step < b.step;
    if (a.velocity != b.velocity) return a.velocity < b.velocity;
    return a.length < b.length;
}

// Appends to the events already in out. On a malformed row number it returns false, but the hits
// of the rows before it stay.
bool parseGroovePattern(std::string_view text, int steps, float swing, GrooveState& out) {
    size_t at = 0;
    while (at < text.size()) {
        RowNumber row;
        if (!readRowNumber(text, at, row)) return false;
        const bool hasPad = row.pad >= 0 && row.pad < kPadCount;
        const size_t cellCount = steps > 0 ? static_cast<size_t>(steps) : 0;
        for (size_t j = 0; at < text.size() && text[at] != ';'; ++at, ++j) {
            const float v = cellVelocity(text[at]);
            // Cells past the groove's length and rows naming no pad are skipped, but still read up
            // to the ";" so that the next row is found.
            if (!hasPad || v <= 0.0f || j >= cellCount) continue;
            const float offbeat = j % 2 == 1 && !row.doubled ? swing : 0.0f;
            const int step = static_cast<int>(j);
            addEvent(out, static_cast<float>(step) + offbeat, row.pad, step, v);
            if (row.doubled) {
                // The second hit comes half a step later and softer: an "x" of 0.8 is followed by
                // 0.704. Doubled rows get no swing, which keeps the spacing even.
                addEvent(out, static_cast<float>(step) + 0.5f, row.pad, step, kDoubledVelocity * v);
            }
        }
        if (at < text.size()) ++at;   // the ";"
    }
    return true;
}

void buildGrooveFromRow(const GrooveInfo& row, GrooveState& out, int speed, float swing,
                        float feel, const FlairSettings* flair, uint64_t padMask,
                        const PadChokeGroups* chokes) {
    out = GrooveState();
    const float swingInUse = overrideOr(swing, row.swing, kMaxSwing);
    const float feelInUse = overrideOr(feel, row.feel, kMaxFeel);
    out.id = row.id;
    out.genre = row.genre;
    out.steps = static_cast<int32_t>(std::min<uint32_t>(row.steps, kMaxGrooveSteps));
    out.tempo = row.tempo;
    out.swing = swingInUse;
    out.feel = feelInUse;
    if (row.name != nullptr) {
        std::strncpy(out.name, row.name, sizeof(out.name) - 1);
        out.name[sizeof(out.name) - 1] = '\0';
    }
    if (row.pattern != nullptr) parseGroovePattern(row.pattern, out.steps, swingInUse, out);
    if (feelInUse > 0.0f) humanise(out, feelInUse, chokes);
    std::sort(out.events, out.events + out.count, grooveEventBefore);
    if (flair != nullptr) applyFlair(out, *flair, padMask, isDrumGenre(out.genre), swingInUse);
    applySpeed(out, speed);
}

void buildGroove(int id, GrooveState& out, int speed, float swing, float feel,
                 const FlairSettings* flair, uint64_t padMask, const PadChokeGroups* chokes) {
    const int r = findGroove(id);
    if (r < 0) {
        out = GrooveState();
        return;
    }
    buildGrooveFromRow(grooveTable()[r], out, speed, swing, feel, flair, padMask, chokes);
}
