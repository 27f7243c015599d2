// Units and program lists.
#include "vst3/sdk/Units.h"

#include "vst3/sdk/ComObject.h"

namespace vst {

// Fills the fixed-size info structs a host reads for units and program lists, and turns a program
// list into a list parameter. Programs are added first, then getParameter builds a separate
// parameter from the names present at that moment.
Unit::Unit(const char* name, int32_t id, int32_t parentId, int32_t programListId) {
    info.id = id;
    info.parent_unit_id = parentId;
    copyToString128(name, info.name);
    info.program_list_id = programListId;
}

ProgramList::ProgramList(const char* name, int32_t id, int32_t unit) : unitId(unit) {
    info.id = id;
    copyToString128(name, info.name);
    info.programCount = 0;
}

void ProgramList::addProgram(const std::string& name) {
    names.push_back(name);
    // Kept equal to names.size(), because getProgramName checks its index against this count.
    info.programCount = static_cast<int32_t>(names.size());
}

bool ProgramList::getProgramName(int32_t index, v3_str_128 out) const {
    if (index < 0 || index >= info.programCount) return false;
    copyToString128(names[index].c_str(), out);
    return true;
}

std::unique_ptr<Parameter> ProgramList::getParameter() const {
    // Room for 128 characters and a closing zero.
    char title[129];
    narrowToAscii(info.name, title, sizeof(title));
    auto list = std::make_unique<StringListParameter>(title, static_cast<v3_param_id>(info.id), unitId,
                                                      V3_PARAM_CAN_AUTOMATE | V3_PARAM_PROGRAM_CHANGE);
    // Appended in list order, so an entry's position equals its program index.
    for (const std::string& name : names) list->appendString(name);
    return list;
}

}  // namespace vst
