// Standard MIDI File of a groove: header, meta events, note events on channel 10 at their ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "library/MidiFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds small grooves, turns them into MIDI file images with buildMidiFile() and compares the
// bytes with expected values, either directly or after parsing them back into note messages. hit()
// and groove() make the input and Notes supplies the pad-to-note table. noteMessages() walks the
// track with readVarLen(), sums the deltas into absolute ticks and hands back the delta of the end
// of track through a reference. Sixteen steps last 1920 ticks here, so one step is 120 ticks.
struct Message {
    uint32_t tick;
    unsigned char status;
    unsigned char note;
    unsigned char velocity;
    bool operator==(const Message&) const = default;
};

// GoogleTest calls this to print a mismatch. The casts to int are needed because an unsigned char
// would be streamed as a character, and std::dec undoes std::hex for the numbers that follow.
void PrintTo(const Message& m, std::ostream* os) {
    *os << "{tick " << m.tick << ", " << std::hex << int(m.status) << std::dec << ", " << int(m.note) << ", "
        << int(m.velocity) << "}";
}

// Collects seven bits per byte, high group first, until a byte without the top bit: 0x81 0x70
// gives (1 << 7) | 0x70 = 240. It moves the caller's position past the bytes it read. The loop
// ends after five bytes even if the top bit is still set, and at() throws when the data runs out.
uint32_t readVarLen(const Bytes& b, std::size_t& at) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const unsigned char c = b.at(at++);
        value = (value << 7) | (c & 0x7f);
        if ((c & 0x80) == 0) break;
    }
    return value;
}

// The note messages after the three meta events, with absolute ticks; endDelta gets the
// delta of the end of track. Fails the test on a malformed track.
std::vector<Message> noteMessages(const Bytes& file, uint32_t& endDelta) {
    std::vector<Message> out;
    // The first event follows the 14-byte file header and the 8 bytes of track tag and length.
    std::size_t at = 22;
    uint32_t tick = 0;
    while (at < file.size()) {
        const uint32_t delta = readVarLen(file, at);
        const unsigned char status = file.at(at);
        if (status == 0xff) {
            const unsigned char type = file.at(at + 1);
            // readVarLen() moves lengthAt to the first data byte, so lengthAt + length is where
            // the next event begins.
            std::size_t lengthAt = at + 2;
            const uint32_t length = readVarLen(file, lengthAt);
            if (type == 0x2f) {
                endDelta = delta;
                EXPECT_EQ(lengthAt + length, file.size()) << "end of track is the last event";
                return out;
            }
            EXPECT_EQ(delta, 0u) << "meta events stand at tick 0";
            at = lengthAt + length;
            continue;
        }
        tick += delta;
        // Takes each note message as a status byte with two data bytes, so a file that left out
        // repeated status bytes would be misread here.
        out.push_back({tick, status, file.at(at + 1), file.at(at + 2)});
        at += 3;
    }
    ADD_FAILURE() << "no end of track";
    return out;
}

GrooveEvent hit(float time, int pad, float velocity, float length) {
    GrooveEvent e;
    e.time = time;
    e.pad = static_cast<uint8_t>(pad);
    e.velocity = velocity;
    e.length = length;
    return e;
}

// Relies on a default-made GrooveState starting with count 0. The name field is zeroed first and
// one byte is held back from the copy, so a long name is cut but stays terminated.
GrooveState groove(int steps, std::initializer_list<GrooveEvent> events, const char* name = "Test Groove") {
    GrooveState g;
    g.steps = steps;
    std::memset(g.name, 0, sizeof(g.name));
    std::strncpy(g.name, name, sizeof(g.name) - 1);
    for (const GrooveEvent& e : events) g.events[g.count++] = e;
    return g;
}

// Gives each pad its own note, pad 0 being 36 and pad 2 being 38. Tests then overwrite single
// entries to try notes outside 0 to 127.
struct Notes {
    Notes() {
        for (int p = 0; p < kPadCount; ++p) values[p] = 36 + p;
    }
    int values[kPadCount];
};

TEST(MidiFile, VarLenQuantities) {
    // The values sit on both sides of a length change: 127 still fits one byte, 128 needs two. The
    // last one is the largest that four bytes can hold.
    const std::pair<uint32_t, Bytes> cases[] = {
        {0, {0x00}}, {127, {0x7f}}, {128, {0x81, 0x00}}, {240, {0x81, 0x70}},
        {16384, {0x81, 0x80, 0x00}}, {0x0fffffff, {0xff, 0xff, 0xff, 0x7f}},
    };
    for (const auto& [value, bytes] : cases) {
        // The byte already in the buffer shows that appendVarLen() adds to the end and leaves
        // earlier content alone.
        Bytes out = {0xaa};
        appendVarLen(out, value);
        Bytes expected = {0xaa};
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(out, expected) << value;
    }
}

