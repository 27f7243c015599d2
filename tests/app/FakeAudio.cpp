/*
 * Stands in for the Windows audio COM interfaces so that a render thread can run against endpoints
 * a test describes in a FakeAudio. Control goes the way of the real API: enumerator to device to
 * client to render client, with each object carrying an endpoint id and looking up its settings
 * again when called, so a test can change them mid-stream. All objects reach the test's state
 * through the one current pointer, and FakeAudio's mutex guards the endpoints and records shared
 * between the test and the render thread.
 */
#include "FakeAudio.h"

#include "app/SystemSeams.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Set for the lifetime of a FakeAudio. The COM objects dereference it even in their destructors,
// so they must all be released before that FakeAudio is destroyed.
FakeAudio* current = nullptr;

const GUID kPcmSubFormat = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID kFloatSubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Counts its references and deletes itself at zero; the fake counts the live ones.
template <typename Interface>
class Counted : public Interface {
public:
    Counted() { current->liveObjects.fetch_add(1); }
    virtual ~Counted() { current->liveObjects.fetch_sub(1); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Interface))) {
            *out = static_cast<Interface*>(this);
            // The caller gets a reference of its own and must release it separately from the one
            // it queried through.
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at one: whoever receives a new object already owns a reference and needs no AddRef.
    std::atomic<ULONG> refs{1};
};

// Takes no lock itself: callers hold the mutex already, and locking it again on the same thread
// would be undefined, since std::mutex is not recursive. The pointer may be used only while the
// lock is held, because a later add can move the endpoints. With duplicate ids the first one added
// wins.
FakeEndpoint* findEndpoint(const std::wstring& id) {
    for (FakeEndpoint& e : current->endpoints) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

// Hands out the buffer for one period and records what was written to it. The event pointer refers
// to the handle member inside the Client, so a handle set after GetService is still seen, and the
// Client must outlive any call to ReleaseBuffer.
class RenderClient final : public Counted<IAudioRenderClient> {
public:
    RenderClient(std::wstring endpoint, UINT32 frameBytes, HANDLE* eventHandle)
        : id(std::move(endpoint)), bytesPerFrame(frameBytes), event(eventHandle) {}
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
        // The non-zero fill makes bytes the caller forgot to write show up in lastPeriod and count
        // as sound instead of passing for silence. For 480 frames of 8 bytes the buffer is 3840
        // bytes.
        buffer.assign(static_cast<std::size_t>(frames) * bytesPerFrame, 0xCD);
        *data = buffer.data();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32, DWORD flags) override {
        // A period released with any flag, such as the silent one, leaves the records untouched,
        // so periods counts only those released with real data.
        if (flags == 0) {
            std::lock_guard<std::mutex> hold(current->mutex);
            current->lastPeriod = buffer;
            // Stays true once set, until resetRecords, so one audible period is enough however
            // many quiet ones follow.
            current->heardSound = current->heardSound ||
                                  std::any_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0; });
            // Counted last, so by the time the new number is visible the period's bytes are
            // already recorded.
            current->periods.fetch_add(1);
        }
        // Asks for the next period at once, which keeps an event-driven render loop turning
        // without a device clock.
        if (current->signalEvents && *event != nullptr) SetEvent(*event);
        return S_OK;
    }

private:
    std::wstring id;
    UINT32 bytesPerFrame;
    HANDLE* event;
    std::vector<uint8_t> buffer;
};

