// What a VST3 host hands a plug-in: a host context, a component handler (with the second and third
// handler interfaces), a plug frame, byte streams, parameter changes and event lists.
#pragma once

#include <string>
#include <vector>

#include "travesty/audio_processor.h"
#include "travesty/bstream.h"
#include "travesty/edit_controller.h"
#include "travesty/events.h"
#include "travesty/host.h"
#include "travesty/view.h"
#include "vst3/sdk/ComObject.h"
#include "vst3/sdk/ExtraInterfaces.h"

// References held on a host object by others: the count beyond its owner's own one.
uint32_t foreignReferences(vst::ComObject& object);

// Has a single face, so the one pointer from asUnknown() stands for the whole object. PluginAsHost
// and the module tests pass it to initialize and then count who still holds it.
class HostContext final : public vst::ComObject {
public:
    HostContext();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    // An interface pointer here is a pointer to a pointer to a function table, so the address of
    // the face goes out, not the address of the object. No reference is added: the caller borrows
    // the pointer while the object lives.
    v3_funknown** asUnknown() { return reinterpret_cast<v3_funknown**>(&face); }
    v3_result getName(int16_t* name);
    v3_result createInstance(uint8_t* cid, uint8_t* iid, void** obj);

private:
    vst::Face face{};
};

// A context menu that records where it was popped up.
class ContextMenu final : public vst::ComObject {
public:
    ContextMenu();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_context_menu** asMenu() { return reinterpret_cast<v3_context_menu**>(&face); }
    // The menu stores no items. addItem and removeItem report success and drop what they get, so
    // the count stays 0 and getItem refuses whatever index it is given.
    int32_t getItemCount() { return 0; }
    v3_result getItem(int32_t, v3_context_menu_item*, v3_context_menu_target***) { return vst::kResultFalse; }
    v3_result addItem(const v3_context_menu_item*, v3_context_menu_target**) { return vst::kResultOk; }
    v3_result removeItem(const v3_context_menu_item*, v3_context_menu_target**) { return vst::kResultOk; }
    v3_result popup(int32_t x, int32_t y);

    // The menu test reads these fields directly and expects one popup at 10, 20.
    int popups = 0;
    int lastX = 0, lastY = 0;

private:
    vst::Face face{};
};

// Records what the plug-in reports, so that a test can compare the calls and their order
// afterwards. It answers through three faces, and offerHandler3 lets a test play a host without
// the third interface.
class ComponentHandler final : public vst::ComObject {
public:
    // One record type serves all three edit calls. Only performEdit receives a value, so `value`
    // has a meaning only where kind is 'p'.
    struct Edit {
        char kind;   // 'b' begin, 'p' perform, 'e' end
        v3_param_id id;
        double value;
    };

    ComponentHandler();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_component_handler** asHandler() { return reinterpret_cast<v3_component_handler**>(&handlerFace); }

    v3_result beginEdit(v3_param_id id);
    v3_result performEdit(v3_param_id id, double value);
    v3_result endEdit(v3_param_id id);
    v3_result restartComponent(int32_t flags);
    v3_result setDirty(v3_bool state);
    v3_result requestOpenEditor(const char*) { return vst::kResultFalse; }
    v3_result startGroupEdit() { return vst::kResultOk; }
    v3_result finishGroupEdit() { return vst::kResultOk; }
    v3_context_menu** createContextMenu(v3_plugin_view** view, const v3_param_id* id);

    // Tests clear this vector between steps, so an expected size counts only the edits made since
    // then.
    std::vector<Edit> edits;
    std::vector<int32_t> restarts;
    int dirtyCalls = 0;
    // Tests set this to false to check that the plug-in copes without a context menu from the
    // host.
    bool offerHandler3 = true;
    // Starts outside the plug-in's ids, which run from 0 to 402, so a recorded parameter cannot be
    // confused with the start value.
    v3_param_id lastMenuParam = 0xFFFFFFFF;
    // A member, not a heap object: it lives exactly as long as the handler, so references taken on
    // it have to be given back before the handler goes.
    ContextMenu menu;

