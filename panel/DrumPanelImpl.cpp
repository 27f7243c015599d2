// The panel's life: construction, the events it forwards, the UI scale it keeps, closing.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "panel/SkinChoice.h"
#include "panel/UiScale.h"

#include <algorithm>
#include <new>

DrumPanel* createDrumPanel(void* parentWindow, DrumHost* host) {
    return new (std::nothrow) DrumPanelImpl(parentWindow, host);
}

DrumPanelImpl::DrumPanelImpl(void* parentWindow, DrumHost* owner)
    : host(owner), engine(owner->getEngine()), uiScale(getUiScale()), skin(getSkinIndex()) {
    buildLayout();
    window = createPanelWindow(parentWindow, deviceWidth(), deviceHeight(), this);
}

DrumPanelImpl::~DrumPanelImpl() = default;

void* DrumPanelImpl::getNativeHandle() { return window ? window->getNativeHandle() : nullptr; }

void DrumPanelImpl::close() {
    closePending = true;
    if (modalDepth == 0) finishClose();   // otherwise the outermost modal call finishes it
}

void DrumPanelImpl::finishClose() {
    commitTextEdit(false);
    textImages.clear();
    textCanvas.reset();
    fontCache.clear();
    for (auto& format : stringFormats) format.reset();
    fontFamily.reset();
    window.reset();
    delete this;
}

int DrumPanelImpl::deviceWidth() const { return panelWidthAt(uiScale); }
int DrumPanelImpl::deviceHeight() const { return panelHeightAt(uiScale); }

void DrumPanelImpl::setScalePercent(int percent) {
    percent = std::clamp(percent, 100, 200);
    setUiScalePercent(percent);
    // Stored as chosen, so that a larger screen gets it back; shown as large as the host can.
    uiScale = static_cast<float>(std::clamp(host->largestEditorScale(percent), 100, percent)) / 100.0f;
}

void DrumPanelImpl::onFileDropped(const std::string& path) {
    if (closePending) return;
    openFile(path, true);
}

void DrumPanelImpl::onTextEditDone(bool commit) {
    if (closePending) return;
    commitTextEdit(commit);
}

void DrumPanelImpl::onSearchKey(int) {}
