// The edit-controller side of a plug-in: parameters, units and program lists, the host's
// component handler, and the IEditController, IEditController2 and IUnitInfo faces.
#pragma once

#include <memory>
#include <vector>

#include "travesty/edit_controller.h"
#include "travesty/unit.h"
#include "vst3/sdk/ComObject.h"
#include "vst3/sdk/ExtraInterfaces.h"
#include "vst3/sdk/Parameter.h"
#include "vst3/sdk/Units.h"

namespace vst {

// Host UI thread for every call, as hosts make them.
class EditControllerEx1 : public ComObject {
public:
    // Binds the faces only; parameters, units and lists start out empty.
    EditControllerEx1();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;

    // IPluginBase
    virtual v3_result initialize(v3_funknown** context);
    // Also empties parameters, units and program lists, so a subclass must add them again after a
    // later initialize.
    virtual v3_result terminate();

    // IEditController
    virtual v3_result setComponentState(v3_bstream** state);
    virtual v3_result setEditorState(v3_bstream** state);
    virtual v3_result getEditorState(v3_bstream** state);
    virtual int32_t getParameterCount();
    virtual v3_result getParameterInfo(int32_t index, v3_param_info* info);
    // out must have room for 128 units, terminator included, as the parameter texts are written
    // through copyToString128.
    virtual v3_result getParamStringByValue(v3_param_id id, double normalized, int16_t* out);
    virtual v3_result getParamValueByString(v3_param_id id, int16_t* text, double* normalized);
    // For a stepped parameter the plain value is the step number; without steps it is on the
    // normalised scale.
    virtual double normalizedParamToPlain(v3_param_id id, double normalized);
    virtual double plainParamToNormalized(v3_param_id id, double plain);
    virtual double getParamNormalized(v3_param_id id);
    virtual v3_result setParamNormalized(v3_param_id id, double normalized);
    // Keeps a reference until another handler or terminate replaces it; null clears both handlers.
    virtual v3_result setComponentHandler(v3_component_handler** handler);
    virtual v3_plugin_view** createView(const char* name);

    // IEditController2
    virtual v3_result setKnobMode(int32_t mode);
    virtual v3_result openHelp(v3_bool onlyCheck);
    virtual v3_result openAboutBox(v3_bool onlyCheck);

    // IUnitInfo
    virtual int32_t getUnitCount();
    virtual v3_result getUnitInfo(int32_t index, v3_unit_info* info);
    virtual int32_t getProgramListCount();
    virtual v3_result getProgramListInfo(int32_t index, v3_program_list_info* info);
    // listId is the list's own id, while programIndex is a position within that list.
    virtual v3_result getProgramName(int32_t listId, int32_t programIndex, int16_t* name);
    virtual v3_result getProgramInfo(int32_t listId, int32_t programIndex, const char* attribute, int16_t* value);
    virtual v3_result hasProgramPitchNames(int32_t listId, int32_t programIndex);
    virtual v3_result getProgramPitchName(int32_t listId, int32_t programIndex, int16_t pitch, int16_t* name);
    virtual int32_t getSelectedUnit();
    virtual v3_result selectUnit(int32_t unitId);
    virtual v3_result getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel, int32_t* unitId);
    virtual v3_result setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, v3_bstream** data);

    // Borrowed pointers: neither getter adds a reference, and both can be null. They are good only
    // until the handler changes or terminate runs.
    v3_component_handler** getComponentHandler() const { return componentHandler.get(); }
    v3_component_handler2** getComponentHandler2() const { return componentHandler2.get(); }

protected:
    // Protected so that the object ends through release, not through a direct delete.
    ~EditControllerEx1() override;

    // Takes ownership; the order of adding is the index order the host sees.
    void addUnit(std::unique_ptr<Unit> unit);
    // Adds the list and its list parameter.
    void addProgramList(std::unique_ptr<ProgramList> list);
    // Null when no list has the id.
    const ProgramList* findProgramList(int32_t id) const;
    // Tells the host through restartComponent; false without a handler.
    bool restartComponent(int32_t flags);

    // Owns the parameters, including the one each program list brings along.
    ParameterContainer parameters;
    std::vector<std::unique_ptr<Unit>> units;
    std::vector<std::unique_ptr<ProgramList>> programLists;
    int32_t selectedUnit = kRootUnitId;
    // One face per interface table. Hosts keep the addresses of these members, so the object must
    // not move.
    Face controllerFace{};
    Face controller2Face{};
    Face unitInfoFace{};

private:
    void dropControllerParts();

    // Members are destroyed from the last up, so the second handler is released first and the
    // context last, as in terminate.
    ComRef<v3_funknown> hostContext;
    ComRef<v3_component_handler> componentHandler;
    ComRef<v3_component_handler2> componentHandler2;
};

}  // namespace vst
