// Units (groups of parameters a host shows as folders) and program lists (named programs chosen
// through a list parameter).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "travesty/unit.h"
#include "vst3/sdk/Parameter.h"

namespace vst {

constexpr int32_t kRootUnitId = 0;
constexpr int32_t kNoParentUnitId = -1;
constexpr int32_t kNoProgramListId = -1;

class Unit {
public:
    Unit(const char* name, int32_t id, int32_t parentId, int32_t programListId = kNoProgramListId);
    const v3_unit_info& getInfo() const { return info; }
    int32_t getId() const { return info.id; }

private:
    v3_unit_info info{};
};

class ProgramList {
public:
    ProgramList(const char* name, int32_t id, int32_t unitId);
    int32_t getId() const { return info.id; }
    const v3_program_list_info& getInfo() const { return info; }
    void addProgram(const std::string& name);
    // False for an index outside the list.
    bool getProgramName(int32_t index, v3_str_128 out) const;
    // The list parameter that chooses a program: same id, list and program-change flags.
    std::unique_ptr<Parameter> getParameter() const;

private:
    v3_program_list_info info{};
    int32_t unitId;
    std::vector<std::string> names;
};

}  // namespace vst
