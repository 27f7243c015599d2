// The standalone program's host object: owns the engine, serves the editor panel as its DrumHost,
// plays through WASAPI on a render thread, listens to MIDI inputs, keeps the state file and the
// program's settings.
#pragma once

#include "app/AudioFormat.h"
#include "app/ComHolder.h"
#include "engine/DrumEngine.h"
#include "engine/HostRules.h"
#include "panel/DrumHost.h"
#include "panel/DrumPanel.h"

#include <windows.h>
#include <mmdeviceapi.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr UINT WM_AUDIO_LOST = WM_APP + 10;
constexpr UINT WM_DEVICES_CHANGED = WM_APP + 11;
constexpr UINT WM_DEFAULT_DEVICE_CHANGED = WM_APP + 12;
// A MIDI program change asked for a built-in kit: the UI thread applies it.
constexpr UINT WM_KIT_REQUESTED = WM_APP + 13;

constexpr UINT_PTR kTitleTimer = 1;
constexpr UINT_PTR kRestartTimer = 2;

constexpr const wchar_t* kFrameWindowClass = L"TumbrelloApp";

struct AudioDevice {
    std::wstring id;
    std::wstring name;
};

// What the MIDI callback may touch: the engine's lock-free paths and a window to post to.
struct MidiSink {
    DrumEngine* engine = nullptr;
    std::atomic<HWND> window{nullptr};
};

// Figures the render loop keeps for the benchmark hook.
struct RenderStats {
    uint64_t periods = 0;
    uint64_t frames = 0;
    uint64_t busyNs = 0;        // wall time inside renderAudio and the conversion
    uint64_t threadCpuNs = 0;   // render threads' CPU time, added when each stream ends
};

class App final : public DrumHost, public IMMNotificationClient {
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Entry and frame window (AppWindow.cpp).
    int run(HINSTANCE instance, int showCommand);
    LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void updateTitle();
    // One message of the loop: true when the computer-keyboard pads took it.
    bool handlePadKey(const MSG& message);
    // Space: loads the kit's first groove when none is loaded, then starts or stops it.
    void toggleGroovePlay();
    // What closing the window does before the window goes: save, stop audio, MIDI, the panel.
    void closeWindowParts();

    // DrumHost.
    DrumEngine* getEngine() override { return &engine; }
    void beginEdit(int) override {}
    void setParameter(int paramId, float normalized) override;
    void endEdit(int) override {}
    void markDirty() override {}
    void refreshAllParameters() override {}
    void resizeEditor(int width, int height) override;   // AppWindow.cpp
    bool hasMixerTracks() override { return false; }
    bool showParameterMenu(int, PanelWindow&, int, int) override { return false; }
    bool sendGrooveToPianoRoll() override { return false; }
    int getOutputCount() override { return 1; }
    bool isStandalone() override { return true; }
    void addMenuItems(std::vector<MenuItem>& items) override;   // SettingsMenu.cpp
    void runMenuCommand(int id) override;
    int largestEditorScale(int percent) override;   // AppWindow.cpp

    // IMMNotificationClient: COM threads; they only post to the frame window.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override;
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override;

    // Audio output (AudioOutput.cpp). UI thread, except renderAudio on the render thread.
    void startAudio();
    void stopAudio();
    void renderAudio(float* interleaved, int frames, int channels);
    // The restart rule of a device message: delay in ms, or -1 for none.
    int restartDelayFor(UINT message) const;
    // Timer poll: true when the chosen output is back while the stream plays on another.
    bool chosenOutputReturned();
    std::wstring copyStatusText();
    RenderStats renderStats() const;

    // MIDI input (MidiInput.cpp). UI thread.
    void refreshMidiInputs();
    void openMidiInput(int index);
    void closeMidiInputs();

    // State file (StateFile.cpp). UI thread.
    bool loadStateFile();
    void saveStateFile();

    DrumEngine engine;
    ChunkedRender<1> mainPair;   // the render thread's main pair, chunk by chunk
    std::atomic<int32_t> tempoOverride{0};
    DrumPanel* panel = nullptr;
    HWND frameWindow = nullptr;
    ComHolder<IMMDeviceEnumerator> deviceEnumerator;   // carries the endpoint notifications
    std::mutex audioMutex;
    std::mutex statusMutex;
    std::thread renderThread;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> runningFlag{false};
    std::atomic<uint32_t> runningDeviceHash{0};
    std::wstring statusText;
    std::wstring lastTitle = L"Tumbrello";
    uint32_t chosenOutput = 0;
    int32_t bufferChoice = 1;
    int32_t appliedSkin = -1;
    uint32_t timerTicks = 0;
    bool keyboardPads = true;
    std::vector<AudioDevice> outputDevices;
    std::vector<uint8_t> lastSavedState;
    std::vector<std::string> midiNames;
    std::vector<bool> midiEnabled;
    std::vector<bool> midiOpened;
    std::vector<HMIDIIN> midiHandles;
    // Device id of each listed name: a device whose capabilities cannot be read is left out of
    // the names, so the index alone would open the wrong device.
    std::vector<UINT> midiDeviceIds;
    MidiSink midiSink;
    // State file path; empty when the application-data folder is unknown (no state file then).
    std::wstring stateFilePath;

private:
    friend struct RenderSession;
    void audioThreadMain(std::wstring endpointId, int buffer);
    void setStatus(const wchar_t* text);
    void postToFrame(UINT message);
    void notePeriod(uint32_t frames, int64_t ticks);

    double nsPerTick = 1.0;   // of the performance counter
    std::atomic<uint64_t> statPeriods{0};
    std::atomic<uint64_t> statFrames{0};
    std::atomic<uint64_t> statBusyNs{0};
    std::atomic<uint64_t> statThreadCpuNs{0};
};

// The audio output devices in the enumerator's order (Windows' active render endpoints); the
// default output's name into defaultName when asked for.
std::vector<AudioDevice> listOutputDevices(std::wstring* defaultName = nullptr);
AudioDevice getEndpointInfo(IMMDevice* endpoint);

// The MIDI inputs' names, with each one's device id beside it.
struct MidiInputName {
    std::string name;
    UINT deviceId;
};
std::vector<MidiInputName> listMidiInputNames();
// The setting that switches an input off: "App MIDI off " and the hash of its UTF-16 name.
std::string midiInputSwitchName(const std::string& deviceName);
void CALLBACK midiInputCallback(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);

// The state file's full path, creating its folder; "" when the application-data folder is unknown.
std::wstring getStateFilePath();
// Writes bytes to path + ".new", flushes, closes, then renames it over path; false on any failure,
// and the old file is left whole.
bool replaceFileAtomically(const std::wstring& path, const std::vector<uint8_t>& bytes);
