// The host objects' faces and behaviour.
#include "tests/vst3/HostObjects.h"

#include <algorithm>
#include <cstring>

using vst::ResultThunk;
using vst::Thunk;
using vst::unknownEntries;

namespace {

// Deriving from v3_funknown puts its three entries ahead of the interface's own, so the whole is
// one run of function pointers, as a caller of the binary interface expects. The same holds for
// the three structs below.
struct HostApplicationTable : v3_funknown {
    v3_host_application app;
};
struct HandlerTable : v3_funknown {
    v3_component_handler handler;
};
struct Handler2Table : v3_funknown {
    v3_component_handler2 handler2;
};
struct StreamTable : v3_funknown {
    v3_bstream stream;
};

// The tables are filled by position, so the order must be that of the slots in the travesty
// structs. Two entries of like signature that changed places, such as beginEdit and endEdit, would
// still compile and call the wrong method. One constant table serves all objects of its class.
const HostApplicationTable hostTable = {
    unknownEntries<HostContext>(),
    {ResultThunk<&HostContext::getName>::call, ResultThunk<&HostContext::createInstance>::call},
};
// A slot that returns a count has no result code to fail with, so its Thunk names a plain value,
// here 0; slots that return a pointer name nullptr further down.
const v3_context_menu_cpp menuTable = {
    unknownEntries<ContextMenu>(),
    {Thunk<&ContextMenu::getItemCount, 0>::call, ResultThunk<&ContextMenu::getItem>::call,
     ResultThunk<&ContextMenu::addItem>::call, ResultThunk<&ContextMenu::removeItem>::call,
     ResultThunk<&ContextMenu::popup>::call},
};
using H = ComponentHandler;
// ComponentHandler has three tables, one for each face. All three take their unknown entries from
// the same class, so a query or release through any face reaches the same object and the same
// count.
const HandlerTable handlerTable = {
    unknownEntries<H>(),
    {ResultThunk<&H::beginEdit>::call, ResultThunk<&H::performEdit>::call, ResultThunk<&H::endEdit>::call,
     ResultThunk<&H::restartComponent>::call},
};
const Handler2Table handler2Table = {
    unknownEntries<H>(),
    {ResultThunk<&H::setDirty>::call, ResultThunk<&H::requestOpenEditor>::call, ResultThunk<&H::startGroupEdit>::call,
     ResultThunk<&H::finishGroupEdit>::call},
};
const v3_component_handler3_cpp handler3Table = {
    unknownEntries<H>(),
    {Thunk<&H::createContextMenu, nullptr>::call},
};
const v3_plugin_frame_cpp frameTable = {
    unknownEntries<PlugFrame>(),
    {ResultThunk<&PlugFrame::resizeView>::call},
};
using M = MemoryStream;
const StreamTable streamTable = {
    unknownEntries<M>(),
    {ResultThunk<&M::read>::call, ResultThunk<&M::write>::call, ResultThunk<&M::seek>::call,
     ResultThunk<&M::tell>::call},
};
const v3_param_value_queue_cpp queueTable = {
    unknownEntries<ParamQueue>(),
    {Thunk<&ParamQueue::getParamId, 0>::call, Thunk<&ParamQueue::getPointCount, 0>::call,
     ResultThunk<&ParamQueue::getPoint>::call, ResultThunk<&ParamQueue::addPoint>::call},
};
const v3_param_changes_cpp changesTable = {
    unknownEntries<ParamChanges>(),
    {Thunk<&ParamChanges::getParamCount, 0>::call, Thunk<&ParamChanges::getParamData, nullptr>::call,
     Thunk<&ParamChanges::addParamData, nullptr>::call},
};
const v3_event_list_cpp eventTable = {
    unknownEntries<EventList>(),
    {Thunk<&EventList::getEventCount, 0>::call, ResultThunk<&EventList::getEvent>::call,
     ResultThunk<&EventList::addEvent>::call},
};

// Common end of the queryInterface methods: the caller works out `match`, and a refusal clears
// *obj, so that a plug-in which looks only at the pointer sees no object. `obj` must not be null.
v3_result answerIf(bool match, vst::ComObject& object, vst::Face& face, void** obj) {
    if (match) return vst::answerWith(object, face, obj);
    *obj = nullptr;
    return vst::kNoInterface;
}

}  // namespace

