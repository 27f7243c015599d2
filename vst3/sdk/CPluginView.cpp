// The view face and its default answers.
#include "vst3/sdk/CPluginView.h"

namespace vst {

namespace {

using V = CPluginView;

// Gives a view its host-facing table and neutral defaults, so a derived view overrides only what
// it needs. The table names the base members, but they are virtual, so a host call lands in the
// override, as with attached in Plugin::View. Entry order is the interface's slot order and must
// not change.
const v3_plugin_view_cpp viewTable = {
    unknownEntries<V>(),
    {ResultThunk<&V::isPlatformTypeSupported>::call, ResultThunk<&V::attached>::call,
     ResultThunk<&V::removed>::call, ResultThunk<&V::onWheel>::call, ResultThunk<&V::onKeyDown>::call,
     ResultThunk<&V::onKeyUp>::call, ResultThunk<&V::getSize>::call, ResultThunk<&V::onSize>::call,
     ResultThunk<&V::onFocus>::call, ResultThunk<&V::setFrame>::call, ResultThunk<&V::canResize>::call,
     ResultThunk<&V::checkSizeConstraint>::call},
};

}  // namespace

CPluginView::CPluginView(const v3_view_rect& initial) : rect(initial) { bindFace(viewFace, &viewTable, this); }

CPluginView::~CPluginView() = default;

v3_result CPluginView::queryInterface(const v3_tuid iid, void** obj) {
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_view_iid)) return answerWith(*this, viewFace, obj);
    *obj = nullptr;
    return kNoInterface;
}

// Refuses every window type; a derived view has to name the ones it can attach to.
v3_result CPluginView::isPlatformTypeSupported(const char*) { return kResultFalse; }

v3_result CPluginView::attached(void*, const char*) { return kResultOk; }
v3_result CPluginView::removed() { return kResultOk; }

// kResultFalse reports wheel and key input as not handled.
v3_result CPluginView::onWheel(float) { return kResultFalse; }
v3_result CPluginView::onKeyDown(int16_t, int16_t, int16_t) { return kResultFalse; }
v3_result CPluginView::onKeyUp(int16_t, int16_t, int16_t) { return kResultFalse; }

v3_result CPluginView::getSize(v3_view_rect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

// Stores the host's rectangle unchecked for the base getSize to return; a view that overrides
// getSize, as Plugin::View does, does not report it.
v3_result CPluginView::onSize(v3_view_rect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    rect = *newSize;
    return kResultOk;
}

v3_result CPluginView::onFocus(v3_bool) { return kResultFalse; }

v3_result CPluginView::setFrame(v3_plugin_frame** frame) {
    plugFrame.share(frame);
    return kResultOk;
}

// The view declares a fixed size towards the host, and the constraint query accordingly adjusts
// nothing.
v3_result CPluginView::canResize() { return kResultFalse; }
v3_result CPluginView::checkSizeConstraint(v3_view_rect*) { return kResultFalse; }

}  // namespace vst
