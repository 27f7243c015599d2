// A test host: loads Tumbrello.vst3 with LoadLibrary as a host does, walks the factory and drives
// one instance through the component, processor, controller and unit interfaces.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/vst3/HostObjects.h"
#include "travesty/audio_processor.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/factory.h"
#include "travesty/unit.h"

// The bundle's file, as Windows names it.
std::wstring bundlePath();

struct LoadedBundle {
    HMODULE module = nullptr;
    v3_plugin_factory** factory = nullptr;
    v3_tuid classId{};
    bool heapHooked = false;

    // Loaded once per test program; InitDll has run and the factory holds the program's reference.
    static LoadedBundle& get();
};

constexpr int kBusCount = 17;
constexpr int kMaxTestFrames = 8192;

class PluginHost {
public:
    PluginHost();
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // setupProcessing, setActive and setProcessing as a host starts processing.
    void start(double rate, int maxBlock = 1024);
    void stop();
    v3_result process(int frames, EventList* events = nullptr, ParamChanges* params = nullptr,
                      v3_process_context* context = nullptr, int32_t mode = V3_REALTIME);
    void activateOutput(int bus, bool on);

    const float* output(int bus, int channel) const { return channels[bus][channel]; }
    uint64_t silenceFlags(int bus) const { return buses[bus].channel_silence_bitset; }
    // Frames 0 .. frames - 1 of "Main", left channel, copied.
    std::vector<float> mainLeft(int frames) const;

    double paramValue(v3_param_id id);
    v3_result setParam(v3_param_id id, double normalized);
    std::string paramText(v3_param_id id, double normalized);

    std::vector<uint8_t> saveState();
    v3_result loadState(std::vector<uint8_t> bytes);

    HostContext host;
    ComponentHandler handler;
    v3_component** component = nullptr;
    v3_audio_processor** processor = nullptr;
    v3_edit_controller** controller = nullptr;
    v3_unit_information** units = nullptr;
    int outputBusCount = kBusCount;

private:
    std::vector<float> storage;
    float* channels[kBusCount][2] = {};
    v3_audio_bus_buffers buses[kBusCount] = {};
    bool started = false;
};

// A host's top-level window for an editor to attach to.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    // The panel's child window, or null.
    HWND panelWindow() const;
    HWND hwnd = nullptr;
};

// Dispatches the thread's window messages for about `ms` milliseconds (timers, the panel).
void pumpMessages(int ms);

// First frame whose magnitude exceeds threshold, or -1.
int firstSoundingFrame(const std::vector<float>& samples, float threshold = 1e-4f);
