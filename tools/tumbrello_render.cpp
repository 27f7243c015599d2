// Renders a few pad hits of a kit to WAV files, to listen to the engine without a host.
// Usage: tumbrello_render OUTPUT_FOLDER
#include <cstdio>
#include <string>

#include "engine/KitRecords.h"
#include "library/PadRender.h"
#include "library/WavFile.h"

namespace {

constexpr int kRate = 48000;

bool renderKit(const DrumKit& kit, const std::string& folder, const char* label) {
    bool ok = true;
    int written = 0;
    for (int pad = 0; pad < kPadCount; ++pad) {
        if (kit.pads[pad].isEmpty()) continue;
        const std::string path = folder + "/" + label + "-pad" + std::to_string(pad) + ".wav";
        ok = writeWavFile(path, renderPadOffline(kit, pad, 1.0f, kRate, 4.0f), kRate) && ok;
        ++written;
    }
    std::printf("%s: %d pads rendered into %s\n", label, written, folder.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tumbrello_render OUTPUT_FOLDER\n");
        return 2;
    }
    DrumKit kit;
    for (int pad = 0; pad < 4; ++pad) kit.pads[pad].layers[0].values[LayerRow::On] = 1.0f;
    return renderKit(kit, argv[1], "default") ? 0 : 1;
}
