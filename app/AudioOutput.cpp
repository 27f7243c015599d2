// WASAPI output: the device list, the render thread with its shared, event-driven stream, the
// format check and conversion, the status sentences and the restart rules of device changes.
#include "app/App.h"
#include "app/SystemSeams.h"
#include "engine/HostRules.h"

#include <audioclient.h>
#include <avrt.h>

#include <algorithm>
#include <new>

namespace {

// PKEY_Device_FriendlyName, defined here so no INITGUID translation unit is needed.
constexpr PROPERTYKEY kDeviceFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

constexpr DWORD kEventCallbackFlag = 0x40000;   // AUDCLNT_STREAMFLAGS_EVENTCALLBACK
constexpr DWORD kSilentBufferFlag = 2;          // AUDCLNT_BUFFERFLAGS_SILENT
// Bounds the wait when the device stops signalling, so the loop still notices stopFlag and
// stopAudio can join the thread.
constexpr DWORD kWaitMs = 200;
constexpr REFERENCE_TIME kShortFallbackDuration = 30000;   // 100-ns units: 3 ms
// Indexed by the buffer choice, in 100-ns units: 3, 10 and 40 ms.
constexpr REFERENCE_TIME kBufferDurations[3] = {30000, 100000, 400000};

const wchar_t* const kNoWindowsAudio = L"Windows audio is not available";
const wchar_t* const kNoOutput = L"No audio output found. Connect one and it is used at once";
const wchar_t* const kCannotOpen = L"The audio output could not be opened";
const wchar_t* const kUnknownFormat = L"The audio output uses a sample format Tumbrello does not know";
const wchar_t* const kCannotStart = L"The audio output could not be started";
const wchar_t* const kWentAway = L"The audio output went away. Trying again";

MixFormat mixFormatOf(const WAVEFORMATEX& w) {
    MixFormat f;
    f.formatTag = w.wFormatTag;
    f.channels = w.nChannels;
    f.sampleRate = w.nSamplesPerSec;
    f.bitsPerSample = w.wBitsPerSample;
    f.blockAlign = w.nBlockAlign;
    // The extensible structure adds 22 bytes after WAVEFORMATEX. With a smaller cbSize the
    // sub-format may not be read, and its tag stays 0.
    if (w.wFormatTag == WAVE_FORMAT_EXTENSIBLE && w.cbSize >= 22) {
        f.subFormatTag = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(w).SubFormat.Data1;
    }
    return f;
}

uint64_t threadCpuNs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Thread times are in 100-ns units: 156250 of them become 15625000 ns. They cover the thread's
    // whole life, so the caller adds them once, at its end.
    return (ticks(kernel) + ticks(user)) * 100;
}

int64_t performanceTicks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

}  // namespace

AudioDevice getEndpointInfo(IMMDevice* endpoint) {
    AudioDevice device;
    LPWSTR id = nullptr;
    if (SUCCEEDED(endpoint->GetId(&id)) && id != nullptr) device.id = id;
    // GetId allocates the string for the caller; freeing null does nothing, so a failed call needs
    // no branch.
    CoTaskMemFree(id);
    ComHolder<IPropertyStore> store;
    if (SUCCEEDED(endpoint->OpenPropertyStore(STGM_READ, store.put())) && store) {
        PROPVARIANT value;
        PropVariantInit(&value);
        // The property is used only if it really is a wide string. It is copied before
        // PropVariantClear releases the original.
        if (SUCCEEDED(store->GetValue(kDeviceFriendlyName, &value)) && value.vt == VT_LPWSTR &&
            value.pwszVal != nullptr)
            device.name = value.pwszVal;
        PropVariantClear(&value);
    }
    if (device.name.empty()) device.name = L"Audio output";
    return device;
}

