// A DrumHost for panel tests: owns its engine, records every call, and checks on each call that
// the engine lock is free (no host call may happen while the panel holds it).
#pragma once

#include "engine/DrumEngine.h"
#include "panel/DrumHost.h"

#include <algorithm>
#include <string>
#include <vector>

struct HostCall {
    std::string name;
    int id = -1;
    float value = 0.0f;
    bool lockWasFree = true;
};

class FakeDrumHost final : public DrumHost {
public:
    FakeDrumHost();

    DrumEngine* getEngine() override { return &engine; }
    void beginEdit(int paramId) override { record("beginEdit", paramId); }
    void setParameter(int paramId, float normalized) override;
    void endEdit(int paramId) override { record("endEdit", paramId); }
    void markDirty() override { record("markDirty"); }
    void refreshAllParameters() override { record("refreshAllParameters"); }
    void resizeEditor(int width, int height) override;
    bool hasMixerTracks() override { return mixerTracks; }
    bool showParameterMenu(int paramId, PanelWindow& window, int x, int y) override;
    bool sendGrooveToPianoRoll() override;
    int getOutputCount() override { return outputCount; }
    bool isStandalone() override { return standalone; }
    void addMenuItems(std::vector<MenuItem>& items) override;
    void runMenuCommand(int id) override { record("runMenuCommand", id); }
    // A question, like getEngine: not recorded.
    int largestEditorScale(int percent) override { return std::min(percent, largestScale); }

    // Calls named `name`, in order.
    std::vector<HostCall> callsNamed(const std::string& name) const;
    int count(const std::string& name) const;
    // Whether every call so far found the engine lock free.
    bool noCallUnderLock() const;
    void clearCalls() { calls.clear(); }

    DrumEngine engine;
    bool standalone = true;
    bool mixerTracks = false;
    int outputCount = 1;
    bool ownParameterMenus = false;
    bool pianoRollTakes = true;
    // A call of this name throws std::bad_alloc after it is recorded, as a host out of memory would.
    std::string throwOn;
    int largestScale = 200;   // what the "screen" can show
    std::vector<MenuItem> hostItems;
    std::vector<HostCall> calls;

private:
    void record(const char* name, int id = -1, float value = 0.0f);
};

// Host kinds the panel tells apart.
enum class HostKind { Standalone, Vst3Like, FlLike };
void configureHost(FakeDrumHost& host, HostKind kind);
