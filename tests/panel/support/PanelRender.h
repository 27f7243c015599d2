// Paints a whole panel offscreen into a GDI+ bitmap and saves it as PNG, so a person (or a pixel
// probe) can look at any state of the editor without a screen.
#pragma once

#include "panel/DrumPanelImpl.h"

#include <cstdint>
#include <string>
#include <vector>

struct PanelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;   // row by row, top-down
    uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// A full paint of the panel at its own scale; empty image when GDI+ could not make the bitmap.
PanelImage renderPanel(DrumPanelImpl& panel);
// The same, saved as PNG at the UTF-8 path; false when it could not be written.
bool savePanelPng(DrumPanelImpl& panel, const std::string& path);
// Folder of test artifacts under the build tree (created on demand), with a trailing slash.
std::string artifactFolder();
