// Edit controller faces, parameter queries, units and program lists.
#include "vst3/sdk/EditControllerEx1.h"

#include <cmath>

namespace vst {

namespace {

using C = EditControllerEx1;

const v3_edit_controller_cpp controllerTable = {
    unknownEntries<C>(),
    {ResultThunk<&C::initialize>::call, ResultThunk<&C::terminate>::call},
    {ResultThunk<&C::setComponentState>::call, ResultThunk<&C::setEditorState>::call,
     ResultThunk<&C::getEditorState>::call, Thunk<&C::getParameterCount, 0>::call,
     ResultThunk<&C::getParameterInfo>::call,
     ResultThunk<&C::getParamStringByValue>::call, ResultThunk<&C::getParamValueByString>::call,
     Thunk<&C::normalizedParamToPlain, 0>::call, Thunk<&C::plainParamToNormalized, 0>::call,
     Thunk<&C::getParamNormalized, 0>::call, ResultThunk<&C::setParamNormalized>::call,
     ResultThunk<&C::setComponentHandler>::call, Thunk<&C::createView, nullptr>::call},
};

const v3_edit_controller2_cpp controller2Table = {
    unknownEntries<C>(),
    {ResultThunk<&C::setKnobMode>::call, ResultThunk<&C::openHelp>::call, ResultThunk<&C::openAboutBox>::call},
};

const v3_unit_information_cpp unitInfoTable = {
    unknownEntries<C>(),
    {Thunk<&C::getUnitCount, 0>::call, ResultThunk<&C::getUnitInfo>::call, Thunk<&C::getProgramListCount, 0>::call,
     ResultThunk<&C::getProgramListInfo>::call, ResultThunk<&C::getProgramName>::call,
     ResultThunk<&C::getProgramInfo>::call, ResultThunk<&C::hasProgramPitchNames>::call,
     ResultThunk<&C::getProgramPitchName>::call, Thunk<&C::getSelectedUnit, kRootUnitId>::call,
     ResultThunk<&C::selectUnit>::call, ResultThunk<&C::getUnitByBus>::call, ResultThunk<&C::setUnitProgramData>::call},
};

}  // namespace

EditControllerEx1::EditControllerEx1() {
    // All three faces lead back to the same object and share its one reference count. The pointer
    // is bound as EditControllerEx1, the type the thunks cast it back to.
    bindFace(controllerFace, &controllerTable, this);
    bindFace(controller2Face, &controller2Table, this);
    bindFace(unitInfoFace, &unitInfoTable, this);
}

EditControllerEx1::~EditControllerEx1() = default;

v3_result EditControllerEx1::queryInterface(const v3_tuid iid, void** obj) {
    // The controller table starts with the unknown and plug-in base entries, so one face can
    // answer all three ids. A query for the unknown interface also gives the same pointer
    // whichever face it came through, which COM uses to tell whether two pointers are one object.
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_base_iid) ||
        sameIid(iid, v3_edit_controller_iid)) {
        return answerWith(*this, controllerFace, obj);
    }
    if (sameIid(iid, v3_edit_controller2_iid)) return answerWith(*this, controller2Face, obj);
    if (sameIid(iid, v3_unit_information_iid)) return answerWith(*this, unitInfoFace, obj);
    *obj = nullptr;
    return kNoInterface;
}

v3_result EditControllerEx1::initialize(v3_funknown** context) {
    // The held context doubles as the initialised mark; terminate clears it, after which
    // initialize can succeed again.
    if (hostContext) return kResultFalse;   // already initialised
    hostContext.share(context);
    return kResultOk;
}

v3_result EditControllerEx1::terminate() {
    // The parts go first, while the handlers and the host context are still held. The rest is
    // released in reverse order of being obtained: the second handler came from the first, and the
    // context came with initialize.
    dropControllerParts();
    componentHandler2.reset();
    componentHandler.reset();
    hostContext.reset();
    return kResultOk;
}

// Leaves the controller without parameters, lists or units. Raw pointers from parameters.find or
// findProgramList dangle after this. The selection returns to the root because the unit it named
// is gone.
void EditControllerEx1::dropControllerParts() {
    parameters.clear();
    programLists.clear();
    units.clear();
    selectedUnit = kRootUnitId;
}

// The base keeps no state, so a subclass with something to load or save overrides these three.
v3_result EditControllerEx1::setComponentState(v3_bstream**) { return kNotImplemented; }
v3_result EditControllerEx1::setEditorState(v3_bstream**) { return kNotImplemented; }
v3_result EditControllerEx1::getEditorState(v3_bstream**) { return kNotImplemented; }

int32_t EditControllerEx1::getParameterCount() { return parameters.count(); }

v3_result EditControllerEx1::getParameterInfo(int32_t index, v3_param_info* info) {
    // at gives null for a negative or too large index, so this one check covers the range too.
    const Parameter* p = parameters.at(index);
    if (p == nullptr || info == nullptr) return kInvalidArgument;
    *info = p->getInfo();
    return kResultOk;
}

v3_result EditControllerEx1::getParamStringByValue(v3_param_id id, double normalized, int16_t* out) {
    const Parameter* p = parameters.find(id);
    if (p == nullptr || out == nullptr) return kInvalidArgument;
    // Formats the value passed in, not the stored one, so a host can ask for the text of any
    // position without moving the parameter.
    p->toString(normalized, out);
    return kResultOk;
}

