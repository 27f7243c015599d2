// The UI scale a new panel starts with: the "Scale" setting, by default the system DPI's step.
#include "panel/UiScale.h"

#include "winpanel/Settings.h"
#include "winpanel/SystemInfo.h"

#include <algorithm>
#include <cmath>

namespace {
float keptScale = 0.0f;   // 0 until first read; UI threads only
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
    percent = std::clamp(percent, 100, 200);
    keptScale = static_cast<float>(percent) / 100.0f;
    writeSetting("Scale", percent);
}

int panelWidthAt(float scale) { return static_cast<int>(std::lround(1040.0f * scale)); }
int panelHeightAt(float scale) { return static_cast<int>(std::lround(708.0f * scale)); }
int getPanelWidth() { return panelWidthAt(getUiScale()); }
int getPanelHeight() { return panelHeightAt(getUiScale()); }
