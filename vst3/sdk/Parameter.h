// Parameter objects of an edit controller: the info a host reads, the normalised value, and the
// texts; a list parameter of named steps; the container that finds a parameter by id.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "travesty/edit_controller.h"

namespace vst {

class Parameter {
public:
    Parameter() = default;
    explicit Parameter(const v3_param_info& info) : info(info) {}
    virtual ~Parameter() = default;

    const v3_param_info& getInfo() const { return info; }
    v3_param_id getId() const { return info.param_id; }
    double getNormalized() const { return value; }
    // Clamped to 0..1 (NaN gives 0); true when the value changed.
    virtual bool setNormalized(double normalized);

    virtual void toString(double normalized, v3_str_128 out) const;
    virtual bool fromString(const int16_t* text, double& normalized) const;
    virtual double toPlain(double normalized) const;
    virtual double toNormalized(double plain) const;

protected:
    v3_param_info info{};
    double value = 0.0;
};

// A parameter of named steps: plain values are the step indexes.
class StringListParameter : public Parameter {
public:
    StringListParameter(const char* title, v3_param_id id, int32_t unitId, int32_t flags);
    void appendString(const std::string& name);

    void toString(double normalized, v3_str_128 out) const override;
    bool fromString(const int16_t* text, double& normalized) const override;
    double toPlain(double normalized) const override;
    double toNormalized(double plain) const override;

private:
    std::vector<std::string> strings;
};

class ParameterContainer {
public:
    Parameter* add(std::unique_ptr<Parameter> parameter);
    int32_t count() const { return static_cast<int32_t>(list.size()); }
    Parameter* at(int32_t index) const;
    Parameter* find(v3_param_id id) const;
    void clear();

private:
    std::vector<std::unique_ptr<Parameter>> list;
    std::unordered_map<v3_param_id, Parameter*> byId;
};

}  // namespace vst