v3_result EditControllerEx1::getParamValueByString(v3_param_id id, int16_t* text, double* normalized) {
    const Parameter* p = parameters.find(id);
    if (p == nullptr || text == nullptr || normalized == nullptr) return kInvalidArgument;
    // Parsed into a local, so the caller's value stays untouched when the text is not understood.
    double value = 0.0;
    if (!p->fromString(text, value)) return kResultFalse;
    *normalized = value;
    return kResultOk;
}

double EditControllerEx1::normalizedParamToPlain(v3_param_id id, double normalized) {
    const Parameter* p = parameters.find(id);
    // An unknown id hands the value back unchanged, and plainParamToNormalized does the same.
    return p != nullptr ? p->toPlain(normalized) : normalized;
}

double EditControllerEx1::plainParamToNormalized(v3_param_id id, double plain) {
    const Parameter* p = parameters.find(id);
    return p != nullptr ? p->toNormalized(plain) : plain;
}

double EditControllerEx1::getParamNormalized(v3_param_id id) {
    const Parameter* p = parameters.find(id);
    return p != nullptr ? p->getNormalized() : 0.0;
}

v3_result EditControllerEx1::setParamNormalized(v3_param_id id, double normalized) {
    Parameter* p = parameters.find(id);
    if (p == nullptr) return kResultFalse;
    // The parameter clamps the value, so 1.5 is stored as 1.0. The result says only that the id
    // exists; whether the value changed is not reported, and the component handler is not called.
    p->setNormalized(normalized);
    return kResultTrue;
}

v3_result EditControllerEx1::setComponentHandler(v3_component_handler** handler) {
    // The same handler again needs no new references or query. This also covers null while none is
    // set.
    if (handler == componentHandler.get()) return kResultTrue;
    // Dropped before the handler it was queried from is replaced, so the two never belong to
    // different handlers.
    componentHandler2.reset();
    componentHandler.share(handler);
    // queryOf returns a reference that is already ours, so it is adopted; share would add a second
    // one that nobody releases. A null handler, or one without the second interface, leaves
    // componentHandler2 empty.
    componentHandler2.adopt(queryOf<v3_component_handler2>(handler, v3_component_handler2_iid));
    return kResultTrue;
}

// No editor by default; a subclass with a view returns it here.
v3_plugin_view** EditControllerEx1::createView(const char*) { return nullptr; }

v3_result EditControllerEx1::setKnobMode(int32_t) { return kResultFalse; }
v3_result EditControllerEx1::openHelp(v3_bool) { return kResultFalse; }
v3_result EditControllerEx1::openAboutBox(v3_bool) { return kResultFalse; }

int32_t EditControllerEx1::getUnitCount() { return static_cast<int32_t>(units.size()); }

v3_result EditControllerEx1::getUnitInfo(int32_t index, v3_unit_info* info) {
    // index is a position in units, not a unit id.
    if (index < 0 || index >= getUnitCount() || info == nullptr) return kResultFalse;
    *info = units[index]->getInfo();
    return kResultTrue;
}

int32_t EditControllerEx1::getProgramListCount() { return static_cast<int32_t>(programLists.size()); }

v3_result EditControllerEx1::getProgramListInfo(int32_t index, v3_program_list_info* info) {
    if (index < 0 || index >= getProgramListCount() || info == nullptr) return kResultFalse;
    *info = programLists[index]->getInfo();
    return kResultTrue;
}

v3_result EditControllerEx1::getProgramName(int32_t listId, int32_t programIndex, int16_t* name) {
    // Looked up by list id, unlike getProgramListInfo, which takes a position. With one list of id
    // 7, the info is at index 0 but its names are asked for with 7.
    const ProgramList* list = findProgramList(listId);
    if (list == nullptr || name == nullptr) return kResultFalse;
    return list->getProgramName(programIndex, name) ? kResultTrue : kResultFalse;
}

v3_result EditControllerEx1::getProgramInfo(int32_t, int32_t, const char*, int16_t*) { return kResultFalse; }
v3_result EditControllerEx1::hasProgramPitchNames(int32_t, int32_t) { return kResultFalse; }
v3_result EditControllerEx1::getProgramPitchName(int32_t, int32_t, int16_t, int16_t*) { return kResultFalse; }
int32_t EditControllerEx1::getSelectedUnit() { return selectedUnit; }

v3_result EditControllerEx1::selectUnit(int32_t unitId) {
    // Stored without a lookup in units, so getSelectedUnit can return an id that no unit has.
    selectedUnit = unitId;
    return kResultTrue;
}

v3_result EditControllerEx1::getUnitByBus(int32_t, int32_t, int32_t, int32_t, int32_t*) { return kResultFalse; }
v3_result EditControllerEx1::setUnitProgramData(int32_t, int32_t, v3_bstream**) { return kResultFalse; }

void EditControllerEx1::addUnit(std::unique_ptr<Unit> unit) { units.push_back(std::move(unit)); }

void EditControllerEx1::addProgramList(std::unique_ptr<ProgramList> list) {
    // Must come before the move below, which leaves list null. The parameter goes into the
    // container, so the host sees it among the ordinary parameters.
    parameters.add(list->getParameter());
    programLists.push_back(std::move(list));
}

// Linear search where the first match wins. The controller keeps ownership of the result.
const ProgramList* EditControllerEx1::findProgramList(int32_t id) const {
    for (const auto& list : programLists) {
        if (list->getId() == id) return list.get();
    }
    return nullptr;
}

bool EditControllerEx1::restartComponent(int32_t flags) {
    v3_component_handler** handler = componentHandler.get();
    if (handler == nullptr) return false;
    // The host's own answer is dropped: true means that a handler was called, not that it agreed
    // to the restart.
    methods(handler)->restart_component(handler, flags);
    return true;
}

}  // namespace vst
