// The library's exports: the class factory and the module entry and exit a host calls.
#include <windows.h>

#include <cstring>
#include <mutex>

#include "engine/HostRules.h"
#include "vst3/Module.h"
#include "vst3/Plugin.h"
#include "vst3/sdk/CPluginFactory.h"
#include "winpanel/WinPanel.h"

namespace {

HINSTANCE instance = nullptr;

// InitDll and ExitDll nest: two hosts in one process (a DAW and a wrapper plug-in) each call the
// pair, and only the last ExitDll may take the window class away.
std::mutex entryLock;
int entryCount = 0;

// The plug-in's class id, as the four words of its FUID.
constexpr v3_tuid kPluginClassId = V3_ID(0x7B3E5A21, 0xC84D4F0E, 0x9A61D2B7, 0x3F05E8C4);

template <std::size_t N>
void copyText(char (&out)[N], const char* text) {
    std::strncpy(out, text, N - 1);
    out[N - 1] = '\0';
}

vst::CPluginFactory* makeFactory() {
    v3_factory_info info{};
    copyText(info.vendor, "Tumbrello");
    info.flags = 0x10;   // kUnicode
    auto* factory = new vst::CPluginFactory(info);
    v3_class_info_2 plugin{};
    std::memcpy(plugin.class_id, kPluginClassId, sizeof(v3_tuid));
    plugin.cardinality = 0x7FFFFFFF;   // kManyInstances
    copyText(plugin.category, "Audio Module Class");
    copyText(plugin.name, "Tumbrello");
    plugin.class_flags = 0;
    copyText(plugin.sub_categories, "Instrument|Drum");
    copyText(plugin.version, "1.0.9");
    copyText(plugin.sdk_version, "VST 3.8.1");
    factory->registerClass(plugin, Plugin::createInstance);
    return factory;
}

}  // namespace

void* moduleInstance() { return instance; }

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        instance = module;
        DisableThreadLibraryCalls(module);
    }
    // A host that never called ExitDll (or registered the class on first need) unloads the library:
    // the class would be left pointing into freed code. At process exit there is nothing to tidy.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) unregisterPanelWindowClass();
    return TRUE;
}

// Any thread. The one factory of the module; every call adds the caller's reference.
extern "C" __declspec(dllexport) void* GetPluginFactory() {
    return callCatching<void*>(nullptr, [] {
        static vst::CPluginFactory* const factory = makeFactory();
        factory->addRef();
        return factory->asFactory();
    });
}

// Host thread that loads the library, before any factory call. Always true: a class another
// call already registered is no failure.
extern "C" __declspec(dllexport) bool InitDll() {
    return callCatching(false, [] {
        std::lock_guard<std::mutex> hold(entryLock);
        if (entryCount++ == 0) ensurePanelWindowClass();
        return true;
    });
}

// Host thread that unloads the library, after the last object went.
extern "C" __declspec(dllexport) bool ExitDll() {
    return callCatching(false, [] {
        std::lock_guard<std::mutex> hold(entryLock);
        if (entryCount == 0) return false;   // more exits than entries
        if (--entryCount == 0) unregisterPanelWindowClass();
        return true;
    });
}
