// The panel's life: construction, the events it forwards, the UI scale it keeps, closing.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "panel/SkinChoice.h"
#include "panel/UiScale.h"

#include <algorithm>

// A host has no editor when the panel cannot be made, also when its construction throws.
DrumPanel* createDrumPanel(void* parentWindow, DrumHost* host) {
    try {
        // If the constructor throws, the language destroys the members already built and frees the
        // memory, so the handler has nothing to clean up.
        return new DrumPanelImpl(parentWindow, host);
    } catch (...) {
        return nullptr;
    }
}

DrumPanelImpl::DrumPanelImpl(void* parentWindow, DrumHost* owner)
    : host(owner), engine(owner->getEngine()), uiScale(getUiScale()), skin(getSkinIndex()) {
    // The layout comes before the window, which receives this object for its events and could call
    // back as soon as it exists.
    buildLayout();
    window = createPanelWindow(parentWindow, deviceWidth(), deviceHeight(), this);
}

DrumPanelImpl::~DrumPanelImpl() = default;

void* DrumPanelImpl::getNativeHandle() { return window ? window->getNativeHandle() : nullptr; }

void DrumPanelImpl::close() {
    closePending = true;
    if (modalDepth == 0) finishClose();   // otherwise the outermost modal call finishes it
}

// Runs only with no modal call active. The open text entry is dropped, not committed, while the
// window still exists. Deleting the object comes last, so callers must return without touching a
// member.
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

void DrumPanelImpl::recoverFromFailedEvent() noexcept {
    if (closePending) {
        // With a modal call still running, the close is left to the outermost runModal. After
        // finishClose the panel is gone, hence the immediate return.
        if (modalDepth == 0) finishClose();
        return;
    }
    requestFullRepaint();
}

DeviceRect DrumPanelImpl::onPaint(const PaintSurface& surface, bool full) {
    // A local, so it can still be returned if the event ended by freeing the panel; it keeps its
    // initial value when the handler throws.
    DeviceRect painted;
    runEvent([&] { painted = handlePaint(surface, full); });
    return painted;
}

void DrumPanelImpl::onTimer() {
    runEvent([&] { handleTimer(); });
}

void DrumPanelImpl::onMouseDown(float x, float y, bool shift, bool ctrl, bool doubleClick) {
    runEvent([&] { handleMouseDown(x, y, shift, ctrl, doubleClick); });
}

void DrumPanelImpl::onMouseMove(float x, float y, bool shift) {
    runEvent([&] { handleMouseMove(x, y, shift); });
}

void DrumPanelImpl::onMouseUp() {
    runEvent([&] { handleMouseUp(); });
}

void DrumPanelImpl::onMouseLeave() {
    runEvent([&] { handleMouseLeave(); });
}

void DrumPanelImpl::onRightClick(float x, float y) {
    runEvent([&] { handleRightClick(x, y); });
}

void DrumPanelImpl::onMouseWheel(float x, float y, float notches, bool shift) {
    runEvent([&] { handleMouseWheel(x, y, notches, shift); });
}

void DrumPanelImpl::onFileDropped(const std::string& path) {
    runEvent([&] {
        // Events can still arrive between close and the end of a modal call; a drop is then
        // ignored.
        if (!closePending) openFile(path, true);
    });
}

void DrumPanelImpl::onTextEditDone(bool commit) {
    runEvent([&] {
        if (!closePending) commitTextEdit(commit);
    });
}

void DrumPanelImpl::onSearchKey(int) {}
