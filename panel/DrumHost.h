// What the editor panel needs of its host: the engine, parameter edits, dirty and refresh notices,
// the editor size, the host's capabilities and its own settings items.
#pragma once

#include "winpanel/MenuItem.h"

#include <vector>

class DrumEngine;
class PanelWindow;

// Every call comes from the panel on the UI thread, never while the panel holds the engine lock.
class DrumHost {
public:
    // The panel never destroys its host.
    virtual ~DrumHost() = default;

    // The host's engine, not null; it outlives the panel.
    virtual DrumEngine* getEngine() = 0;
    // A user gesture on a host parameter begins; may do nothing.
    virtual void beginEdit(int paramId) = 0;
    // normalized is 0..1; before returning the value is in the engine's kit
    // (DrumEngine::setHostParameter), so the panel can read it back at once.
    virtual void setParameter(int paramId, float normalized) = 0;
    // The gesture ends; may do nothing.
    virtual void endEdit(int paramId) = 0;
    // The kit, groove or Flair state changed outside host parameters: the project needs saving.
    virtual void markDirty() = 0;
    // Every host parameter may have changed: re-read them all from the engine.
    virtual void refreshAllParameters() = 0;
    // Device pixels; the panel window already has this size: fit the frame or view around it.
    virtual void resizeEditor(int width, int height) = 0;
    // Constant: outputs are mixer tracks and there is a piano roll.
    virtual bool hasMixerTracks() = 0;
    // x, y in device pixels; true when the host showed its own menu for the parameter.
    virtual bool showParameterMenu(int paramId, PanelWindow& window, int x, int y) = 0;
    // Copies the current groove into the host's piano roll (taking the engine lock itself).
    virtual bool sendGrooveToPianoRoll() = 0;
    // Stereo outputs the host takes, at least 1.
    virtual int getOutputCount() = 0;
    // Constant: the host has no song of its own.
    virtual bool isStandalone() = 0;
    // Appends the host's settings items, ids 20000 and above; asked only of standalone hosts.
    virtual void addMenuItems(std::vector<MenuItem>& items) = 0;
    // An id of 20000 or above was chosen in the settings menu.
    virtual void runMenuCommand(int id) = 0;
    // The largest window-size step up to percent (100 to 200) at which the host can show the
    // whole editor, its window within the screen; a host that does not bound it keeps percent.
    virtual int largestEditorScale(int percent) { return percent; }
};