// One stream on one endpoint. The loss and throw counters live here, so reopening an endpoint
// starts its count again from zero.
class Client final : public Counted<IAudioClient> {
public:
    explicit Client(std::wstring endpoint) : id(std::move(endpoint)) {}
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME duration, REFERENCE_TIME,
                                         const WAVEFORMATEX*, LPCGUID) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        // Recorded before the outcome is known, so failed attempts appear in initDurations too.
        current->initDurations.push_back(duration);
        FakeEndpoint* e = findEndpoint(id);
        return e == nullptr || e->failInitialize ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        *frames = e != nullptr ? e->bufferFrames : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* queued) override {
        // Slows a loop that polls for padding, and sleeps before taking the mutex so that the test
        // is not kept waiting for it.
        Sleep(1);
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        ++periodsHere;
        // Counts calls to this method, not buffers released. With loseAfterPeriods at 3, calls one
        // to three succeed and the fourth reports the device as lost. Unplugging the endpoint has
        // the same effect on the next call.
        if (e == nullptr || !e->present || (e->loseAfterPeriods > 0 && periodsHere > e->loseAfterPeriods))
            return AUDCLNT_E_DEVICE_INVALIDATED;
        // Checked after the loss, so if both limits are passed on the same call the stream is lost
        // and nothing is thrown. The lock guard frees the mutex as the exception leaves.
        if (e->throwAfterPeriods > 0 && periodsHere > e->throwAfterPeriods) throw std::bad_alloc();
        *queued = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        if (e == nullptr) return E_FAIL;
        // The caller owns this block and frees it with CoTaskMemFree, as with the real
        // GetMixFormat. It is always the extensible size, even when the format's cbSize is 0.
        auto* copy = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
        *copy = e->format;
        *format = &copy->Format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start() override {
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        if (e == nullptr || e->failStart) return E_FAIL;
        // Reached only when the start succeeds, so a failed start leaves the previous id in place.
        current->playingId = id;
        // Fires the first event, since no buffer has yet been released to fire one.
        if (current->signalEvents && event != nullptr) SetEvent(event);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE handle) override {
        event = handle;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, __uuidof(IAudioRenderClient))) return E_NOINTERFACE;
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        if (e == nullptr) return E_FAIL;
        *out = static_cast<IAudioRenderClient*>(new RenderClient(id, e->format.Format.nBlockAlign, &event));
        return S_OK;
    }

private:
    std::wstring id;
    HANDLE event = nullptr;
    int periodsHere = 0;
};

class PropertyStore final : public Counted<IPropertyStore> {
public:
    explicit PropertyStore(std::wstring friendlyName) : name(std::move(friendlyName)) {}
    HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        PropVariantInit(value);
        // Only the pid half of the key is compared. Other keys succeed with an empty value, which
        // is how a property store reports a missing property.
        if (key.pid != 14) return S_OK;
        value->vt = VT_LPWSTR;
        // The extra character is the terminator: an 8-character name takes 18 bytes, as wchar_t is
        // 2 bytes on Windows.
        const std::size_t bytes = (name.size() + 1) * sizeof(wchar_t);
        value->pwszVal = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::memcpy(value->pwszVal, name.c_str(), bytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }

private:
    std::wstring name;
};

