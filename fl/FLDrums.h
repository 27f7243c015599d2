// The FL Studio generator: FL's plug-in object and the panel's host around one engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/DrumEngine.h"
#include "engine/HostRules.h"
#include "fl/FruityPlug.h"
#include "panel/DrumHost.h"

class DrumPanel;

constexpr int kHostVoiceSlots = 64;
constexpr int kFlOutputPairs = kMaxOutputPairs;   // the main output and 16 mixer tracks
constexpr int kMaxParamMenuEntries = 100;
constexpr int kResetMenuId = 1000;

// One FL voice: FL's tag and the hits it queued.
struct HostVoiceSlot {
    intptr_t tag = 0;
    int64_t handle = 0;   // 0 = free
    int32_t note = -1;
    bool released = false;
};

// The engine's 0..1 value of a host parameter as FL's integer, 0..65536; 0 for a bad id.
int32_t hostValueOf(float normalized);

class FLDrums final : public TFruityPlug, public DrumHost {
public:
    FLDrums(TFruityPlugHost* host, intptr_t tag);
    ~FLDrums() override;

    // TFruityPlug. Each says which of FL's threads calls it: GUI, mixer, or either.
    void FL_CALL DestroyObject() noexcept override;                                        // GUI
    intptr_t FL_CALL Dispatcher(intptr_t id, intptr_t index, intptr_t value) noexcept override;   // either
    void FL_CALL Idle_Public() noexcept override;                                          // GUI
    void FL_CALL SaveRestoreState(IStream* stream, int32_t save) noexcept override;        // GUI
    void FL_CALL GetName(int32_t section, int32_t index, int32_t value, char* name) noexcept override;  // either
    int32_t FL_CALL ProcessEvent(int32_t id, int32_t value, int32_t flags) noexcept override;      // either
    int32_t FL_CALL ProcessParam(int32_t index, int32_t value, int32_t recFlags) noexcept override;  // either
    void FL_CALL Eff_Render(float*, float*, int32_t) noexcept override {}
    void FL_CALL Gen_Render(float* dest, int32_t& length) noexcept override;               // mixer
    intptr_t FL_CALL TriggerVoice(TVoiceParams* params, intptr_t tag) noexcept override;   // either
    void FL_CALL Voice_Release(intptr_t handle) noexcept override;                         // either
    void FL_CALL Voice_Kill(intptr_t handle) noexcept override;                            // either
    intptr_t FL_CALL Voice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t) noexcept override { return 0; }
    // Voices sound through Gen_Render.
    int32_t FL_CALL Voice_Render(intptr_t, float*, int32_t&) noexcept override { return 1; }
    void FL_CALL NewTick() noexcept override {}
    void FL_CALL MIDITick() noexcept override {}
    void FL_CALL MIDIIn(int32_t& message) noexcept override;                               // mixer
    void FL_CALL MsgIn(intptr_t) noexcept override {}
    intptr_t FL_CALL OutputVoice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t) noexcept override {
        return 0;
    }
    void FL_CALL OutputVoice_Kill(intptr_t) noexcept override {}

    // DrumHost, all on the UI thread.
    DrumEngine* getEngine() override { return &engine; }
    void beginEdit(int) override {}
    void setParameter(int paramId, float normalized) override;
    void endEdit(int) override {}
    void markDirty() override;
    void refreshAllParameters() override;
    void resizeEditor(int width, int height) override;
    bool hasMixerTracks() override { return true; }
    bool showParameterMenu(int paramId, PanelWindow& window, int x, int y) override;
    bool sendGrooveToPianoRoll() override;
    int getOutputCount() override { return kFlOutputPairs; }
    bool isStandalone() override { return false; }
    void addMenuItems(std::vector<MenuItem>&) override {}
    void runMenuCommand(int) override {}

    // FL's integer for a host parameter, 0..65536; 0 for an id outside 0..401.
    int32_t getParamValue(int32_t id);
    // Built-in kit number n (drum kits first): now on the GUI thread, else at the next idle call.
    void loadPreset(int n);

    static std::atomic<FLDrums*> currentInstance;
    // GUI thread: the idle work of the instance that owns this timer.
    static void onIdleTimer(uintptr_t timer);

private:
    bool onUiThread() const { return std::this_thread::get_id() == uiThread; }
    intptr_t hostDispatch(intptr_t id, intptr_t index, intptr_t value);
    intptr_t dispatch(intptr_t id, intptr_t index, intptr_t value);
    void announce();
    void showEditor(void* parent);
    void closeEditor();
    void applyPendingWork();
    void sendParamHint(int32_t id, bool onlyWhenChanged = false);
    void saveState(IStream* stream);
    void loadState(IStream* stream);
    intptr_t paramInfoFlags(intptr_t id);
    void writeName(int32_t section, int32_t index, int32_t value, char* name);
    float queryVelocity(intptr_t tag, const TVoiceParams& params);
    void updateSongPosition();
    void mixChunk(float* dest, int done, int frames);
    void killReleasedVoices();
    void releaseNote(int32_t note);

    TFruityPlugHost* host;
    DrumPanel* panel = nullptr;
    std::recursive_mutex plugLock;
    std::atomic<bool> hostPlaying{false};
    std::atomic<int32_t> ppq{96};
    ChunkedRender<kFlOutputPairs> chunks;   // the engine's 17 pairs, mixed into FL's buffers
    HostVoiceSlot voices[kHostVoiceSlots];
    uint64_t voiceSerial = 0;
    // The thread FL created the instance on: its GUI thread.
    std::thread::id uiThread;
    // A parameter hint asked for off the GUI thread, sent at the next idle call; -1 none.
    std::atomic<int32_t> pendingHint{-1};
    // GUI thread: the hint FL shows, sent again when a refresh finds its value changed.
    int32_t hintedParam = -1;
    std::string hintedText;
    HostSync sync;
    bool wasPlaying = false;   // mixer thread: the transport ran in the previous buffer
    // A GUI-thread timer that does the idle work even when FL does not call Idle_Public.
    uintptr_t idleTimer = 0;
    DrumEngine engine;
};
