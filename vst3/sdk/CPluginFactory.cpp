// Factory faces: info queries and instance creation.
#include "vst3/sdk/CPluginFactory.h"

namespace vst {

namespace {

using F = CPluginFactory;

// Lets a host list the registered classes and create them by class id. registerClass fills the
// list, whose order gives the indices the info queries take, and createInstance searches the same
// list. Host calls arrive by position in this table, so the entries must keep the order of the
// interface: the base entries, then factory versions 1, 2 and 3.
const v3_plugin_factory_cpp factoryTable = {
    unknownEntries<F>(),
    {ResultThunk<&F::getFactoryInfo>::call, Thunk<&F::countClasses, 0>::call, ResultThunk<&F::getClassInfo>::call,
     ResultThunk<&F::createInstance>::call},
    {ResultThunk<&F::getClassInfo2>::call},
    {ResultThunk<&F::getClassInfoUnicode>::call, ResultThunk<&F::setHostContext>::call},
};

}  // namespace

CPluginFactory::CPluginFactory(const v3_factory_info& info) : factoryInfo(info) {
    bindFace(factoryFace, &factoryTable, this);
}

// One face answers all four ids because the table lays the later versions behind the earlier ones,
// so a version 1 caller simply uses its first part. An unknown id leaves null in obj.
v3_result CPluginFactory::queryInterface(const v3_tuid iid, void** obj) {
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_factory_iid) ||
        sameIid(iid, v3_plugin_factory_2_iid) || sameIid(iid, v3_plugin_factory_3_iid)) {
        return answerWith(*this, factoryFace, obj);
    }
    *obj = nullptr;
    return kNoInterface;
}

void CPluginFactory::registerClass(const v3_class_info_2& info, CreateInstanceFunction create) {
    classes.push_back({info, create});
}

v3_result CPluginFactory::getFactoryInfo(v3_factory_info* info) {
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32_t CPluginFactory::countClasses() { return static_cast<int32_t>(classes.size()); }

// With two classes registered, indices 0 and 1 are valid; -1 and 2 give kInvalidArgument. The
// fields are copied singly because the stored record is the larger version 2 type.
v3_result CPluginFactory::getClassInfo(int32_t index, v3_class_info* info) {
    if (index < 0 || index >= countClasses() || info == nullptr) return kInvalidArgument;
    const v3_class_info_2& c = classes[index].info;
    std::memcpy(info->class_id, c.class_id, sizeof(v3_tuid));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    std::memcpy(info->name, c.name, sizeof(info->name));
    return kResultOk;
}

v3_result CPluginFactory::getClassInfo2(int32_t index, v3_class_info_2* info) {
    if (index < 0 || index >= countClasses() || info == nullptr) return kInvalidArgument;
    *info = classes[index].info;
    return kResultOk;
}

// Name, vendor and the two version texts are widened to UTF-16, while category and sub_categories
// stay byte strings; 64 is the room in characters, not bytes.
v3_result CPluginFactory::getClassInfoUnicode(int32_t index, v3_class_info_3* info) {
    if (index < 0 || index >= countClasses() || info == nullptr) return kInvalidArgument;
    const v3_class_info_2& c = classes[index].info;
    std::memcpy(info->class_id, c.class_id, sizeof(v3_tuid));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    copyAsciiToUtf16(c.name, info->name, 64);
    info->class_flags = c.class_flags;
    std::memcpy(info->sub_categories, c.sub_categories, sizeof(info->sub_categories));
    copyAsciiToUtf16(c.vendor, info->vendor, 64);
    copyAsciiToUtf16(c.version, info->version, 64);
    copyAsciiToUtf16(c.sdk_version, info->sdk_version, 64);
    return kResultOk;
}

// The result is nulled before the other checks, so a failure there leaves no stale pointer. The
// first entry with a matching id wins.
v3_result CPluginFactory::createInstance(const uint8_t* classId, const uint8_t* iid, void** instance) {
    if (instance == nullptr) return kInvalidArgument;
    *instance = nullptr;
    if (classId == nullptr || iid == nullptr) return kInvalidArgument;
    for (const ClassEntry& entry : classes) {
        if (!sameIid(classId, entry.info.class_id)) continue;
        ComObject* object = entry.create(hostContext.get());
        if (object == nullptr) return kOutOfMemory;
        const v3_result result = object->queryInterface(iid, instance);
        // On success the count goes from 1 to 2 in the query and back to 1 here; if the query
        // fails, this drops the only reference and the object goes away.
        object->release();   // the query holds the host's reference
        return result;
    }
    return kInvalidArgument;
}

// Reaches only instances created afterwards, since createInstance passes the context on at
// creation.
v3_result CPluginFactory::setHostContext(v3_funknown** context) {
    hostContext.share(context);
    return kResultOk;
}

}  // namespace vst
