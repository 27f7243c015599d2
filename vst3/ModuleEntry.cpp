// The library's exports: the class factory and the module entry and exit a host calls.
#include <windows.h>

#include <cstring>

#include "vst3/Module.h"
#include "vst3/Plugin.h"
#include "vst3/sdk/CPluginFactory.h"
#include "winpanel/WinPanel.h"

namespace {

HINSTANCE instance = nullptr;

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

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        instance = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

// Any thread. The one factory of the module; every call adds the caller's reference.
extern "C" __declspec(dllexport) void* GetPluginFactory() {
    try {
        static vst::CPluginFactory* const factory = makeFactory();
        factory->addRef();
        return factory->asFactory();
    } catch (...) {
        return nullptr;
    }
}

// Host thread that loads the library, before any factory call.
extern "C" __declspec(dllexport) bool InitDll() {
    try {
        return registerPanelWindowClass(instance) != 0;
    } catch (...) {
        return false;
    }
}

// Host thread that unloads the library, after the last object went.
extern "C" __declspec(dllexport) bool ExitDll() {
    try {
        unregisterPanelWindowClass();
        return true;
    } catch (...) {
        return false;
    }
}