// Counts the references held by others. addRef is used only to read the count, hence the 2 taken
// off: the probe's and the owner's first one. With one pointer kept by the plug-in, addRef returns
// 3 and the result is 1. The owner's reference must still be held.
uint32_t foreignReferences(vst::ComObject& object) {
    const uint32_t count = object.addRef();
    object.release();
    return count - 2;
}

// Keeps the low byte of each unit, so it suits ASCII text only. A null pointer gives an empty
// string.
std::string narrow(const int16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

std::vector<int16_t> widen(const char* text) {
    std::vector<int16_t> out;
    // Going through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9, where a
    // signed char would give 0xFFE9.
    for (; *text != '\0'; ++text) out.push_back(static_cast<int16_t>(static_cast<unsigned char>(*text)));
    // The terminator is part of the vector, so data() can be passed where a zero-terminated string
    // is expected, and size() is one more than the text's length.
    out.push_back(0);
    return out;
}

// The face needs its table and its owner before asUnknown or queryInterface hands it out, as a
// thunk starts from the face alone; so the constructors here all bind first.
HostContext::HostContext() { vst::bindFace(face, &hostTable, this); }
v3_result HostContext::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_host_application_iid), *this, face, obj);
}
v3_result HostContext::getName(int16_t* name) {
    vst::copyToString128("Tumbrello test host", name);
    return vst::kResultOk;
}
// Refuses whatever class is asked for, so a plug-in under test gets no object made by this host.
v3_result HostContext::createInstance(uint8_t*, uint8_t*, void** obj) {
    if (obj != nullptr) *obj = nullptr;
    return vst::kResultFalse;
}

ContextMenu::ContextMenu() { vst::bindFace(face, &menuTable, this); }
v3_result ContextMenu::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_context_menu_iid), *this, face, obj);
}
// Only records the call: no menu is shown and no item is chosen, so a test never waits for a user.
v3_result ContextMenu::popup(int32_t x, int32_t y) {
    ++popups;
    lastX = x;
    lastY = y;
    return vst::kResultOk;
}

ComponentHandler::ComponentHandler() {
    vst::bindFace(handlerFace, &handlerTable, this);
    vst::bindFace(handler2Face, &handler2Table, this);
    vst::bindFace(handler3Face, &handler3Table, this);
}
v3_result ComponentHandler::queryInterface(const v3_tuid iid, void** obj) {
    // The unknown interface is answered with handlerFace whichever face was asked, because COM
    // compares that pointer to tell whether two interfaces belong to one object.
    if (vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_component_handler_iid)) {
        return vst::answerWith(*this, handlerFace, obj);
    }
    if (vst::sameIid(iid, v3_component_handler2_iid)) return vst::answerWith(*this, handler2Face, obj);
    // With offerHandler3 off, the query ends in kNoInterface like that of an unknown interface,
    // which plays a host without context menus.
    return answerIf(offerHandler3 && vst::sameIid(iid, v3_component_handler3_iid), *this, handler3Face, obj);
}
v3_result ComponentHandler::beginEdit(v3_param_id id) {
    // Edits go into one list in order of arrival, with 'b', 'p' or 'e' as their kind, so a test
    // can check the sequence as well as the values. Only 'p' has a meaningful value.
    edits.push_back({'b', id, 0.0});
    return vst::kResultOk;
}
v3_result ComponentHandler::performEdit(v3_param_id id, double value) {
    edits.push_back({'p', id, value});
    return vst::kResultOk;
}
v3_result ComponentHandler::endEdit(v3_param_id id) {
    edits.push_back({'e', id, 0.0});
    return vst::kResultOk;
}
v3_result ComponentHandler::restartComponent(int32_t flags) {
    restarts.push_back(flags);
    return vst::kResultOk;
}
v3_result ComponentHandler::setDirty(v3_bool) {
    ++dirtyCalls;
    return vst::kResultOk;
}
v3_context_menu** ComponentHandler::createContextMenu(v3_plugin_view**, const v3_param_id* id) {
    // 0xFFFFFFFF records that the menu was asked for without a parameter.
    lastMenuParam = id != nullptr ? *id : 0xFFFFFFFF;
    menu.addRef();   // the caller owns the returned reference
    // The same member is returned each time, so `popups` adds up over all the menus asked for, and
    // foreignReferences(menu) shows whether the plug-in gave its reference back.
    return menu.asMenu();
}
int ComponentHandler::restartsWith(int32_t flag) const {
    // A restart with several bits set counts once for each flag it is asked about: with 4, 12 and
    // 8 recorded, restartsWith(4) is 2 and restartsWith(8) is 2.
    return static_cast<int>(std::count_if(restarts.begin(), restarts.end(), [flag](int32_t f) { return (f & flag) != 0; }));
}

