// The plug-in as the editor panel's host, in process: edits reach the engine, the parameter
// objects and the host's handler; dirty, refresh, resize and the host's context menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "engine/BuiltinKits.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/vst3/HostObjects.h"
#include "vst3/DrumParam.h"
#include "vst3/Plugin.h"

// The library's module handle, which the bundle's entry keeps; here the test program's.
void* moduleInstance() { return GetModuleHandleW(nullptr); }

namespace {

// Creates the plug-in directly instead of loading the bundle, so a test can call the DrumHost side
// that a panel uses and watch the handler that a host supplies. SetUp and TearDown mirror each
// other: initialize, then set the handler; clear the handler, then terminate and release.
class PluginAsHost : public ::testing::Test {
protected:
    void SetUp() override {
        object = Plugin::createInstance(nullptr);
        // The factory function's result is kept as a ComObject for the final release, while the
        // cast gives access to the plug-in's own methods. Both pointers mean the same object and
        // hold one reference together.
        plugin = dynamic_cast<Plugin*>(object);
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(plugin->initialize(host.asUnknown()), vst::kResultOk);
        plugin->setComponentHandler(handler.asHandler());
    }
    void TearDown() override {
        // The plug-in must let go of the handler while it still exists; gtest destroys the
        // fixture's members only after TearDown.
        plugin->setComponentHandler(nullptr);
        plugin->terminate();
        // release returns the count that remains, so 0 proves that neither the test nor the
        // plug-in kept a reference to the instance.
        EXPECT_EQ(object->release(), 0u);
    }

    HostContext host;
    ComponentHandler handler;
    vst::ComObject* object = nullptr;
    Plugin* plugin = nullptr;
    // The size equals the panel's at a scale of 1.0: 1040 by 708.
    FakePanelWindow window{1040, 708, nullptr};
};

}  // namespace

TEST_F(PluginAsHost, AnEditReachesEngineControllerAndHost) {
    DrumHost& drumHost = *plugin;
    drumHost.beginEdit(16);
    drumHost.setParameter(16, 0.25f);
    drumHost.endEdit(16);
    EXPECT_FLOAT_EQ(drumHost.getEngine()->getHostParameterNormalized(16), 0.25f);
    // 0.25 has an exact binary form, so the way from float to double loses nothing and the strict
    // comparison holds.
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(16), 0.25);
    ASSERT_EQ(handler.edits.size(), 3u);
    EXPECT_EQ(handler.edits[0].kind, 'b');
    EXPECT_EQ(handler.edits[1].kind, 'p');
    EXPECT_EQ(handler.edits[1].id, 16u);
    EXPECT_DOUBLE_EQ(handler.edits[1].value, 0.25);
    EXPECT_EQ(handler.edits[2].kind, 'e');

    // Taken before the FX change, so the later checks can ask for exactly one and then two
    // restarts more.
    const int restarts = handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);
    handler.edits.clear();
    // The master values change too, but only the FX parameter itself is reported as an edit. The
    // host learns of the others through one restart with the values-changed flag.
    drumHost.setParameter(kFxStateHostParam, 1.0f);   // "Big" rewrites the master values
    ASSERT_EQ(handler.edits.size(), 1u);
    EXPECT_EQ(handler.edits[0].id, 402u) << "the FX state's tag";
    // The FX parameter has 3 steps, so the normalized value 1.0 selects state 1.0 * 3 = 3.
    EXPECT_EQ(drumHost.getEngine()->kit.fxStateIndex(), 3);
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(402), 1.0);
    EXPECT_EQ(handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), restarts + 1);

    drumHost.markDirty();
    EXPECT_EQ(handler.dirtyCalls, 1);
    drumHost.refreshAllParameters();
    EXPECT_EQ(handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), restarts + 2);
    EXPECT_EQ(drumHost.getOutputCount(), 17);
    EXPECT_FALSE(drumHost.isStandalone());
    EXPECT_FALSE(drumHost.hasMixerTracks());
    EXPECT_FALSE(drumHost.sendGrooveToPianoRoll());
}

TEST_F(PluginAsHost, ResizeAndContextMenuGoThroughTheOpenView) {
    DrumHost& drumHost = *plugin;
    EXPECT_FALSE(drumHost.showParameterMenu(20, window, 10, 20)) << "no view";
    drumHost.resizeEditor(1300, 885);   // no view: nothing to tell

    v3_plugin_view** view = plugin->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    vst::methods(view)->set_frame(view, frame.asFrame());
    drumHost.resizeEditor(1300, 885);
    // One entry, not two: the resize made before the view existed was dropped, not saved up for
    // the frame.
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right, 1300);
    EXPECT_EQ(frame.resizes[0].bottom, 885);

    EXPECT_TRUE(drumHost.showParameterMenu(20, window, 10, 20));
    EXPECT_EQ(handler.lastMenuParam, 20u);
    EXPECT_EQ(handler.menu.popups, 1);
    EXPECT_EQ(handler.menu.lastX, 10);
    EXPECT_EQ(handler.menu.lastY, 20);
    EXPECT_EQ(foreignReferences(handler.menu), 0u) << "the menu is released after its popup";

    handler.offerHandler3 = false;
    EXPECT_FALSE(drumHost.showParameterMenu(20, window, 10, 20)) << "the panel shows its own menu";
    // The frame is a local object, so the view has to forget it before the frame goes out of
    // scope.
    vst::methods(view)->set_frame(view, nullptr);
    EXPECT_EQ(vst::releaseOf(view), 0u);
    drumHost.resizeEditor(1040, 708);
    // The frame still holds only the first resize, so neither it nor the released view was used
    // again.
    EXPECT_EQ(frame.resizes.size(), 1u) << "the released view is forgotten";
}

// The editor makes the kit an own one ("Save kit as", a new category): only the kit's name and
// category change, no parameter. The Kit list still shows the kit it was, and choosing that kit
// must bring it back; an edit that leaves the kit built-in is no reason to reload it.
TEST_F(PluginAsHost, AKitTheEditorMadeOwnCanBeLeftForTheKitItShows) {
    DrumHost& drumHost = *plugin;
    DrumEngine& engine = *drumHost.getEngine();
    ASSERT_EQ(engine.kit.builtinIndex(), 0);

    engine.kit.pads[0].layers[0].values[LayerRow::Decay] = 0.123f;   // a value no host sees
    drumHost.markDirty();
    plugin->runSafePoint();
    plugin->setParamNormalized(kKitTag, 0.0);   // the host repeating what it shows
    EXPECT_FLOAT_EQ(engine.kit.pads[0].layers[0].values[LayerRow::Decay], 0.123f) << "the edited kit stays";

    {
        std::lock_guard<std::mutex> hold(engine.lock);
        std::snprintf(engine.kit.name, sizeof(engine.kit.name), "%s", "Mine");
        engine.kit.category = 2;
    }
    drumHost.markDirty();
    plugin->runSafePoint();
    plugin->setParamNormalized(kKitTag, 0.0);
    EXPECT_EQ(engine.kit.builtinIndex(), 0) << "choosing the kit the list shows loads it";
    EXPECT_FLOAT_EQ(engine.kit.pads[0].layers[0].values[LayerRow::Decay],
                    buildBuiltinKit(0).pads[0].layers[0].values[LayerRow::Decay]);
}
