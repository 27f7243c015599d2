// Stands in for the editor panel library until it is built: no panel, the panel's 100 % size.
#include "panel/DrumPanel.h"
#include "panel/UiScale.h"

DrumPanel* createDrumPanel(void*, DrumHost*) { return nullptr; }
float getUiScale() { return 1.0f; }
void setUiScalePercent(int) {}
int panelWidthAt(float scale) { return static_cast<int>(1040 * scale + 0.5f); }
int panelHeightAt(float scale) { return static_cast<int>(708 * scale + 0.5f); }
int getPanelWidth() { return panelWidthAt(getUiScale()); }
int getPanelHeight() { return panelHeightAt(getUiScale()); }