PlugFrame::PlugFrame() { vst::bindFace(face, &frameTable, this); }
v3_result PlugFrame::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_plugin_frame_iid), *this, face, obj);
}
v3_result PlugFrame::resizeView(v3_plugin_view** view, v3_view_rect* rect) {
    if (rect == nullptr) return vst::kInvalidArgument;
    resizes.push_back(*rect);
    // The view hears of its new size before resizeView returns, so the plug-in is entered again
    // from within its own resize request. Without a view the request is only recorded.
    if (view != nullptr) vst::methods(view)->on_size(view, rect);   // as hosts answer a resize
    return vst::kResultOk;
}

MemoryStream::MemoryStream() { vst::bindFace(face, &streamTable, this); }
MemoryStream::MemoryStream(std::vector<uint8_t> content) : bytes(std::move(content)) {
    vst::bindFace(face, &streamTable, this);
}
v3_result MemoryStream::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_bstream_iid), *this, face, obj);
}
v3_result MemoryStream::read(void* buffer, int32_t size, int32_t* done) {
    if (buffer == nullptr || size < 0) return vst::kInvalidArgument;
    // Takes the smallest of the request, the bytes left and readPiece. With 100 bytes, position 90
    // and a request for 64, a large readPiece gives 10. A short read, and even one of 0 bytes at
    // the end, is still kResultOk, so the reader has to go by *done. The subtraction cannot wrap,
    // as write and seek keep position within the size.
    const std::size_t n = std::min({static_cast<std::size_t>(size), bytes.size() - position,
                                    static_cast<std::size_t>(readPiece)});
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (done != nullptr) *done = static_cast<int32_t>(n);
    return vst::kResultOk;
}
v3_result MemoryStream::write(void* buffer, int32_t size, int32_t* done) {
    if (buffer == nullptr || size < 0) return vst::kInvalidArgument;
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Overwrites in place and grows only past the end: 10 bytes, position 8 and size 4 give 12
    // bytes and position 12. The refusal of negative sizes above matters here, since the sum is
    // unsigned.
    if (position + size > bytes.size()) bytes.resize(position + size);
    std::memcpy(bytes.data() + position, p, static_cast<std::size_t>(size));
    position += static_cast<std::size_t>(size);
    if (done != nullptr) *done = size;
    return vst::kResultOk;
}
v3_result MemoryStream::seek(int64_t to, int32_t mode, int64_t* result) {
    // Any mode other than V3_SEEK_SET and V3_SEEK_CUR counts from the end: with 10 bytes, `to` =
    // -4 leads to 6.
    const int64_t from = mode == V3_SEEK_SET ? 0 : mode == V3_SEEK_CUR ? static_cast<int64_t>(position)
                                                                       : static_cast<int64_t>(bytes.size());
    const int64_t target = from + to;
    // The end itself is a valid target, beyond it is not; a refused seek leaves the position as it
    // was. This upholds what read relies on.
    if (target < 0 || target > static_cast<int64_t>(bytes.size())) return vst::kResultFalse;
    position = static_cast<std::size_t>(target);
    if (result != nullptr) *result = target;
    return vst::kResultOk;
}
v3_result MemoryStream::tell(int64_t* at) {
    if (at == nullptr) return vst::kInvalidArgument;
    *at = static_cast<int64_t>(position);
    return vst::kResultOk;
}

