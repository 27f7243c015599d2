// The module as a host meets it: exports, the factory, interfaces and their reference counts,
// initialise and terminate, and what an instance leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vst3/AllocationHook.h"
#include "vst3/sdk/ExtraInterfaces.h"
#include "tests/vst3/PluginHost.h"
#include "travesty/message.h"

namespace {

// Reads the count from outside, through any face, by adding a reference and taking it back. The
// result includes the caller's own: if addRef returns 4, it is 3. foreignReferences, by contrast,
// leaves out the owner's.
uint32_t referencesOf(void* obj) {
    auto** unknown = static_cast<v3_funknown**>(obj);
    const uint32_t count = vst::addRefOf(unknown);
    vst::releaseOf(unknown);
    return count - 1;
}

}  // namespace

TEST(Vst3Module, ExportsAndFactoryInfo) {
    LoadedBundle& bundle = LoadedBundle::get();
    ASSERT_NE(bundle.module, nullptr);
    for (const char* name : {"GetPluginFactory", "InitDll", "ExitDll"}) {
        EXPECT_NE(GetProcAddress(bundle.module, name), nullptr) << name;
    }
    ASSERT_NE(bundle.factory, nullptr);
    // The step through void* avoids a direct cast between two unrelated function types.
    auto getFactory = reinterpret_cast<void* (*)()>(reinterpret_cast<void*>(GetProcAddress(bundle.module, "GetPluginFactory")));
    void* again = getFactory();
    EXPECT_EQ(again, bundle.factory) << "one factory per module";
    // Each call of the export hands out a reference, even though the factory is the same one.
    vst::releaseOf(static_cast<v3_plugin_factory**>(again));

    v3_factory_info info{};
    ASSERT_EQ(vst::methods(bundle.factory)->get_factory_info(bundle.factory, &info), vst::kResultOk);
    EXPECT_STREQ(info.vendor, "Tumbrello");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 0x10);
    EXPECT_EQ(vst::methods(bundle.factory)->num_classes(bundle.factory), 1);

    auto** factory2 = vst::queryOf<v3_plugin_factory_2>(bundle.factory, v3_plugin_factory_2_iid);
    ASSERT_NE(factory2, nullptr);
    v3_class_info_2 info2{};
    ASSERT_EQ(v3_cpp_obj(factory2)->get_class_info_2(factory2, 0, &info2), vst::kResultOk);
    EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Tumbrello");
    EXPECT_EQ(info2.class_flags, 0u);
    EXPECT_STREQ(info2.sub_categories, "Instrument|Drum");
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.0.9");
    EXPECT_STREQ(info2.sdk_version, "VST 3.8.1");
    // Index 1 is the first past the only class, so this checks the upper bound.
    EXPECT_EQ(v3_cpp_obj(factory2)->get_class_info_2(factory2, 1, &info2), vst::kInvalidArgument);
    vst::releaseOf(factory2);

    auto** factory3 = vst::queryOf<v3_plugin_factory_3>(bundle.factory, v3_plugin_factory_3_iid);
    ASSERT_NE(factory3, nullptr);
    v3_class_info_3 info3{};
    ASSERT_EQ(v3_cpp_obj(factory3)->get_class_info_utf16(factory3, 0, &info3), vst::kResultOk);
    EXPECT_EQ(narrow(info3.name), "Tumbrello");
    EXPECT_EQ(narrow(info3.sdk_version), "VST 3.8.1");
    // A class id is 16 raw bytes that may include zeros, hence memcmp and no string comparison.
    EXPECT_EQ(std::memcmp(info3.class_id, bundle.classId, sizeof(v3_tuid)), 0);
    vst::releaseOf(factory3);

    // Starts from a pointer that is not null, so the check below proves that the factory cleared
    // it and did not merely leave it alone.
    void* none = reinterpret_cast<void*>(1);
    const v3_tuid unknownClass = V3_ID(1, 2, 3, 4);
    EXPECT_NE(vst::methods(bundle.factory)->create_instance(bundle.factory, unknownClass, v3_component_iid, &none),
              vst::kResultOk);
    EXPECT_EQ(none, nullptr);
}