std::vector<AudioDevice> listOutputDevices(std::wstring* defaultName) {
    std::vector<AudioDevice> devices;
    // Cleared up front, so the caller gets an empty name on any failure instead of an old one.
    if (defaultName != nullptr) defaultName->clear();
    ComHolder<IMMDeviceEnumerator> enumerator;
    if (FAILED(audioSystemCalls().createEnumerator(enumerator.put())) || !enumerator) return devices;
    ComHolder<IMMDeviceCollection> collection;
    if (SUCCEEDED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.put())) && collection) {
        UINT count = 0;
        if (FAILED(collection->GetCount(&count))) count = 0;
        for (UINT i = 0; i < count; ++i) {
            ComHolder<IMMDevice> endpoint;
            // An endpoint that cannot be fetched is skipped; the others keep their order.
            if (SUCCEEDED(collection->Item(i, endpoint.put())) && endpoint) {
                devices.push_back(getEndpointInfo(endpoint.get()));
            }
        }
    }
    if (defaultName != nullptr) {
        ComHolder<IMMDevice> endpoint;
        if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, endpoint.put())) && endpoint) {
            *defaultName = getEndpointInfo(endpoint.get()).name;
        }
    }
    return devices;
}

// One stream from opening to its end, on the render thread; whatever step ends it, and however,
// the destructor lets go of everything it holds.
struct RenderSession {
    App& app;
    // A reference, not a copy: the string must outlive the session. audioThreadMain's own
    // parameter does.
    const std::wstring& endpointId;
    int buffer;
    // Owned by audioThreadMain, which closes it after the session is destroyed.
    HANDLE event;
    ComHolder<IMMDeviceEnumerator> enumerator;
    ComHolder<IMMDevice> endpoint;
    ComHolder<IAudioClient> client;
    ComHolder<IAudioRenderClient> renderClient;
    WAVEFORMATEX* mixFormat = nullptr;
    HANDLE mmcss = nullptr;
    // Set only by the loop, when a running stream breaks. Failures while opening leave it false,
    // so they ask for no timed retry and just leave their status text.
    bool lost = false;
    SampleKind kind = SampleKind::Unknown;
    std::vector<float> conversion;

    RenderSession(App& owner, const std::wstring& id, int bufferChoice, HANDLE deviceEvent)
        : app(owner), endpointId(id), buffer(bufferChoice), event(deviceEvent) {}
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;
    ~RenderSession();

    void run();
    bool initialise();
    bool activateClient();
    void loop(UINT32 bufferFrames, int channels);
};

bool RenderSession::activateClient() {
    return SUCCEEDED(endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid())) && client;
}

bool RenderSession::initialise() {
    // Choice 0 tries the smallest shared-mode period the audio engine offers, through
    // IAudioClient3. Any failing step of the chain falls back to the ordinary Initialize with a
    // new client.
    if (buffer == 0) {
        ComHolder<IAudioClient3> client3;
        UINT32 defaultPeriod = 0, fundamental = 0, minimum = 0, maximum = 0;
        const bool done = SUCCEEDED(client->QueryInterface(__uuidof(IAudioClient3), client3.putVoid())) && client3 &&
                          SUCCEEDED(client3->GetSharedModeEnginePeriod(mixFormat, &defaultPeriod, &fundamental,
                                                                        &minimum, &maximum)) &&
                          SUCCEEDED(client3->InitializeSharedAudioStream(kEventCallbackFlag, minimum, mixFormat,
                                                                         nullptr));
        if (done) return true;
        // A client whose initialisation failed cannot be initialised again: start from a new one.
        client3.reset();
        client.reset();
        if (!activateClient()) return false;
    }
    // The clamp keeps an odd choice inside the table: 1 gives 10 ms, and 7 would become 2 and give
    // 40 ms.
    const REFERENCE_TIME duration = buffer == 0 ? kShortFallbackDuration : kBufferDurations[std::clamp(buffer, 0, 2)];
    return SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, kEventCallbackFlag, duration, 0, mixFormat, nullptr));
}

