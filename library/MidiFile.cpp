// Standard MIDI File writer.
#include "library/MidiFile.h"

#include <algorithm>
#include <cmath>

#include "engine/Numeric.h"

namespace {

// Largest tick a variable-length quantity of the standard holds (four bytes).
constexpr int kMaxTick = 0x0fffffff;

// One note-on or note-off at an absolute tick; trackData turns the ticks into distances once the
// messages are sorted.
struct NoteMessage {
    int tick;
    int orderKey;   // a note-off sorts before a note-on at the same tick
    unsigned char status;
    unsigned char note;
    unsigned char velocity;
};

void appendBigEndian(std::vector<unsigned char>& bytes, uint32_t value, int byteCount) {
    // The top byte goes first: 500000 in three bytes gives 07 A1 20.
    for (int i = byteCount - 1; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void appendTag(std::vector<unsigned char>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(tag[i]));
}

uint32_t microsecondsPerQuarter(double tempo) {
    // The lower bound also keeps the result within the tempo event's three bytes: 20 bpm gives
    // 3,000,000, below 16,777,215. A NaN or infinite tempo counts as 120 bpm, which is 500,000.
    const double bpm = std::isfinite(tempo) ? std::clamp(tempo, 20.0, 999.0) : 120.0;
    return static_cast<uint32_t>(std::round(60000000.0 / bpm));
}

std::vector<NoteMessage> noteMessages(const GrooveState& groove, const int notes[kPadCount]) {
    std::vector<NoteMessage> messages;
    // Clamped before it sizes the reservation and bounds the loop, so a negative count yields no
    // messages.
    const int count = std::clamp(groove.count, 0, kMaxGrooveEvents);
    messages.reserve(2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GrooveEvent& event = groove.events[i];
        if (event.pad >= kPadCount) continue;
        const auto note = static_cast<unsigned char>(std::clamp(notes[event.pad], 0, 127));
        // Times count in steps: 2.5 becomes tick 300. kMaxTick has 28 significant bits and a float
        // holds 24, so as a float it rounds up to 0x10000000; the integer min keeps the limit
        // exact even if the clamp works in float.
        const int on = std::min(roundClamp(event.time * static_cast<float>(kMidiTicksPerStep), 0, kMaxTick), kMaxTick);
        // At least one tick, because a note-off at the tick of its own note-on would be sorted
        // ahead of it.
        const int length = std::clamp(roundClamp(event.length * static_cast<float>(kMidiTicksPerStep), 0, kMaxTick), 1, kMaxTick);
        // The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        const auto velocity = static_cast<unsigned char>(roundClamp(event.velocity * 127.0f, 1, 127));
        // 0x99 and 0x89 are note-on and note-off on channel 10, which the status byte stores as 9.
        messages.push_back({on, 1, 0x99, note, velocity});
        messages.push_back({std::min(on + length, kMaxTick), 0, 0x89, note, 0});
    }
    // Putting note-offs first lets a repeated note be released before it is struck again at the
    // same tick. The stable sort keeps event order among equals.
    std::stable_sort(messages.begin(), messages.end(), [](const NoteMessage& a, const NoteMessage& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.orderKey < b.orderKey;
    });
    return messages;
}

std::vector<unsigned char> trackData(const GrooveState& groove, const int notes[kPadCount], double tempo) {
    std::vector<unsigned char> track;
    const auto nameLength = static_cast<std::size_t>(std::find(groove.name, groove.name + sizeof(groove.name), '\0') - groove.name);
    track.insert(track.end(), {0x00, 0xff, 0x03});
    appendVarLen(track, static_cast<uint32_t>(nameLength));
    track.insert(track.end(), groove.name, groove.name + nameLength);
    track.insert(track.end(), {0x00, 0xff, 0x51, 0x03});
    appendBigEndian(track, microsecondsPerQuarter(tempo), 3);
    // Time signature: 4 beats, the beat as a power of two (2 for a quarter), 24 clocks per
    // metronome click and 8 thirty-second notes per quarter.
    track.insert(track.end(), {0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    int lastTick = 0;
    for (const NoteMessage& message : noteMessages(groove, notes)) {
        // Each message stores its distance from the one before, which sorting keeps from going
        // negative: ticks 0, 120, 120 are written as 0, 120, 0.
        appendVarLen(track, static_cast<uint32_t>(message.tick - lastTick));
        track.insert(track.end(), {message.status, message.note, message.velocity});
        lastTick = message.tick;
    }
    // Computed in 64 bits, since a large step count times 120 can pass the range of int. With 16
    // steps the end is 1920, so a last message at 1800 leaves a tail of 120; a last message beyond
    // the end gives 0.
    const long long grooveEnd = static_cast<long long>(std::max(groove.steps, 0)) * kMidiTicksPerStep;
    const long long tail = std::clamp<long long>(grooveEnd - lastTick, 0, kMaxTick);
    appendVarLen(track, static_cast<uint32_t>(tail));
    track.insert(track.end(), {0xff, 0x2f, 0x00});
    return track;
}

}  // namespace

void appendVarLen(std::vector<unsigned char>& bytes, uint32_t value) {
    // Five groups of 7 bits cover all 32 bits of the value.
    unsigned char groups[5];
    int n = 0;
    do {
        // Groups are gathered lowest first and written out in reverse, with the top bit set on all
        // but the last byte: 480 gives 0x60 and 0x03, written as 83 60.
        groups[n++] = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (n > 1) bytes.push_back(static_cast<unsigned char>(groups[--n] | 0x80));
    bytes.push_back(groups[0]);
}

std::vector<unsigned char> buildMidiFile(const GrooveState& groove, const int notes[kPadCount], double tempo) {
    // Built before the header because the MTrk chunk states the track's length ahead of its data.
    const std::vector<unsigned char> track = trackData(groove, notes, tempo);
    std::vector<unsigned char> file;
    // 22 is the 14 bytes of the MThd chunk plus the 8 bytes of the MTrk tag and length.
    file.reserve(22 + track.size());
    appendTag(file, "MThd");
    // The header body is 6 bytes: format, track count and ticks per quarter, two bytes each.
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2);
    appendBigEndian(file, 1, 2);
    appendBigEndian(file, kMidiTicksPerQuarter, 2);
    appendTag(file, "MTrk");
    appendBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}
