// The UI scale a new panel starts with (1.0 to 2.0) and the panel's size in device pixels at it.
#pragma once

// The scale step of a system DPI (as a percentage of 96 DPI): 100, 125, 150 or 200 %.
int defaultScalePercent(int dpiPercent);

// UI thread. First call: the "Scale" setting, defaulting by the system DPI, clamped to 100..200 %.
float getUiScale();
// The window-size command's choice: kept for the next panel of this process and in "Scale".
void setUiScalePercent(int percent);
// Device size of the 1040 x 708 logical panel at a scale, halves away from zero.
int panelWidthAt(float scale);
int panelHeightAt(float scale);
// The same at getUiScale(), for hosts sizing a frame before a panel exists.
int getPanelWidth();
int getPanelHeight();