void RenderSession::run() {
    if (FAILED(audioSystemCalls().createEnumerator(enumerator.put())) || !enumerator) {
        enumerator.reset();
        return app.setStatus(kNoWindowsAudio);
    }
    // An empty id, or a device that cannot be found, leaves the endpoint empty, and the default
    // output is taken below.
    if (!endpointId.empty() && FAILED(enumerator->GetDevice(endpointId.c_str(), endpoint.put()))) endpoint.reset();
    // The hash of what really plays: a fallback to the default must not pass for the chosen output,
    // or the program would never move back to it.
    const bool playsRequested = static_cast<bool>(endpoint);
    if (!endpoint && (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, endpoint.put())) || !endpoint)) {
        endpoint.reset();
        return app.setStatus(kNoOutput);
    }
    if (!activateClient() || FAILED(client->GetMixFormat(&mixFormat)) || mixFormat == nullptr)
        return app.setStatus(kCannotOpen);
    const MixFormat format = mixFormatOf(*mixFormat);
    kind = sampleKindOf(format);
    // Checked before any buffer is requested, because the format decides how many bytes the loop
    // writes per frame.
    if (kind == SampleKind::Unknown) return app.setStatus(kUnknownFormat);
    if (!initialise()) return app.setStatus(kCannotOpen);
    UINT32 bufferFrames = 0;
    if (FAILED(client->SetEventHandle(event)) || FAILED(client->GetBufferSize(&bufferFrames)) || bufferFrames == 0 ||
        FAILED(client->GetService(__uuidof(IAudioRenderClient), renderClient.putVoid())) || !renderClient)
        return app.setStatus(kCannotOpen);
    if (kind != SampleKind::Float32) {
        try {
            // Room for a completely empty device buffer, the most the loop can ask for: 2 channels
            // of 480 frames need 960 floats. Float32 streams render straight into the device
            // buffer and need none.
            conversion.assign(static_cast<std::size_t>(format.channels) * bufferFrames, 0.0f);
        } catch (const std::bad_alloc&) {
            return app.setStatus(kCannotOpen);
        }
    }
    {
        // The same mutex the loop holds while rendering, so whoever holds it never sees the engine
        // change its sample rate halfway.
        std::lock_guard<std::mutex> hold(app.audioMutex);
        app.engine.prepare(format.sampleRate);
    }
    BYTE* data = nullptr;
    // The stream starts on a buffer full of silence, which gives the loop time to render its first
    // period. A failure here is ignored.
    if (SUCCEEDED(renderClient->GetBuffer(bufferFrames, &data))) renderClient->ReleaseBuffer(bufferFrames, kSilentBufferFlag);
    app.setStatus(streamStatusText(format.sampleRate, bufferFrames).c_str());
    // Stored before runningFlag, so a thread that sees the flag set also sees this stream's hash.
    // A default output is recorded as 0.
    app.runningDeviceHash.store(playsRequested ? deviceIdHash(endpointId) : 0);
    app.runningFlag.store(true);
    DWORD taskIndex = 0;
    // Null on failure: the stream then plays at the thread's normal priority, and the destructor
    // has nothing to revert.
    mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex);
    if (FAILED(client->Start())) {
        app.runningFlag.store(false);
        return app.setStatus(kCannotStart);
    }
    loop(bufferFrames, format.channels);
    client->Stop();
    if (lost) app.setStatus(kWentAway);
}

void RenderSession::loop(UINT32 bufferFrames, int channels) {
    while (!app.stopFlag.load()) {
        WaitForSingleObject(event, kWaitMs);   // a time-out counts like a signal
        // Checked again because the stop may have been requested during the wait; without this
        // another period would be rendered.
        if (app.stopFlag.load()) break;
        UINT32 queued = 0;
        if (FAILED(client->GetCurrentPadding(&queued))) {
            lost = true;
            break;
        }
        // Only the free part of the buffer may be requested. With 1056 frames in all and 576 still
        // queued, 480 are rendered; a full buffer, possible after a time-out, means waiting again.
        if (queued >= bufferFrames) continue;
        const UINT32 available = bufferFrames - queued;
        BYTE* data = nullptr;
        if (FAILED(renderClient->GetBuffer(available, &data)) || data == nullptr) {
            lost = true;
            break;
        }
        {
            std::lock_guard<std::mutex> hold(app.audioMutex);
            // Taken after the lock, so the busy time leaves out any wait for the mutex.
            const int64_t began = performanceTicks();
            if (kind == SampleKind::Float32) {
                app.renderAudio(reinterpret_cast<float*>(data), static_cast<int>(available), channels);
            } else {
                app.renderAudio(conversion.data(), static_cast<int>(available), channels);
                convertToInteger(conversion.data(), static_cast<int>(available) * channels, kind, data);
            }
            app.notePeriod(available, performanceTicks() - began);
        }
        renderClient->ReleaseBuffer(available, 0);
    }
}

