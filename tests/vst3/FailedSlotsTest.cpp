// What a host gets from a slot whose member threw: a result code only where the slot answers with
// one; a count, size, flag set or unit id that means "none", and no object.
#include <gtest/gtest.h>

#include <new>

#include "travesty/audio_processor.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/unit.h"
#include "vst3/sdk/SingleComponentEffect.h"

namespace {

// Every member behind these slots throws, as one would when memory runs out.
class ThrowingEffect final : public vst::SingleComponentEffect {
public:
    int32_t getBusCount(int32_t, int32_t) override { throw std::bad_alloc(); }
    uint32_t getLatencySamples() override { throw std::bad_alloc(); }
    uint32_t getTailSamples() override { throw std::bad_alloc(); }
    uint32_t getProcessContextRequirements() override { throw std::bad_alloc(); }
    v3_result setActive(v3_bool) override { throw std::bad_alloc(); }
    int32_t getParameterCount() override { throw std::bad_alloc(); }
    double getParamNormalized(v3_param_id) override { throw std::bad_alloc(); }
    v3_plugin_view** createView(const char*) override { throw std::bad_alloc(); }
    int32_t getUnitCount() override { throw std::bad_alloc(); }
    int32_t getProgramListCount() override { throw std::bad_alloc(); }
    int32_t getSelectedUnit() override { throw std::bad_alloc(); }
};

// Returns the null set below when the query fails, so the test's ASSERT_TRUE stops before a slot
// is called through it. A successful answer carries a reference, which the caller has to give
// back.
template <class T>
T** faceOf(vst::ComObject& object, const v3_tuid iid) {
    void* face = nullptr;
    EXPECT_EQ(object.queryInterface(iid, &face), vst::kResultOk);
    return static_cast<T**>(face);
}

}  // namespace

TEST(Vst3FailedSlots, EachSlotFailsWithWhatItsMeaningNeeds) {
    // The reference that comes with `new` is kept until the last line of the test; the five faces
    // below add one each.
    auto* effect = new ThrowingEffect();
    auto** component = faceOf<v3_component>(*effect, v3_component_iid);
    auto** processor = faceOf<v3_audio_processor>(*effect, v3_audio_processor_iid);
    auto** requirements = faceOf<v3_process_context_requirements>(*effect, v3_process_context_requirements_iid);
    auto** controller = faceOf<v3_edit_controller>(*effect, v3_edit_controller_iid);
    auto** units = faceOf<v3_unit_information>(*effect, v3_unit_information_iid);
    ASSERT_TRUE(component && processor && requirements && controller && units);

    // int64_t takes both the signed and the unsigned 32-bit answers without changing them: a
    // uint32_t of 0xFFFFFFFF stays 4294967295 and cannot pass for -1.
    struct Case {
        const char* slot;
        int64_t got;
        int64_t expected;
    };
    // The slots run while this array is being filled, through the function tables as a host would
    // call them. An exception that got out of one would end the test here, before the first
    // comparison.
    const Case cases[] = {
        {"get_bus_count", vst::methods(component)->get_bus_count(component, V3_AUDIO, V3_OUTPUT), 0},
        {"get_latency_samples", vst::methods(processor)->get_latency_samples(processor), 0},
        {"get_tail_samples", vst::methods(processor)->get_tail_samples(processor), 0},
        {"get_process_context_requirements",
         vst::methods(requirements)->get_process_context_requirements(requirements), 0},
        {"get_parameter_count", vst::methods(controller)->get_parameter_count(controller), 0},
        {"get_unit_count", vst::methods(units)->get_unit_count(units), 0},
        {"get_program_list_count", vst::methods(units)->get_program_list_count(units), 0},
        {"get_selected_unit", vst::methods(units)->get_selected_unit(units), 0},   // the root unit
        {"set_active", vst::methods(component)->set_active(component, 1), vst::kInternalError},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.slot;
    // This slot answers with a double and the next with a pointer, so neither fits a row of the
    // integer table.
    EXPECT_EQ(vst::methods(controller)->get_parameter_normalised(controller, 0), 0.0);
    EXPECT_EQ(vst::methods(controller)->create_view(controller, "editor"), nullptr);

    // The cast to void* gives five different face types one common type for the loop. Each face
    // starts with the v3_funknown entries, which is all that releasing needs.
    for (void* face : {static_cast<void*>(component), static_cast<void*>(processor), static_cast<void*>(requirements),
                       static_cast<void*>(controller), static_cast<void*>(units)}) {
        vst::releaseOf(static_cast<v3_funknown**>(face));
    }
    // Zero shows that the throwing slots neither kept nor dropped a reference: five faces were
    // released above, and this is the creator's own.
    EXPECT_EQ(effect->release(), 0u);
}