// Holds just the id, so a device obtained before its endpoint was unplugged or set to fail acts on
// the endpoint's state at the time of each call.
class Device final : public Counted<IMMDevice> {
public:
    explicit Device(std::wstring endpoint) : id(std::move(endpoint)) {}
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
        if (!IsEqualIID(iid, __uuidof(IAudioClient))) return E_NOINTERFACE;
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        if (e == nullptr || e->failActivate) return E_FAIL;
        // Added after the failure check, so refused activations are not listed.
        current->activations.push_back(id);
        *out = static_cast<IAudioClient*>(new Client(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** store) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        *store = new PropertyStore(e != nullptr ? e->name : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* out) override {
        const std::size_t bytes = (id.size() + 1) * sizeof(wchar_t);
        *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::memcpy(*out, id.c_str(), bytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }

private:
    std::wstring id;
};

// A snapshot of the ids present when it was made: plugging or unplugging later changes neither the
// count nor the order.
class Collection final : public Counted<IMMDeviceCollection> {
public:
    explicit Collection(std::vector<std::wstring> endpointIds) : ids(std::move(endpointIds)) {}
    HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
        *count = static_cast<UINT>(ids.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(UINT i, IMMDevice** device) override {
        if (i >= ids.size()) return E_INVALIDARG;
        *device = new Device(ids[i]);
        return S_OK;
    }

private:
    std::vector<std::wstring> ids;
};

class Enumerator final : public Counted<IMMDeviceEnumerator> {
public:
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** out) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        std::vector<std::wstring> ids;
        for (const FakeEndpoint& e : current->endpoints) {
            if (e.present) ids.push_back(e.id);
        }
        *out = new Collection(std::move(ids));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow, ERole, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        const int i = current->defaultIndex;
        // The index counts unplugged endpoints as well, so unplugging one does not shift the
        // default. If the default itself is unplugged there is no default, rather than a fallback
        // to another endpoint.
        if (i < 0 || i >= static_cast<int>(current->endpoints.size()) || !current->endpoints[i].present) {
            *out = nullptr;
            return E_NOTFOUND;
        }
        *out = new Device(current->endpoints[i].id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
        std::lock_guard<std::mutex> hold(current->mutex);
        FakeEndpoint* e = findEndpoint(id);
        if (e == nullptr || !e->present) {
            *out = nullptr;
            return E_NOTFOUND;
        }
        *out = new Device(id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
};

// Takes the place of the system's enumerator creation. With failEnumerator set it fails as if the
// COM class were not registered, so no other object can be reached.
HRESULT createFakeEnumerator(IMMDeviceEnumerator** out) {
    if (current->failEnumerator) {
        *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    *out = new Enumerator;
    return S_OK;
}

}  // namespace

// Builds a 32-bit float format. Two channels at 48000 Hz give 8 bytes per frame and 384000 bytes
// per second.
WAVEFORMATEXTENSIBLE floatFormat(WORD channels, DWORD rate) {
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = channels;
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = 32;
    f.Format.nBlockAlign = static_cast<WORD>(channels * 4);
    f.Format.nAvgBytesPerSec = rate * f.Format.nBlockAlign;
    // The number of bytes WAVEFORMATEXTENSIBLE adds after WAVEFORMATEX.
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = 32;
    f.SubFormat = kFloatSubFormat;
    return f;
}

// Builds an integer format, in the plain or extensible form. 24 bits on two channels at 48000 Hz
// give 6 bytes per frame and 288000 bytes per second.
WAVEFORMATEXTENSIBLE pcmFormat(WORD bits, WORD channels, DWORD rate, bool extensible) {
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    f.Format.nChannels = channels;
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = bits;
    f.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.Format.nAvgBytesPerSec = rate * f.Format.nBlockAlign;
    // Zero tells readers that nothing follows the plain header, so the valid bits and subformat
    // filled in below do not count for that form.
    f.Format.cbSize = extensible ? 22 : 0;
    f.Samples.wValidBitsPerSample = bits;
    f.SubFormat = kPcmSubFormat;
    return f;
}

FakeAudio::FakeAudio() {
    // Set before the seam is switched, because the fake enumerator function reads it. Only one
    // FakeAudio can be in use at a time.
    current = this;
    audioSystemCalls().createEnumerator = createFakeEnumerator;
}

FakeAudio::~FakeAudio() {
    // The system calls come back first, so no new fake object can be requested once current is
    // null.
    restoreAudioSystemCalls();
    current = nullptr;
}

// The returned reference lets a test adjust the endpoint further, but it is valid only until the
// next add, which may move the vector's storage.
FakeEndpoint& FakeAudio::add(const std::wstring& id, const std::wstring& name, WAVEFORMATEXTENSIBLE format) {
    std::lock_guard<std::mutex> hold(mutex);
    FakeEndpoint e;
    e.id = id;
    e.name = name;
    e.format = format;
    endpoints.push_back(e);
    return endpoints.back();
}

// An unknown id is ignored.
void FakeAudio::setPresent(const std::wstring& id, bool present) {
    std::lock_guard<std::mutex> hold(mutex);
    if (FakeEndpoint* e = findEndpoint(id)) e->present = present;
}

// Clears what was recorded but keeps the endpoints and their settings. liveObjects is left alone
// because objects still alive will lower it when they are released.
void FakeAudio::resetRecords() {
    std::lock_guard<std::mutex> hold(mutex);
    activations.clear();
    initDurations.clear();
    playingId.clear();
    lastPeriod.clear();
    heardSound = false;
    periods.store(0);
}

// Polls every 5 ms and calls the condition without holding the mutex, so a condition that reads
// unguarded records can lock it itself. The timeout adds up the sleeps requested, so the real wait
// can be longer.
bool FakeAudio::waitFor(bool (*condition)(FakeAudio&), int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (condition(*this)) return true;
        Sleep(5);
    }
    // A last look after the final sleep. With a timeout of 0 this is the only check made.
    return condition(*this);
}