TEST(Vst3Module, EveryInterfaceIsAnsweredWithOneReferenceMore) {
    PluginHost plugin;
    ASSERT_NE(plugin.component, nullptr);
    // How many references PluginHost itself holds does not matter; the checks below compare with
    // this starting count.
    const uint32_t base = referencesOf(plugin.component);
    const v3_tuid* answered[] = {&v3_funknown_iid,        &v3_plugin_base_iid,      &v3_component_iid,
                                 &v3_audio_processor_iid, &v3_edit_controller_iid,  &v3_edit_controller2_iid,
                                 &v3_unit_information_iid, &v3_connection_point_iid, &v3_process_context_requirements_iid};
    // Asked of the processor and held through the loops, as the pointer that the same query must
    // give from the other faces too.
    auto** identity = vst::queryOf<v3_funknown>(plugin.processor, v3_funknown_iid);
    for (const v3_tuid* iid : answered) {
        // Nine interfaces asked of four faces make 36 queries, so an interface that is reachable
        // from one face but not from another is found.
        for (void* from : {static_cast<void*>(plugin.component), static_cast<void*>(plugin.processor),
                           static_cast<void*>(plugin.controller), static_cast<void*>(plugin.units)}) {
            void* obj = nullptr;
            auto** unknown = static_cast<v3_funknown**>(from);
            ASSERT_EQ((*unknown)->query_interface(unknown, *iid, &obj), vst::kResultOk);
            ASSERT_NE(obj, nullptr);
            // The count is read through the component whichever face was asked, which shows that
            // the faces share one count: from a base of 5 it must be 7 here.
            EXPECT_EQ(referencesOf(plugin.component), base + 2);   // `identity` and `obj`
            // COM asks for a fixed pointer only for the unknown interface; the other interfaces
            // may be answered with faces of their own.
            if (std::memcmp(*iid, v3_funknown_iid, sizeof(v3_tuid)) == 0) {
                EXPECT_EQ(obj, identity);
            }
            vst::releaseOf(static_cast<v3_funknown**>(obj));
        }
    }
    vst::releaseOf(identity);
    EXPECT_EQ(referencesOf(plugin.component), base);

    // Again not null at first: a refused query has to clear the pointer and leave the count alone.
    void* obj = reinterpret_cast<void*>(1);
    auto** unknown = reinterpret_cast<v3_funknown**>(plugin.component);
    EXPECT_EQ((*unknown)->query_interface(unknown, v3_midi_mapping_iid, &obj), vst::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(referencesOf(plugin.component), base);

    auto** requirements = vst::queryOf<v3_process_context_requirements>(plugin.component,
                                                                        v3_process_context_requirements_iid);
    ASSERT_NE(requirements, nullptr);
    // Compares the whole set, so a flag too many fails just as a missing one does.
    EXPECT_EQ(v3_cpp_obj(requirements)->get_process_context_requirements(requirements),
              static_cast<uint32_t>(V3_PROCESS_CTX_NEED_PROJECT_TIME | V3_PROCESS_CTX_NEED_TEMPO |
                                    V3_PROCESS_CTX_NEED_TRANSPORT_STATE));
    vst::releaseOf(requirements);
}

TEST(Vst3Module, TerminateReleasesTheHostsObjectsAndInitializeRepeats) {
    {
        PluginHost plugin;
        ASSERT_NE(plugin.component, nullptr);
        // One reference or more will do, as the plug-in may keep several; after terminate the
        // count must be exactly 0.
        EXPECT_GE(foreignReferences(plugin.host), 1u);
        EXPECT_GE(foreignReferences(plugin.handler), 1u);
        EXPECT_EQ(v3_cpp_obj_initialize(plugin.component, plugin.host.asUnknown()), vst::kResultFalse)
            << "a second initialize is refused";
        // PluginHost has already initialised the plug-in, so a round begins with terminate and
        // ends initialised again. Repeating it shows what would pile up: parameters registered
        // twice would give 806 and not 403.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(v3_cpp_obj_terminate(plugin.component), vst::kResultOk);
            EXPECT_EQ(foreignReferences(plugin.host), 0u);
            EXPECT_EQ(foreignReferences(plugin.handler), 0u);
            EXPECT_EQ(vst::methods(plugin.controller)->get_parameter_count(plugin.controller), 0);
            ASSERT_EQ(v3_cpp_obj_initialize(plugin.component, plugin.host.asUnknown()), vst::kResultOk);
            EXPECT_EQ(vst::methods(plugin.controller)->get_parameter_count(plugin.controller), 403);
            EXPECT_EQ(vst::methods(plugin.component)->get_bus_count(plugin.component, V3_AUDIO, V3_OUTPUT), 17);
            // terminate dropped the handler. Without handing it over again, the next round's check
            // for 0 references would pass with nothing to release.
            vst::methods(plugin.controller)->set_component_handler(plugin.controller, plugin.handler.asHandler());
        }
        plugin.start(48000.0);
        EXPECT_EQ(plugin.process(256), vst::kResultOk);
    }
}

TEST(Vst3Module, AnInstanceLeavesNoHeapBlockBehind) {
    LoadedBundle& bundle = LoadedBundle::get();
    // Without the hook nothing would be counted, and the check for 0 live blocks would mean
    // nothing.
    ASSERT_TRUE(bundle.heapHooked);
    // One whole life of an instance: creation, start, a block with a note, and a saved state.
    // `plugin` is declared first and so destroyed last, after the event list it was given.
    auto cycle = [] {
        PluginHost plugin;
        plugin.start(44100.0);
        EventList notes;
        notes.noteOn(0, 60, 1.0f);
        plugin.process(512, &notes);
        plugin.saveState();
    };
    const HeapCounts counts = countCycles(cycle);
    EXPECT_GT(counts.allocations, 0) << "the counter must see the plug-in's heap calls";
    EXPECT_EQ(counts.live, 0) << "blocks still allocated after terminate and the last release, bytes: " << counts.liveSizes;
}

