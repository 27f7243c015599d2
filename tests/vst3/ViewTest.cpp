// The editor view in a host window: only "editor" makes one, its size follows the UI scale, the
// panel's window lives from attached to removed, and a released view closes what it holds.
#include <gtest/gtest.h>

#include "tests/support/SavedSetting.h"
#include "tests/vst3/PluginHost.h"

namespace {

// The caller owns the returned view and gives it back with releaseOf.
v3_plugin_view** createView(PluginHost& plugin, const char* name) {
    return vst::methods(plugin.controller)->create_view(plugin.controller, name);
}

// Reads the count by adding a reference and dropping it again: with 4 held, addRefOf returns 5 and
// the result is 4.
uint32_t referencesOf(v3_component** component) {
    const uint32_t count = vst::addRefOf(component);
    vst::releaseOf(component);
    return count - 1;
}

}  // namespace

TEST(Vst3View, OnlyTheEditorNameMakesAView) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    // Near misses in case, length and trailing blank show that the name is compared exactly.
    for (const char* name : {"Editor", "editor ", "edit", ""}) EXPECT_EQ(createView(plugin, name), nullptr) << name;
    EXPECT_EQ(createView(plugin, nullptr), nullptr);
}

TEST(Vst3View, AttachedAtTheUiScaleRemovedAndAttachedAgain) {
    SavedSetting scale(L"Scale", 150);   // read once per process, by the first view
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    // Taken before the view exists, as the baseline for the two reference checks below.
    const uint32_t before = referencesOf(plugin.component);
    v3_plugin_view** view = createView(plugin, "editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(referencesOf(plugin.component), before + 1) << "the view holds the plug-in";
    auto* v = vst::methods(view);
    EXPECT_EQ(v->is_platform_type_supported(view, "HWND"), vst::kResultTrue);
    EXPECT_EQ(v->is_platform_type_supported(view, "X11EmbedWindowID"), vst::kResultFalse);
    v3_view_rect rect{};
    ASSERT_EQ(v->get_size(view, &rect), vst::kResultOk);
    // The panel's 1040 x 708 at 150 %: 1040 * 1.5 = 1560 and 708 * 1.5 = 1062.
    EXPECT_EQ(rect.right - rect.left, 1560);
    EXPECT_EQ(rect.bottom - rect.top, 1062);
    EXPECT_EQ(v->get_size(view, nullptr), vst::kInvalidArgument);
    EXPECT_EQ(v->can_resize(view), vst::kResultFalse);

    PlugFrame frame;
    EXPECT_EQ(v->set_frame(view, frame.asFrame()), vst::kResultOk);
    HostWindow host;
    ASSERT_NE(host.hwnd, nullptr);
    // The window handle is valid here, so it is the platform type alone that must lead to the
    // refusal, and no panel may appear.
    EXPECT_EQ(v->attached(view, host.hwnd, "NSView"), vst::kResultFalse);
    EXPECT_EQ(host.panelWindow(), nullptr);
    // The second round shows that a removed view can be attached again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(v->attached(view, host.hwnd, "HWND"), vst::kResultOk);
        EXPECT_EQ(v->attached(view, host.hwnd, "HWND"), vst::kResultFalse) << "a second attach is refused";
        HWND panel = host.panelWindow();
        ASSERT_NE(panel, nullptr) << "round " << round;
        RECT client{};
        GetClientRect(panel, &client);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        EXPECT_EQ(client.right, 1560);
        EXPECT_EQ(client.bottom, 1062);
        pumpMessages(150);   // the panel's timer ticks and paints
        EXPECT_TRUE(IsWindow(panel));
        EXPECT_EQ(v->removed(view), vst::kResultOk);
        EXPECT_FALSE(IsWindow(panel)) << "removed closes the panel";
    }
    // The view must let go of the frame here, before the references to it are counted.
    EXPECT_EQ(v->set_frame(view, nullptr), vst::kResultOk);
    EXPECT_EQ(foreignReferences(frame), 0u);
    // A count of 0 means the view is gone, and with it the reference it held on the plug-in, which
    // the next check confirms.
    EXPECT_EQ(vst::releaseOf(view), 0u);
    EXPECT_EQ(referencesOf(plugin.component), before);
}

TEST(Vst3View, ReleasingAnAttachedViewClosesItsPanel) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    HostWindow host;
    v3_plugin_view** view = createView(plugin, "editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(vst::methods(view)->attached(view, host.hwnd, "HWND"), vst::kResultOk);
    HWND panel = host.panelWindow();
    ASSERT_NE(panel, nullptr);
    plugin.start(44100.0);
    EventList note;
    note.noteOn(0, 60, 1.0f);
    plugin.process(512, &note);   // processing while the editor is open
    pumpMessages(100);
    // removed is deliberately not called: the last release has to close the panel itself, here
    // while the plug-in is still started.
    EXPECT_EQ(vst::releaseOf(view), 0u);
    EXPECT_FALSE(IsWindow(panel));
}