ParamQueue::ParamQueue(v3_param_id param) : id(param) { vst::bindFace(face, &queueTable, this); }
v3_result ParamQueue::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_param_value_queue_iid), *this, face, obj);
}
v3_result ParamQueue::getPoint(int32_t index, int32_t* offset, double* value) {
    if (index < 0 || index >= getPointCount() || offset == nullptr || value == nullptr) return vst::kResultFalse;
    *offset = points[index].first;
    *value = points[index].second;
    return vst::kResultOk;
}
v3_result ParamQueue::addPoint(int32_t offset, double value, int32_t* index) {
    // Points stay in the order of the calls, neither sorted nor merged, so a test that wants
    // rising offsets has to add them that way.
    points.emplace_back(offset, value);
    if (index != nullptr) *index = getPointCount() - 1;
    return vst::kResultOk;
}

ParamChanges::ParamChanges() { vst::bindFace(face, &changesTable, this); }
ParamChanges::~ParamChanges() { clear(); }
v3_result ParamChanges::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_param_changes_iid), *this, face, obj);
}
v3_param_value_queue** ParamChanges::getParamData(int32_t index) {
    if (index < 0 || index >= getParamCount()) return nullptr;
    // The pointer is lent without a reference, unlike the one from createContextMenu; the list
    // keeps its own until clear.
    return queues[index]->asQueue();
}
v3_param_value_queue** ParamChanges::addParamData(v3_param_id* id, int32_t* index) {
    if (id == nullptr) return nullptr;
    // Appends a queue even if the parameter already has one, whereas `add` below looks for a queue
    // to reuse.
    queues.push_back(new ParamQueue(*id));
    if (index != nullptr) *index = getParamCount() - 1;
    return queues.back()->asQueue();
}
void ParamChanges::add(v3_param_id id, int32_t offset, double value) {
    // Gathers the points of a parameter in one queue: add(16, 0, 0.2) and add(16, 64, 0.4) leave
    // one queue with two points, and add(20, 0, 1.0) then starts a second.
    auto it = std::find_if(queues.begin(), queues.end(), [id](ParamQueue* q) { return q->id == id; });
    ParamQueue* queue = it != queues.end() ? *it : queues.emplace_back(new ParamQueue(id));
    queue->addPoint(offset, value, nullptr);
}
void ParamChanges::clear() {
    // Gives back the reference each queue was created with, rather than deleting it, so the count
    // decides when a queue ends.
    for (ParamQueue* queue : queues) queue->release();
    queues.clear();
}

EventList::EventList() { vst::bindFace(face, &eventTable, this); }
v3_result EventList::queryInterface(const v3_tuid iid, void** obj) {
    return answerIf(vst::sameIid(iid, v3_funknown_iid) || vst::sameIid(iid, v3_event_list_iid), *this, face, obj);
}
v3_result EventList::getEvent(int32_t index, v3_event* event) {
    if (index < 0 || index >= static_cast<int32_t>(events.size()) || event == nullptr) return vst::kResultFalse;
    *event = events[index];
    return vst::kResultOk;
}
v3_result EventList::addEvent(v3_event* event) {
    if (event == nullptr) return vst::kInvalidArgument;
    // Copies the struct only; whatever an event points to stays the sender's and must last as long
    // as the list is read.
    events.push_back(*event);
    return vst::kResultOk;
}
void EventList::noteOn(int32_t offset, int16_t pitch, float velocity) {
    // The braces zero what is not set below, so the note is on bus 0 and channel 0.
    v3_event e{};
    e.sample_offset = offset;
    e.type = V3_EVENT_NOTE_ON;
    e.note_on.pitch = pitch;
    e.note_on.velocity = velocity;
    // -1 is VST3's value for a note without an id, which leaves pitch and channel to match the
    // note-off with its note-on.
    e.note_on.note_id = -1;
    events.push_back(e);
}
void EventList::noteOff(int32_t offset, int16_t pitch) {
    v3_event e{};
    e.sample_offset = offset;
    e.type = V3_EVENT_NOTE_OFF;
    e.note_off.pitch = pitch;
    e.note_off.note_id = -1;
    events.push_back(e);
}
