// The UI scale a new panel starts with (1.0 to 2.0) and the panel's size in device pixels at it.
#pragma once

// The scale step of a system DPI (as a percentage of 96 DPI): 100, 125, 150 or 200 %.
int defaultScalePercent(int dpiPercent);

// UI thread. First call: the "Scale" setting, defaulting by the system DPI, clamped to 100..200 %.
float getUiScale();
// The window-size command's choice: kept for the next panel of this process and in "Scale".
void setUiScalePercent(int percent);
// The scale the next panel of this process starts with, without storing it: a host whose screen
// cannot show the chosen one.
void useUiScalePercent(int percent);
// Device size of the 1040 x 708 logical panel at a scale, halves away from zero.
int panelWidthAt(float scale);
int panelHeightAt(float scale);
// The same at getUiScale(), for hosts sizing a frame before a panel exists.
int getPanelWidth();
int getPanelHeight();

// Room for a window on a monitor: its work area in device pixels.
struct WorkArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// The largest scale up to percent (the choice itself, else the window-size steps below it) at which
// the panel with frameWidth x frameHeight of window frame around it fits the work area; 100 when
// none does.
int largestFittingScalePercent(int percent, const WorkArea& work, int frameWidth, int frameHeight);
// Where a window of width x height at (x, y) lies within the work area: moved left and up as far as
// it reaches beyond the right and bottom, never beyond the left and top.
void keepWithin(const WorkArea& work, int width, int height, int& x, int& y);
