// Loading the bundle and driving an instance.
#include "tests/vst3/PluginHost.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/vst3/AllocationHook.h"

namespace {

// An absolute Unix path gets the drive Z:, where Wine maps the Unix root by default, and slashes
// become backslashes: "/tmp/a" turns into "Z:\tmp\a". Characters are widened one by one, so the
// path has to be plain ASCII.
std::wstring windowsPath(const char* path) {
    std::wstring out;
    if (path[0] == '/') out = L"Z:";
    for (const char* p = path; *p != '\0'; ++p) out += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return out;
}

// GetProcAddress hands out a generic function pointer: go through void* to the real type.
template <class F>
F entryPoint(HMODULE module, const char* name) {
    // A name the module does not export gives null, which callers test before the call.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Gives another interface of the same object. The reference that comes with it is held by
// PluginHost and released in its destructor.
template <class T>
T** query(void* obj, const v3_tuid iid) {
    return vst::queryOf<T>(static_cast<v3_funknown**>(obj), iid);
}

// After the last test, the host's unload: ExitDll unregisters the panel's window class.
class BundleUnload : public ::testing::Environment {
public:
    // The order matters: the factory is released while the module's code is still there, ExitDll
    // runs next, and FreeLibrary comes last. A failed load leaves no module and nothing to undo.
    void TearDown() override {
        LoadedBundle& bundle = LoadedBundle::get();
        if (bundle.module == nullptr) return;
        WNDCLASSEXW windowClass{};
        // GetClassInfoExW needs the structure's size filled in before the call.
        windowClass.cbSize = sizeof(windowClass);
        EXPECT_TRUE(GetClassInfoExW(bundle.module, L"TumbrelloPanel", &windowClass)) << "registered by InitDll";
        vst::releaseOf(bundle.factory);
        auto exitDll = entryPoint<bool (*)()>(bundle.module, "ExitDll");
        ASSERT_NE(exitDll, nullptr);
        EXPECT_TRUE(exitDll());
        // Asked before FreeLibrary, while the module handle is still valid.
        EXPECT_FALSE(GetClassInfoExW(bundle.module, L"TumbrelloPanel", &windowClass));
        EXPECT_TRUE(FreeLibrary(bundle.module));
        // Clears the module handle and factory pointer, which no longer refer to anything loaded.
        bundle = LoadedBundle{};
    }
};
// The constant exists for its initializer, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object and deletes it.
const ::testing::Environment* const unload = ::testing::AddGlobalTestEnvironment(new BundleUnload);

}  // namespace

std::wstring bundlePath() { return windowsPath(TUMBRELLO_VST3_BUNDLE); }

LoadedBundle& LoadedBundle::get() {
    // The lambda runs on the first call only, and its result is kept even when loading fails. A
    // failure part of the way returns what was reached so far, perhaps a module without a factory,
    // so users test the factory. heapHooked stays false on each early return.
    static LoadedBundle bundle = [] {
        LoadedBundle b;
        b.module = LoadLibraryW(bundlePath().c_str());
        if (b.module == nullptr) return b;
        auto initDll = entryPoint<bool (*)()>(b.module, "InitDll");
        auto getFactory = entryPoint<void* (*)()>(b.module, "GetPluginFactory");
        if (initDll == nullptr || getFactory == nullptr || !initDll()) return b;
        b.factory = static_cast<v3_plugin_factory**>(getFactory());
        if (b.factory == nullptr) return b;
        v3_class_info info{};
        // The first class of the factory is the one each PluginHost creates.
        if (vst::methods(b.factory)->get_class_info(b.factory, 0, &info) == vst::kResultOk) {
            std::memcpy(b.classId, info.class_id, sizeof(v3_tuid));
        }
        b.heapHooked = hookModuleHeap(b.module);
        return b;
    }();
    return bundle;
}

PluginHost::PluginHost() : storage(static_cast<std::size_t>(kBusCount) * 2 * kMaxTestFrames) {
    for (int b = 0; b < kBusCount; ++b) {
        // All channels share one block, kMaxTestFrames apart. The right channel of bus 3 starts at
        // (2 * 3 + 1) * 8192 = 57344.
        for (int c = 0; c < 2; ++c) channels[b][c] = storage.data() + (2 * b + c) * kMaxTestFrames;
        buses[b].num_channels = 2;
        // Points into this very object, one reason why a PluginHost must not be copied.
        buses[b].channel_buffers_32 = channels[b];
    }
    LoadedBundle& bundle = LoadedBundle::get();
    if (bundle.factory == nullptr) {
        ADD_FAILURE() << "the bundle did not load";
        // A constructor cannot return an error, so the interface pointers stay null and tests
        // assert on them before going on.
        return;
    }
    void* obj = nullptr;
    if (vst::methods(bundle.factory)->create_instance(bundle.factory, bundle.classId, v3_component_iid, &obj) !=
            vst::kResultOk || obj == nullptr) {
        ADD_FAILURE() << "no component";
        return;
    }
    component = static_cast<v3_component**>(obj);
    // Initialized before the other interfaces are queried and used.
    EXPECT_EQ(v3_cpp_obj_initialize(component, host.asUnknown()), vst::kResultOk);
    processor = query<v3_audio_processor>(component, v3_audio_processor_iid);
    controller = query<v3_edit_controller>(component, v3_edit_controller_iid);
    units = query<v3_unit_information>(component, v3_unit_information_iid);
    if (processor == nullptr || controller == nullptr || units == nullptr) {
        ADD_FAILURE() << "an interface is missing";
        return;
    }
    vst::methods(controller)->set_component_handler(controller, handler.asHandler());
}

// Undoes the set-up backwards: stop processing, detach the handler, terminate, then release. The
// component goes last so that its count can prove nothing else holds the plug-in. The handler and
// host context are members and outlive this body.
PluginHost::~PluginHost() {
    if (component == nullptr) return;
    if (started) stop();
    if (controller != nullptr) vst::methods(controller)->set_component_handler(controller, nullptr);
    v3_cpp_obj_terminate(component);
    vst::releaseOf(units);
    vst::releaseOf(controller);
    vst::releaseOf(processor);
    EXPECT_EQ(vst::releaseOf(component), 0u) << "the host's last release must free the plug-in";
}

void PluginHost::start(double rate, int maxBlock) {
    // VST3 expects the set-up while the component is inactive, so this comes before set_active.
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, maxBlock, rate};
    EXPECT_EQ(vst::methods(processor)->setup_processing(processor, &setup), vst::kResultOk);
    EXPECT_EQ(vst::methods(component)->set_active(component, 1), vst::kResultOk);
    vst::methods(processor)->set_processing(processor, 1);
    started = true;
}