// The COM objects go with their holders, the render client first.
RenderSession::~RenderSession() {
    CoTaskMemFree(mixFormat);
    // Has to run on the thread that registered; it does, as the session lives and dies on the
    // render thread.
    if (mmcss != nullptr) AvRevertMmThreadCharacteristics(mmcss);
}

// The render thread's main. A stream that fails by an exception ends like a lost one: it is
// released, and the window tries again.
void App::audioThreadMain(std::wstring endpointId, int buffer) {
    // Only a successful CoInitializeEx may be balanced by CoUninitialize.
    const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // An auto-reset event: each wait that it ends also clears it, so the loop sleeps until the
    // device signals again.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    bool lost = false;
    const bool ended = runCatching([&] {
        // The session lives inside the lambda, so its COM objects are released before the event is
        // closed and COM is shut down, also when an exception ends it.
        RenderSession session(*this, endpointId, buffer, event);
        if (event != nullptr) {
            session.run();
        } else {
            setStatus(kCannotOpen);
        }
        runningFlag.store(false);
        lost = session.lost;
    });
    if (!ended) {
        lost = true;
        // Copying the text can itself throw, and an exception leaving a thread's main function
        // would end the program.
        runCatching([&] { setStatus(kWentAway); });
    }
    // Repeated because an exception skips the same line above.
    runningFlag.store(false);
    if (event != nullptr) CloseHandle(event);
    statThreadCpuNs.fetch_add(threadCpuNs());
    if (comReady) CoUninitialize();
    // Posted last, when the flag is already false and the stream released. The restart that
    // follows joins this thread, which has nothing left to do.
    if (lost) postToFrame(WM_AUDIO_LOST);
}

void App::startAudio() {
    // The old thread must be joined first: assigning to a joinable std::thread terminates the
    // program, and resetting stopFlag early could let the old loop carry on.
    stopAudio();
    {
        std::lock_guard<std::mutex> hold(statusMutex);
        statusText.clear();
    }
    std::wstring endpointId;
    if (chosenOutput != 0) {
        for (const AudioDevice& device : listOutputDevices()) {
            // If no device matches, the id stays empty and the default output plays until
            // chosenOutputReturned sees the chosen one again.
            if (deviceIdHash(device.id) == chosenOutput) endpointId = device.id;
        }
    }
    stopFlag.store(false);
    try {
        // The thread gets its own copies of the id and buffer choice, so changed settings take
        // effect at the next start.
        renderThread = std::thread(&App::audioThreadMain, this, std::move(endpointId), bufferChoice);
    } catch (const std::exception&) {
        setStatus(kCannotOpen);
    }
}

void App::stopAudio() {
    // The flag goes up before the join, or the loop would not end. The caller must not hold
    // audioMutex, which the loop may need to finish its period, and must not be the render thread
    // itself.
    stopFlag.store(true);
    if (renderThread.joinable()) renderThread.join();
    runningFlag.store(false);
}