namespace {

// F has to be the export's exact signature, as nothing checks it. A missing export gives null,
// which the caller must test before calling.
template <class F>
F exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The lookup goes by name and module together, so two loaded copies of the bundle, each with a
// class of this name, can be asked separately.
bool panelClassRegistered(HMODULE module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    return GetClassInfoExW(module, L"TumbrelloPanel", &windowClass) != 0;
}

// Creates the plug-in from a module's factory, attaches its editor to a host window and reports
// whether the panel's window came up.
bool editorOpensFrom(HMODULE module) {
    auto** factory = static_cast<v3_plugin_factory**>(exportOf<void* (*)()>(module, "GetPluginFactory")());
    if (factory == nullptr) return false;
    v3_class_info info{};
    void* obj = nullptr;
    bool opened = false;
    if (vst::methods(factory)->get_class_info(factory, 0, &info) == vst::kResultOk &&
        vst::methods(factory)->create_instance(factory, info.class_id, v3_component_iid, &obj) == vst::kResultOk) {
        auto** component = static_cast<v3_component**>(obj);
        // Declared in the same block as the calls that end the component, so the host object
        // outlives the references the plug-in holds until terminate.
        HostContext host;
        v3_cpp_obj_initialize(component, host.asUnknown());
        auto** controller = vst::queryOf<v3_edit_controller>(component, v3_edit_controller_iid);
        v3_plugin_view** view =
            controller != nullptr ? vst::methods(controller)->create_view(controller, "editor") : nullptr;
        if (view != nullptr) {
            // This inner block puts the end of the window after removed and the view's release, so
            // the view never loses its parent while attached.
            HostWindow window;
            // The panel's window is looked for only if attaching succeeded; removed is called in
            // either case.
            opened = vst::methods(view)->attached(view, window.hwnd, "HWND") == vst::kResultOk &&
                     window.panelWindow() != nullptr;
            vst::methods(view)->removed(view);
            vst::releaseOf(view);
        }
        vst::releaseOf(controller);
        // terminate comes after the view and the controller face are given back and before the
        // component's last reference, while there is still an object to call.
        v3_cpp_obj_terminate(component);
        vst::releaseOf(component);
    }
    vst::releaseOf(factory);
    return opened;
}

}  // namespace

// Two hosts in one process each enter and leave the module: every InitDll succeeds, and the editor
// keeps its window class until the last ExitDll.
TEST(Vst3Module, InitDllAndExitDllNest) {
    LoadedBundle& bundle = LoadedBundle::get();   // the first InitDll has run
    ASSERT_NE(bundle.module, nullptr);
    auto initDll = exportOf<bool (*)()>(bundle.module, "InitDll");
    auto exitDll = exportOf<bool (*)()>(bundle.module, "ExitDll");
    ASSERT_NE(initDll, nullptr);
    ASSERT_NE(exitDll, nullptr);
    // The bundle's own entry makes one, these two make three, and the two exits lead back to one.
    // A module that cleaned up at the first ExitDll would fail the class check below.
    EXPECT_TRUE(initDll()) << "a second host's entry";
    EXPECT_TRUE(initDll()) << "a third";
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(panelClassRegistered(bundle.module)) << "the first host is still inside";
    EXPECT_TRUE(editorOpensFrom(bundle.module));
    // The first host's ExitDll, after the last test, takes the class away (BundleUnload).
}

// InitDll is optional: a copy of the bundle loaded without it still opens its editor, and
// unloading it leaves no window class behind.
TEST(Vst3Module, AnEditorOpensInAHostThatNeverCallsInitDll) {
    // Loading the same path again would return the module already in the process. A copy under
    // another name gets its own handle and its own static data, untouched by the InitDll of the
    // shared bundle.
    const std::wstring copy = bundlePath() + L".copy.vst3";
    ASSERT_TRUE(CopyFileW(bundlePath().c_str(), copy.c_str(), FALSE));
    HMODULE module = LoadLibraryW(copy.c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module, LoadedBundle::get().module) << "a module of its own";
    // Shows that loading alone registers nothing, so the class found after the editor opened must
    // come from opening it.
    EXPECT_FALSE(panelClassRegistered(module));
    EXPECT_TRUE(editorOpensFrom(module));
    EXPECT_TRUE(panelClassRegistered(module)) << "registered on first need";
    // This undoes the only LoadLibraryW, so the code leaves the process, and no plug-in object may
    // be alive by now; editorOpensFrom has released all it took.
    EXPECT_TRUE(FreeLibrary(module));
    // Windows does not unregister a DLL's window classes when it unloads, and one left behind
    // would point to a window procedure that is gone. The handle serves only as a search key here.
    EXPECT_FALSE(panelClassRegistered(module)) << "unregistered as the library goes";
    // Comes last because Windows does not delete the file of a library that is still loaded.
    DeleteFileW(copy.c_str());
}
