// Writes a Standard MIDI File of a single General MIDI percussion hit (channel 10) for rendering
// recorded references with a sound font player; the note is held while the hit rings out.
// Usage: tumbrello_gmhit OUT.mid KEY VELOCITY   (KEY 0-127, VELOCITY 1-127)
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "library/MidiFile.h"

namespace {

constexpr int kHoldSteps = 56;    // 7 s at 120 BPM: longer than any hand percussion rings
constexpr int kFileSteps = 64;    // 1 s of silence after the note-off for the release

bool parseInt(const char* text, int low, int high, int& out) {
    const std::string s = text;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int key = 0, velocity = 0;
    if (argc != 4 || !parseInt(argv[2], 0, 127, key) || !parseInt(argv[3], 1, 127, velocity)) {
        std::fprintf(stderr, "usage: tumbrello_gmhit OUT.mid KEY VELOCITY\n");
        return 2;
    }
    GrooveState groove;
    groove.steps = kFileSteps;
    groove.count = 1;
    groove.events[0] = GrooveEvent{0.0f, 0, 0, static_cast<float>(velocity) / 127.0f, static_cast<float>(kHoldSteps)};
    int notes[kPadCount] = {};
    notes[0] = key;
    const std::vector<unsigned char> bytes = buildMidiFile(groove, notes, 120.0);
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