// The reverse order of start: processing ends before the component is deactivated.
void PluginHost::stop() {
    vst::methods(processor)->set_processing(processor, 0);
    EXPECT_EQ(vst::methods(component)->set_active(component, 0), vst::kResultOk);
    started = false;
}

// Runs one block. frames may be 0 but not above kMaxTestFrames, as a longer fill would run into
// the next channel. Null events, params or context reach the plug-in as null.
v3_result PluginHost::process(int frames, EventList* events, ParamChanges* params, v3_process_context* context,
                              int32_t mode) {
    v3_process_data data{};
    data.process_mode = mode;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_output_buses = outputBusCount;
    data.outputs = buses;
    data.input_params = params != nullptr ? params->asChanges() : nullptr;
    data.input_events = events != nullptr ? events->asList() : nullptr;
    data.ctx = context;
    for (int b = 0; b < outputBusCount; ++b) {
        // Fills the outputs with a value far from silence, so samples the plug-in leaves unwritten
        // are noticed. The silence flags below get a leftover pattern for the same reason.
        for (int c = 0; c < 2 && frames > 0; ++c) std::fill(channels[b][c], channels[b][c] + frames, 7.0f);
        buses[b].channel_silence_bitset = 0x5a;
    }
    return vst::methods(processor)->process(processor, &data);
}

void PluginHost::activateOutput(int bus, bool on) {
    EXPECT_EQ(vst::methods(component)->activate_bus(component, V3_AUDIO, V3_OUTPUT, bus, on ? 1 : 0), vst::kResultTrue);
}

// The copy stays valid after the next process call and after the host is gone.
std::vector<float> PluginHost::mainLeft(int frames) const { return {channels[0][0], channels[0][0] + frames}; }

double PluginHost::paramValue(v3_param_id id) { return vst::methods(controller)->get_parameter_normalised(controller, id); }

v3_result PluginHost::setParam(v3_param_id id, double normalized) {
    return vst::methods(controller)->set_parameter_normalised(controller, id, normalized);
}

std::string PluginHost::paramText(v3_param_id id, double normalized) {
    v3_str_128 text{};
    if (vst::methods(controller)->get_parameter_string_for_value(controller, id, normalized, text) != vst::kResultOk) {
        // A visible marker that fails a text comparison, where an empty string might pass for a
        // real answer.
        return "<error>";
    }
    return narrow(text);
}

std::vector<uint8_t> PluginHost::saveState() {
    MemoryStream stream;
    EXPECT_EQ(vst::methods(component)->get_state(component, stream.asStream()), vst::kResultOk);
    return stream.bytes;
}

// Takes the bytes by value, so a caller can load the same saved state again.
v3_result PluginHost::loadState(std::vector<uint8_t> bytes) {
    MemoryStream stream(std::move(bytes));
    return vst::methods(component)->set_state(component, stream.asStream());
}

HostWindow::HostWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TumbrelloTestHost";
    RegisterClassW(&windowClass);   // fails harmlessly when registered before
    // Larger than the panel at 150 %, which ViewTest expects to be 1560 x 1062.
    hwnd = CreateWindowExW(0, L"TumbrelloTestHost", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1700, 1150,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HostWindow::~HostWindow() { DestroyWindow(hwnd); }

// Searches the direct children by class name, so it finds the panel without help from the view.
HWND HostWindow::panelWindow() const { return FindWindowExW(hwnd, nullptr, L"TumbrelloPanel", nullptr); }

void pumpMessages(int ms) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    // The signed difference keeps working when the tick count wraps around to 0. The inner loop
    // empties the queue each time, and the short sleep keeps the wait from using a full core.
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

int firstSoundingFrame(const std::vector<float>& samples, float threshold) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The threshold itself still counts as silence; only a larger magnitude of either sign is
        // a sound.
        if (std::fabs(samples[i]) > threshold) return static_cast<int>(i);
    }
    return -1;
}