void App::renderAudio(float* interleaved, int frames, int channels) {
    // The groove is read only under the engine lock; when the UI holds it, the tempo of the last
    // period stays.
    {
        // The render thread never waits for the UI here, as a wait could make the output drop out.
        std::unique_lock<std::mutex> hold(engine.lock, std::try_to_lock);
        if (hold.owns_lock()) {
            double t = tempoOverride.load();
            // An override of 0 means none: a loaded groove then sets the tempo, and without one it
            // is 120. A value that isHostTempo rejects leaves the engine's tempo as it was.
            if (t == 0.0) t = engine.groove.count > 0 ? engine.groove.tempo : 120.0;
            if (isHostTempo(t)) engine.tempo = t;
        }
    }
    mainPair.render(engine, frames, [&](int offset, int n) {
        interleaveMainPair(mainPair.left(0), mainPair.right(0), n, channels,
                           interleaved + static_cast<std::size_t>(offset) * channels);
    });
}

int App::restartDelayFor(UINT message) const {
    const uint32_t running = runningDeviceHash.load();
    switch (message) {
        case WM_AUDIO_LOST: return 1000;
        case WM_DEVICES_CHANGED:
            // Left alone if it plays the default by choice or the chosen device itself. A silent
            // program, or one on a fallback (running hash 0, chosen hash set), restarts after 300
            // ms.
            return runningFlag.load() && (chosenOutput == 0 || running == chosenOutput) ? -1 : 300;
        case WM_DEFAULT_DEVICE_CHANGED:
            // A program playing its chosen output ignores the default; one that fell back to the
            // default because the chosen output is missing follows it like any other.
            return chosenOutput != 0 && runningFlag.load() && running == chosenOutput ? -1 : 300;
        default: return -1;
    }
}

bool App::chosenOutputReturned() {
    // These cheap tests come first, so the title timer lists the devices only while a fallback is
    // playing.
    if (chosenOutput == 0 || !runningFlag.load() || runningDeviceHash.load() == chosenOutput) return false;
    for (const AudioDevice& device : listOutputDevices()) {
        if (deviceIdHash(device.id) == chosenOutput) return true;
    }
    return false;
}

void App::setStatus(const wchar_t* text) {
    std::lock_guard<std::mutex> hold(statusMutex);
    statusText = text;
}

std::wstring App::copyStatusText() {
    // The render thread replaces this text while the UI reads it, so it is copied out under the
    // lock.
    std::lock_guard<std::mutex> hold(statusMutex);
    return statusText;
}

void App::notePeriod(uint32_t frames, int64_t ticks) {
    statPeriods.fetch_add(1, std::memory_order_relaxed);
    statFrames.fetch_add(frames, std::memory_order_relaxed);
    // At 10 MHz a tick is 100 ns, so 12000 ticks add 1200000 ns. The counters are independent
    // sums, so relaxed ordering is enough.
    statBusyNs.fetch_add(static_cast<uint64_t>(ticks * nsPerTick), std::memory_order_relaxed);
}

RenderStats App::renderStats() const {
    return {statPeriods.load(), statFrames.load(), statBusyNs.load(), statThreadCpuNs.load()};
}

void App::postToFrame(UINT message) {
    // Posting does not wait for the UI thread. A blocking send from the render thread could
    // deadlock with stopAudio, which waits in join.
    if (frameWindow != nullptr) PostMessageW(frameWindow, message, 0, 0);
}

HRESULT App::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
        *out = static_cast<IMMNotificationClient*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT App::OnDeviceStateChanged(LPCWSTR, DWORD) {
    postToFrame(WM_DEVICES_CHANGED);
    return S_OK;
}

HRESULT App::OnDeviceAdded(LPCWSTR) {
    postToFrame(WM_DEVICES_CHANGED);
    return S_OK;
}

HRESULT App::OnDeviceRemoved(LPCWSTR) {
    postToFrame(WM_DEVICES_CHANGED);
    return S_OK;
}

HRESULT App::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) {
    // Windows reports a new default once per role. Only the role that run asks for counts, so
    // other roles and capture devices cause no restart.
    if (flow == eRender && role == eConsole) postToFrame(WM_DEFAULT_DEVICE_CHANGED);
    return S_OK;
}

HRESULT App::OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) { return S_OK; }
