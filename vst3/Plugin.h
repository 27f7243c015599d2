// The VST3 instrument: processor and controller in one object over the engine, and the editor
// panel's host.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/DrumEngine.h"
#include "engine/HostRules.h"
#include "panel/DrumHost.h"
#include "vst3/sdk/CPluginView.h"
#include "vst3/sdk/SingleComponentEffect.h"

class DrumPanel;

constexpr int kOutputBusCount = kMaxOutputPairs;   // "Main" and "Out 1" .. "Out 16"

class Plugin final : public vst::SingleComponentEffect, public DrumHost {
public:
    class View;

    // The factory's creator: a new plug-in holding one reference.
    static vst::ComObject* createInstance(v3_funknown** hostContext);

    // Host UI thread.
    v3_result initialize(v3_funknown** context) override;
    v3_result terminate() override;
    v3_result setState(v3_bstream** state) override;
    v3_result getState(v3_bstream** state) override;
    v3_result setParamNormalized(v3_param_id tag, double normalized) override;
    v3_plugin_view** createView(const char* name) override;

    // Host set-up calls, never during process.
    v3_result activateBus(int32_t mediaType, int32_t direction, int32_t index, v3_bool state) override;
    v3_result setActive(v3_bool state) override;
    v3_result setBusArrangements(v3_speaker_arrangement* inputs, int32_t inputCount,
                                 v3_speaker_arrangement* outputs, int32_t outputCount) override;
    v3_result setupProcessing(v3_process_setup* setup) override;

    // Any thread.
    uint32_t getLatencySamples() override;
    uint32_t getTailSamples() override;
    uint32_t getProcessContextRequirements() override;

    // Host audio thread.
    v3_result process(v3_process_data* data) override;

    // DrumHost, UI thread.
    DrumEngine* getEngine() override { return &engine; }
    void beginEdit(int paramId) override;
    void setParameter(int paramId, float normalized) override;
    void endEdit(int paramId) override;
    void markDirty() override;
    void refreshAllParameters() override;
    void resizeEditor(int width, int height) override;
    bool hasMixerTracks() override { return false; }
    bool showParameterMenu(int paramId, PanelWindow& window, int x, int y) override;
    bool sendGrooveToPianoRoll() override { return false; }
    int getOutputCount() override { return kOutputBusCount; }
    bool isStandalone() override { return false; }
    void addMenuItems(std::vector<MenuItem>&) override {}
    void runMenuCommand(int) override {}

    // UI thread: every parameter object takes the engine's current value.
    void syncParameters();
    // UI thread, from the safe-point timer: applies a kit that process asked for, follows
    // whole-kit changes (FX-state switches) made on the audio thread, and forgets the kit number
    // shown once the kit stopped being a built-in one.
    void runSafePoint();

private:
    Plugin();
    ~Plugin() override;

    struct ParamPoint {
        int32_t offset;
        int32_t order;
        v3_param_id tag;
        float value;
    };
    static constexpr int kMaxParamPoints = 8192;

    void buildStructure();
    void startSafePointTimer();
    void stopSafePointTimer();
    void applyKitNumber(int kitNumber);
    void reportLatencyIfChanged();
    void mapOutputs(v3_process_data& data, bool locked);
    void flagSilence(v3_process_data& data) const;
    void readContext(const v3_process_context* context);
    int collectParamPoints(v3_param_changes** changes);
    void applyParamPoint(const ParamPoint& point);
    void handleEvent(const v3_event& event);
    void renderUntil(int target);
    bool kitChangeWanted(int kitNumber);
    void forgetKitNumberOfOwnKit();

    View* currentView = nullptr;
    std::recursive_mutex pluginLock;
    DrumEngine engine;
    double sampleRate = 44100.0;
    bool outputActive[kOutputBusCount] = {true};
    ChunkedRender<kOutputBusCount> chunks;   // the engine's 17 pairs, mixed onto the buses

    // The block being processed.
    struct Block {
        int frames = 0;
        bool offline = false;
        int position = 0;
        float* buses[kOutputBusCount][2] = {};   // null: unmapped
        bool written[kOutputBusCount] = {};
    } block;
    ParamPoint points[kMaxParamPoints];

    std::atomic<uint32_t> latency{0};
    std::atomic<uint32_t> tail{44100 * 12};   // twelve seconds
    uint32_t reportedLatency = 0;
    // The kit number the Kit parameter last showed or acted on; -1 while the kit is an own one.
    std::atomic<int> publishedKit{0};
    HostSync sync;
    // UI thread: the panel wrote into the kit, which may have stopped being a built-in one.
    bool kitEdited = false;
    void* safePointWindow = nullptr;
};

class Plugin::View final : public vst::CPluginView {
public:
    explicit View(Plugin* owner);
    v3_result isPlatformTypeSupported(const char* type) override;
    v3_result attached(void* parent, const char* type) override;
    v3_result removed() override;
    v3_result getSize(v3_view_rect* size) override;

private:
    ~View() override;
    void closePanel();

    Plugin* plugin;
    DrumPanel* panel = nullptr;
};
