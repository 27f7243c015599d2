// Pictures of a kit's pads: per pad a waveform and a spectrogram, all pads on one sheet.
#pragma once

#include <string>
#include <vector>

struct SheetPad {
    std::string label;             // shown above the pad's pictures
    std::vector<float> interleaved;   // the rendered hit
};

// Writes `folder`/<stem>.png through ImageMagick; false when a step failed. The WAV
// files and the pictures of single pads stay in `folder` for a closer look.
bool writeKitSheet(const std::string& folder, const std::string& stem, const std::vector<SheetPad>& pads,
                   int sampleRate);
