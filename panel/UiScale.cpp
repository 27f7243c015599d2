// The UI scale a new panel starts with: the "Scale" setting, by default the system DPI's step.
#include "panel/UiScale.h"

#include "winpanel/Settings.h"
#include "winpanel/SystemInfo.h"

#include <algorithm>
#include <cmath>

namespace {
// Keeps one UI scale for the process, from 1.0 to 2.0, and derives the panel's pixel size from it.
// getUiScale fills it on first use from the setting or the system DPI. Both setters replace it,
// but only setUiScalePercent also writes the setting.
float keptScale = 0.0f;   // 0 until first read; UI threads only
// The window-size command's steps, largest first.
constexpr int kScaleSteps[] = {200, 150, 125, 100};
}

int defaultScalePercent(int dpiPercent) {
    if (dpiPercent >= 190) return 200;
    if (dpiPercent >= 150) return 150;
    if (dpiPercent >= 120) return 125;
    return 100;
}

float getUiScale() {
    if (keptScale == 0.0f) {
        const int percent = readSetting("Scale", defaultScalePercent(getSystemDpiPercent()));
        keptScale = static_cast<float>(std::clamp(percent, 100, 200)) / 100.0f;
    }
    return keptScale;
}

void setUiScalePercent(int percent) {
    useUiScalePercent(percent);
    writeSetting("Scale", std::clamp(percent, 100, 200));
}

void useUiScalePercent(int percent) { keptScale = static_cast<float>(std::clamp(percent, 100, 200)) / 100.0f; }

int panelWidthAt(float scale) { return static_cast<int>(std::lround(1040.0f * scale)); }
int panelHeightAt(float scale) { return static_cast<int>(std::lround(708.0f * scale)); }
int getPanelWidth() { return panelWidthAt(getUiScale()); }
int getPanelHeight() { return panelHeightAt(getUiScale()); }

// The wanted percent is tried first, so 140 stays 140 if it fits; otherwise 125 is tried, then
// 100.
int largestFittingScalePercent(int percent, const WorkArea& work, int frameWidth, int frameHeight) {
    const auto fits = [&](int p) {
        const float scale = static_cast<float>(p) / 100.0f;
        return panelWidthAt(scale) + frameWidth <= work.width && panelHeightAt(scale) + frameHeight <= work.height;
    };
    percent = std::clamp(percent, 100, 200);
    if (fits(percent)) return percent;
    for (int step : kScaleSteps) {
        if (step < percent && fits(step)) return step;
    }
    // Reached when not even 100 fits; the panel is then larger than the work area.
    return 100;
}

void keepWithin(const WorkArea& work, int width, int height, int& x, int& y) {
    // The outer max wins when the window is wider than the work area, which keeps its left edge in
    // view.
    x = std::max(std::min(x, work.left + work.width - width), work.left);
    y = std::max(std::min(y, work.top + work.height - height), work.top);
}