    // Tests take this count before an action and compare the difference, because setting up may
    // already have caused restarts.
    int restartsWith(int32_t flag) const;

private:
    // An interface pointer must lead to its own function table, so three interfaces on one object
    // need three faces at three addresses.
    vst::Face handlerFace{};
    vst::Face handler2Face{};
    vst::Face handler3Face{};
};

class PlugFrame final : public vst::ComObject {
public:
    PlugFrame();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_plugin_frame** asFrame() { return reinterpret_cast<v3_plugin_frame**>(&face); }
    v3_result resizeView(v3_plugin_view** view, v3_view_rect* rect);

    // One rectangle for each recorded request, in order of arrival. The size of the vector also
    // shows when a resize never reached the frame.
    std::vector<v3_view_rect> resizes;

private:
    vst::Face face{};
};

// A byte stream over memory; reads deliver at most `readPiece` bytes per call.
class MemoryStream final : public vst::ComObject {
public:
    MemoryStream();
    explicit MemoryStream(std::vector<uint8_t> content);
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_bstream** asStream() { return reinterpret_cast<v3_bstream**>(&face); }

    v3_result read(void* buffer, int32_t size, int32_t* done);
    v3_result write(void* buffer, int32_t size, int32_t* done);
    v3_result seek(int64_t position, int32_t mode, int64_t* result);
    v3_result tell(int64_t* position);

    // Open to tests, which can fill the stream or look at what was written without going through
    // the interface.
    std::vector<uint8_t> bytes;
    // The parameters of seek and tell bear the same name and hide this member, so a definition
    // that keeps that name reaches the member only through `this`.
    std::size_t position = 0;
    // The start value is 1073741824 bytes, far above a saved state's size. A small value forces
    // short reads, so that the reader has to loop on the delivered count.
    int32_t readPiece = 1 << 30;

private:
    vst::Face face{};
};

class ParamQueue final : public vst::ComObject {
public:
    explicit ParamQueue(v3_param_id id);
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_param_value_queue** asQueue() { return reinterpret_cast<v3_param_value_queue**>(&face); }

    v3_param_id getParamId() { return id; }
    int32_t getPointCount() { return static_cast<int32_t>(points.size()); }
    v3_result getPoint(int32_t index, int32_t* offset, double* value);
    v3_result addPoint(int32_t offset, double value, int32_t* index);

    v3_param_id id;
    // Each pair is the sample offset, then the normalized value, in the order of addPoint's
    // arguments.
    std::vector<std::pair<int32_t, double>> points;

private:
    vst::Face face{};
};

class ParamChanges final : public vst::ComObject {
public:
    ParamChanges();
    ~ParamChanges() override;
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_param_changes** asChanges() { return reinterpret_cast<v3_param_changes**>(&face); }

    int32_t getParamCount() { return static_cast<int32_t>(queues.size()); }
    v3_param_value_queue** getParamData(int32_t index);
    v3_param_value_queue** addParamData(v3_param_id* id, int32_t* index);

    void add(v3_param_id id, int32_t offset, double value);
    void clear();

private:
    // Destroying the vector drops only these pointers, never the queues behind them.
    std::vector<ParamQueue*> queues;
    vst::Face face{};
};

class EventList final : public vst::ComObject {
public:
    EventList();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_event_list** asList() { return reinterpret_cast<v3_event_list**>(&face); }

    uint32_t getEventCount() { return static_cast<uint32_t>(events.size()); }
    // The index is signed but getEventCount is unsigned. In a mixed comparison -1 turns into
    // 4294967295, which is then out of range as well.
    v3_result getEvent(int32_t index, v3_event* event);
    v3_result addEvent(v3_event* event);

    void noteOn(int32_t offset, int16_t pitch, float velocity);
    void noteOff(int32_t offset, int16_t pitch);

    std::vector<v3_event> events;

private:
    vst::Face face{};
};

std::string narrow(const int16_t* text);
// valueOfText hands on only data(), without a length, so the end of the text must lie inside the
// vector. The vector must also outlive the call that reads it.
std::vector<int16_t> widen(const char* text);