TEST(MidiFile, EmptyGrooveIsExactlyHeaderMetaEventsAndItsLength) {
    const Notes notes;
    const Bytes file = buildMidiFile(groove(16, {}, "Empty"), notes.values, 120.0);
    // The track length 29 is the sum of the events: 9 for the name, 7 for the tempo, 8 for the
    // time signature and 5 for the end. 0x01e0 means 480 ticks per quarter note, and the last
    // delta 0x8f 0x00 is 15 * 128 = 1920 ticks, the 16 steps.
    const Bytes expected = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
        'M', 'T', 'r', 'k', 0, 0, 0, 29,
        0x00, 0xff, 0x03, 5, 'E', 'm', 'p', 't', 'y',
        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,
        0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
        0x8f, 0x00, 0xff, 0x2f, 0x00,
    };
    EXPECT_EQ(file, expected);
}

TEST(MidiFile, TempoIsClampedTo20Through999) {
    const Notes notes;
    // The three bytes are microseconds per quarter note: 60,000,000 / 120 = 500,000 = 0x07a120. A
    // tempo of 10 is written as 20, 1000 as 999, and NaN as 120.
    const std::pair<double, Bytes> cases[] = {
        {120.0, {0x07, 0xa1, 0x20}}, {10.0, {0x2d, 0xc6, 0xc0}}, {1000.0, {0x00, 0xea, 0x9c}},
        {std::numeric_limits<double>::quiet_NaN(), {0x07, 0xa1, 0x20}},
    };
    for (const auto& [tempo, bytes] : cases) {
        const Bytes file = buildMidiFile(groove(16, {}, ""), notes.values, tempo);
        // With an empty name the name event takes 4 bytes from offset 22, and the tempo event has
        // 4 bytes before its value, which puts the value at 30.
        EXPECT_EQ(Bytes(file.begin() + 30, file.begin() + 33), bytes) << tempo;
    }
}

TEST(MidiFile, KnownGrooveNotesAtTheirTicksOnChannel10) {
    Notes notes;
    notes.values[2] = 200;
    const GrooveState g = groove(16, {
        hit(0.0f, 0, 1.0f, 2.0f),      // kick, two steps
        hit(2.0f, 0, 0.5f, 0.0f),      // the same note again where the first one ends
        hit(1.5f, 1, 0.001f, 1.0f),    // off-grid, quietest
        hit(4.0f, 70, 1.0f, 1.0f),     // no such pad: left out
        hit(15.0f, 2, 0.8f, 1.0f),     // Note 200 is written as 127; ends at the groove's end
    });
    // Starts at a value the test doesn't expect, so the 0 at the end proves that the end of track
    // was found.
    uint32_t endDelta = 99;
    const std::vector<Message> messages = noteMessages(buildMidiFile(g, notes.values, 120.0), endDelta);
    // At tick 240 the release of note 36 must come before its next strike, or the new note would
    // be cut at once. A length of zero still lasts one tick, 240 to 241, and velocity 0.001
    // becomes 1 because a strike with velocity 0 counts as a release.
    const std::vector<Message> expected = {
        {0, 0x99, 36, 127},   {180, 0x99, 37, 1}, {240, 0x89, 36, 0}, {240, 0x99, 36, 64},
        {241, 0x89, 36, 0},   {300, 0x89, 37, 0}, {1800, 0x99, 127, 102}, {1920, 0x89, 127, 0},
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(endDelta, 0u);
}

TEST(MidiFile, EndOfTrackSpansTheGrooveUnlessANoteSoundsBeyond) {
    const Notes notes;
    uint32_t endDelta = 0;
    // The note ends at step 15, tick 1800, which leaves 120 ticks to the groove's end at 1920. The
    // second note ends at step 19, beyond the groove, so nothing is left to add.
    noteMessages(buildMidiFile(groove(16, {hit(14.0f, 0, 1.0f, 1.0f)}), notes.values, 90.0), endDelta);
    EXPECT_EQ(endDelta, 120u);
    noteMessages(buildMidiFile(groove(16, {hit(15.0f, 0, 1.0f, 4.0f)}), notes.values, 90.0), endDelta);
    EXPECT_EQ(endDelta, 0u);
}

TEST(MidiFile, HostileGrooveValuesStayInRange) {
    Notes notes;
    notes.values[0] = -5;
    GrooveState g = groove(-3, {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < kMaxGrooveEvents; ++i) {
        // Odd events name pad 255 and are dropped. The even ones hit pad 0 with infinite velocity
        // and give two messages each, which is why the message count equals kMaxGrooveEvents.
        g.events[i] = hit(i % 3 == 0 ? nan : (i % 3 == 1 ? -inf : inf), i % 2 == 0 ? 0 : 255, i % 2 ? nan : inf, nan);
    }
    g.count = 1 << 30;
    std::memset(g.name, 'x', sizeof(g.name));   // no terminator
    uint32_t endDelta = 0;
    const Bytes file = buildMidiFile(g, notes.values, 120.0);
    // Offset 25 holds the length byte of the name event, after its delta, 0xff and type.
    EXPECT_EQ(file[25], 32) << "the name stops at the field's end";
    const std::vector<Message> messages = noteMessages(file, endDelta);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kMaxGrooveEvents));
    for (const Message& m : messages) {
        EXPECT_EQ(m.note, 0);
        EXPECT_LE(m.tick, 0x0fffffffu);
        if (m.status == 0x99) {
            EXPECT_EQ(m.velocity, 127);
        }
    }
    EXPECT_EQ(endDelta, 0u);
}

}  // namespace
