// Undo and redo on whole kits: the timer compares kit images and records a step once a change
// has rested for one check, whoever made it.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "engine/KitBinary.h"

#include <cstring>
#include <mutex>

namespace {

constexpr int kTicksPerCheck = 6;

void appendFloat(std::vector<uint8_t>& image, float value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    image.insert(image.end(), bytes, bytes + sizeof value);
}

}  // namespace

// The kit binary, then AGGRO and the selected FX state as stored in memory; the stored FX states
// themselves are left out.
std::vector<uint8_t> kitUndoImage(const DrumKit& kit) {
    std::vector<uint8_t> image = writeKitBinary(kit);
    appendFloat(image, kit.aggro);
    appendFloat(image, kit.fxState);
    return image;
}

// One copy under the lock; the image is built from the copy afterwards, so the audio thread never
// waits for serialising.
DrumKit DrumPanelImpl::copyEngineKit() {
    DrumKit copy;
    std::lock_guard<std::mutex> hold(engine->lock);
    liveKit().copyTo(copy);
    return copy;
}

void DrumPanelImpl::checkUndo() {
    ++undoTick;
    if (undoTick % kTicksPerCheck != 0) return;
    if (dragControl >= 0 || textEditMode != TextEntryMode::None) return;
    const DrumKit current = copyEngineKit();
    std::vector<uint8_t> image = kitUndoImage(current);
    if (committedImage.empty()) {
        committedImage = std::move(image);
        committedKit = current;
        return;
    }
    if (image == committedImage) {
        pendingImage.clear();
        return;
    }
    if (image != pendingImage) {
        pendingImage = std::move(image);
        return;
    }
    undoStack.push_back(committedKit);
    // Back to the depth, also after an undo or redo left one kit more.
    const std::size_t depth = static_cast<std::size_t>(kUndoDepth);
    if (undoStack.size() > depth) undoStack.erase(undoStack.begin(), undoStack.end() - depth);
    redoStack.clear();
    committedImage = std::move(image);
    committedKit = current;
    pendingImage.clear();
    addButtonRect(Button::Undo);
    addButtonRect(Button::Redo);
}

void DrumPanelImpl::commitPendingUndo() {
    if (committedImage.empty()) return;
    const DrumKit current = copyEngineKit();
    std::vector<uint8_t> image = kitUndoImage(current);
    if (image == committedImage) return;
    undoStack.push_back(committedKit);
    redoStack.clear();
    committedImage = std::move(image);
    committedKit = current;
}

void DrumPanelImpl::stepUndo(std::vector<DrumKit>& from, std::vector<DrumKit>& to) {
    if (from.empty()) return;
    commitPendingUndo();
    if (from.empty()) return;
    DrumKit restored = from.back();
    from.pop_back();
    DrumKit current;
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        liveKit().copyTo(current);
        liveKit().assign(restored);
        engine->changeCounter.fetch_add(1);
    }
    to.push_back(current);   // grows outside the lock
    committedKit = restored;
    committedImage = kitUndoImage(restored);
    pendingImage.clear();
    host->refreshAllParameters();
    onKitChanged();
}
