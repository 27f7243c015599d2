// A plug-in editor view: the IPlugView face, its rectangle and the host's frame.
#pragma once

#include "travesty/view.h"
#include "vst3/sdk/ComObject.h"

namespace vst {

// Host UI thread for every call.
class CPluginView : public ComObject {
public:
    explicit CPluginView(const v3_view_rect& rect);
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    // Adds no reference: a caller that hands the pointer on must add one first. The cast works
    // because a face begins with its vtable pointer.
    v3_plugin_view** asView() { return reinterpret_cast<v3_plugin_view**>(&viewFace); }

    virtual v3_result isPlatformTypeSupported(const char* type);
    virtual v3_result attached(void* parent, const char* type);
    virtual v3_result removed();
    virtual v3_result onWheel(float distance);
    virtual v3_result onKeyDown(int16_t key, int16_t keyCode, int16_t modifiers);
    virtual v3_result onKeyUp(int16_t key, int16_t keyCode, int16_t modifiers);
    virtual v3_result getSize(v3_view_rect* size);
    virtual v3_result onSize(v3_view_rect* newSize);
    virtual v3_result onFocus(v3_bool state);
    virtual v3_result setFrame(v3_plugin_frame** frame);
    virtual v3_result canResize();
    virtual v3_result checkSizeConstraint(v3_view_rect* rect);

    v3_plugin_frame** getFrame() const { return plugFrame.get(); }

protected:
    // Protected, so a view cannot live on the stack or be deleted directly; it ends through the
    // last release.
    ~CPluginView() override;

    // What getSize reports; onSize overwrites it.
    v3_view_rect rect;

private:
    ComRef<v3_plugin_frame> plugFrame;
    // Hosts hold this member's address, so it must stay put while references remain.
    Face viewFace{};
};

}  // namespace vst
