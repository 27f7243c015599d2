// Until the editor panel library exists: the panel calls of the frame window, for tests that
// never open a frame window.
#include "panel/DrumPanel.h"
#include "panel/UiScale.h"

DrumPanel* createDrumPanel(void*, DrumHost*) { return nullptr; }
int getPanelWidth() { return 1040; }
int getPanelHeight() { return 708; }
