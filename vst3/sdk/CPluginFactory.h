// The class factory a host gets from GetPluginFactory: factory info, class infos (ASCII and
// UTF-16) and instance creation.
#pragma once

#include <vector>

#include "travesty/factory.h"
#include "vst3/sdk/ComObject.h"

namespace vst {

// Makes an instance holding one reference; null when it could not be made.
using CreateInstanceFunction = ComObject* (*)(v3_funknown** hostContext);

struct ClassEntry {
    v3_class_info_2 info;
    CreateInstanceFunction create;
};

// Lives as long as the module: it starts with the module's own reference, which it never drops.
class CPluginFactory : public ComObject {
public:
    explicit CPluginFactory(const v3_factory_info& info);
    v3_result queryInterface(const v3_tuid iid, void** obj) override;
    v3_plugin_factory** asFactory() { return reinterpret_cast<v3_plugin_factory**>(&factoryFace); }
    void registerClass(const v3_class_info_2& info, CreateInstanceFunction create);

    v3_result getFactoryInfo(v3_factory_info* info);
    int32_t countClasses();
    v3_result getClassInfo(int32_t index, v3_class_info* info);
    v3_result createInstance(const uint8_t* classId, const uint8_t* iid, void** instance);
    v3_result getClassInfo2(int32_t index, v3_class_info_2* info);
    v3_result getClassInfoUnicode(int32_t index, v3_class_info_3* info);
    v3_result setHostContext(v3_funknown** context);

private:
    v3_factory_info factoryInfo;
    std::vector<ClassEntry> classes;
    ComRef<v3_funknown> hostContext;
    Face factoryFace{};
};

}  // namespace vst
