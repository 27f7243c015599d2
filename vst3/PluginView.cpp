// The editor view: the panel lives between attached and removed; the size follows the UI scale.
#include <windows.h>

#include <cstring>

#include "panel/DrumPanel.h"
#include "panel/UiScale.h"
#include "vst3/Module.h"
#include "vst3/Plugin.h"
#include "winpanel/WinPanel.h"

// Puts the drum panel into the window a host supplies. A view holds a reference on its plug-in
// from constructor to destructor, so the plug-in outlives the panel working on it. attached
// registers the window class if this module has none yet, then creates the panel; removed or the
// destructor closes it.
void ensurePanelWindowClass() {
    const auto module = static_cast<HINSTANCE>(moduleInstance());
    WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    if (GetClassInfoExW(module, kPanelWindowClass, &known) == 0) registerPanelWindowClass(module);
}

Plugin::View::View(Plugin* owner) : CPluginView({0, 0, getPanelWidth(), getPanelHeight()}), plugin(owner) {
    plugin->addRef();
}

// The plug-in may already point at a newer view, so its pointer is cleared only if it still names
// this one. The release comes last because it can destroy the plug-in.
Plugin::View::~View() {
    closePanel();
    if (plugin->currentView == this) plugin->currentView = nullptr;
    plugin->release();
}

// Clearing the member first makes a repeated or nested call find null, so removed followed by the
// destructor closes the panel once.
void Plugin::View::closePanel() {
    DrumPanel* open = panel;
    panel = nullptr;
    if (open != nullptr) open->close();
}

v3_result Plugin::View::isPlatformTypeSupported(const char* type) {
    return type != nullptr && std::strcmp(type, "HWND") == 0 ? vst::kResultTrue : vst::kResultFalse;
}

v3_result Plugin::View::attached(void* parent, const char* type) {
    if (isPlatformTypeSupported(type) != vst::kResultTrue || panel != nullptr || parent == nullptr) {
        return vst::kResultFalse;
    }
    ensurePanelWindowClass();
    panel = createDrumPanel(parent, plugin);   // a null panel leaves the view empty
    return CPluginView::attached(parent, type);
}

v3_result Plugin::View::removed() {
    closePanel();
    return CPluginView::removed();
}

v3_result Plugin::View::getSize(v3_view_rect* size) {
    if (size == nullptr) return vst::kInvalidArgument;
    *size = {0, 0, getPanelWidth(), getPanelHeight()};
    return vst::kResultOk;
}

v3_plugin_view** Plugin::createView(const char* name) {
    if (name == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    auto* view = new View(this);
    currentView = view;
    return view->asView();
}
