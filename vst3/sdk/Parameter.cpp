// Parameter values and texts, the list parameter and the container.
#include "vst3/sdk/Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vst3/sdk/ComObject.h"

namespace vst {

namespace {

// NaN needs its own test: its comparisons are all false, so std::clamp would return it unchanged.
double clampNormalized(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

}  // namespace

bool Parameter::setNormalized(double normalized) {
    const double v = clampNormalized(normalized);
    // Compared after clamping, so 1.2 on a value already at 1.0 counts as no change.
    if (v == value) return false;
    value = v;
    return true;
}

void Parameter::toString(double normalized, v3_str_128 out) const {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", toPlain(clampNormalized(normalized)));
    copyToString128(text, out);
}

bool Parameter::fromString(const int16_t* text, double& normalized) const {
    // Room for 128 characters and the terminator.
    char narrow[129];
    narrowToAscii(text, narrow, sizeof(narrow));
    char* end = nullptr;
    const double plain = std::strtod(narrow, &end);
    // end stays at the start when no number was read. Text after a number is ignored, so "0.5 x"
    // reads as 0.5, while "inf" and "nan" are refused.
    if (end == narrow || !std::isfinite(plain)) return false;
    normalized = toNormalized(plain);
    return true;
}

double Parameter::toPlain(double normalized) const {
    if (info.step_count <= 0) return normalized;
    // Rounds to the nearest step: with step_count 4, 0.3 gives 1.2 + 0.5 = 1.7, so step 1.
    // toNormalized turns that into 0.25.
    return std::floor(clampNormalized(normalized) * info.step_count + 0.5);
}

double Parameter::toNormalized(double plain) const {
    if (info.step_count <= 0) return clampNormalized(plain);
    return clampNormalized(plain / info.step_count);
}

StringListParameter::StringListParameter(const char* title, v3_param_id id, int32_t unitId, int32_t flags) {
    info.param_id = id;
    copyToString128(title, info.title);
    info.unit_id = unitId;
    info.flags = flags | V3_PARAM_IS_LIST;
    info.step_count = -1;   // no string yet
}

void StringListParameter::appendString(const std::string& name) {
    strings.push_back(name);
    // Steps are the gaps between strings, so three strings give 2 and the names sit at 0, 0.5 and
    // 1. Adding a name therefore shifts the normalised value of the earlier ones.
    info.step_count = static_cast<int32_t>(strings.size()) - 1;
}

void StringListParameter::toString(double normalized, v3_str_128 out) const {
    const int index = static_cast<int>(toPlain(normalized));
    // An empty list gets here with index 0 and yields empty text.
    if (index < 0 || index >= static_cast<int>(strings.size())) {
        out[0] = 0;
        return;
    }
    copyToString128(strings[index].c_str(), out);
}

bool StringListParameter::fromString(const int16_t* text, double& normalized) const {
    char narrow[129];
    narrowToAscii(text, narrow, sizeof(narrow));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        // The whole text must match, including case; of two equal names the first wins.
        if (strings[i] == narrow) {
            normalized = toNormalized(static_cast<double>(i));
            return true;
        }
    }
    return false;
}

double StringListParameter::toPlain(double normalized) const {
    // Covers the empty list and the single string, whose only position is 0; it also keeps
    // toNormalized from dividing by zero.
    if (info.step_count <= 0) return 0.0;
    return std::floor(clampNormalized(normalized) * info.step_count + 0.5);
}

double StringListParameter::toNormalized(double plain) const {
    if (info.step_count <= 0) return 0.0;
    return clampNormalized(plain / info.step_count);
}

Parameter* ParameterContainer::add(std::unique_ptr<Parameter> parameter) {
    Parameter* p = parameter.get();
    // A refused parameter is destroyed on return, since this call already owns it.
    if (p == nullptr || byId.count(p->getId()) != 0) return nullptr;   // ids are unique
    list.push_back(std::move(parameter));
    // The raw pointer stays good when the vector grows, because only the owning pointers move, not
    // the parameters.
    byId[p->getId()] = p;
    return p;
}

Parameter* ParameterContainer::at(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return list[index].get();
}

Parameter* ParameterContainer::find(v3_param_id id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

void ParameterContainer::clear() {
    // The map goes first, as its pointers refer to objects that list owns.
    byId.clear();
    list.clear();
}

}  // namespace vst
