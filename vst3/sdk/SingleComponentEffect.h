// Processor and controller in one object: the IComponent, IAudioProcessor, IConnectionPoint and
// IProcessContextRequirements faces and the buses, over the edit controller.
#pragma once

#include <string>
#include <vector>

#include "travesty/audio_processor.h"
#include "travesty/component.h"
#include "travesty/message.h"
#include "vst3/sdk/EditControllerEx1.h"

namespace vst {

// Base for a plug-in whose processor and edit controller are the same object. A derived class adds
// its buses through the protected helpers, overrides the virtual calls it supports and reads
// processSetup for the host's current settings. Host queries and the derived class reach the same
// private bus lists, through busList and findBus. kStereo is a ready arrangement for
// addAudioOutput.
constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

// The add helpers fill this struct by position, so a field added or moved here must be matched in
// both of them.
struct Bus {
    std::string name;
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    v3_speaker_arrangement arrangement;
    int32_t busType;
    // Fixed when the bus is added, unlike active, which starts from the default-active bit and
    // then follows activateBus.
    uint32_t flags;
    bool active;
};

class SingleComponentEffect : public EditControllerEx1 {
public:
    SingleComponentEffect();
    v3_result queryInterface(const v3_tuid iid, void** obj) override;

    // IPluginBase
    v3_result initialize(v3_funknown** context) override;
    v3_result terminate() override;

    // IComponent: host UI thread; activateBus and setActive never during process.
    virtual v3_result getControllerClassId(uint8_t* classId);
    // Through the tables the host reaches these virtual functions, so an override in a derived
    // class takes effect without touching a table.
    virtual v3_result setIoMode(int32_t mode);
    virtual int32_t getBusCount(int32_t mediaType, int32_t direction);
    virtual v3_result getBusInfo(int32_t mediaType, int32_t direction, int32_t index, v3_bus_info* info);
    virtual v3_result getRoutingInfo(v3_routing_info* input, v3_routing_info* output);
    virtual v3_result activateBus(int32_t mediaType, int32_t direction, int32_t index, v3_bool state);
    virtual v3_result setActive(v3_bool state);
    virtual v3_result setState(v3_bstream** state);
    virtual v3_result getState(v3_bstream** state);

    // IAudioProcessor: process on the host's audio thread, the set-up calls between blocks.
    virtual v3_result setBusArrangements(v3_speaker_arrangement* inputs, int32_t inputCount,
                                         v3_speaker_arrangement* outputs, int32_t outputCount);
    virtual v3_result getBusArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* arrangement);
    virtual v3_result canProcessSampleSize(int32_t symbolicSampleSize);
    virtual uint32_t getLatencySamples();
    virtual v3_result setupProcessing(v3_process_setup* setup);
    virtual v3_result setProcessing(v3_bool state);
    virtual v3_result process(v3_process_data* data);
    virtual uint32_t getTailSamples();

    // IProcessContextRequirements
    virtual uint32_t getProcessContextRequirements();

    // IConnectionPoint
    virtual v3_result connect(v3_connection_point** other);
    virtual v3_result disconnect(v3_connection_point** other);
    virtual v3_result notify(v3_message** message);

protected:
    // Protected, so outside code can neither delete the object through this class nor create a
    // plain one on the stack.
    ~SingleComponentEffect() override;

    void addEventInput(const char* name, int32_t channels);
    void addAudioOutput(const char* name, v3_speaker_arrangement arrangement, int32_t busType, uint32_t flags);
    std::vector<Bus>& busList(int32_t mediaType, int32_t direction);
    // Null for an unknown type, direction or index; don't keep the pointer across a later add or
    // terminate.
    Bus* findBus(int32_t mediaType, int32_t direction, int32_t index);

    // In force until the host calls setupProcessing: realtime mode, 32-bit samples, blocks of up
    // to 1024 samples at 44100 Hz.
    v3_process_setup processSetup{V3_REALTIME, V3_SAMPLE_32, 1024, 44100.0};

private:
    std::vector<Bus> audioInputs, audioOutputs, eventInputs, eventOutputs;
    // Empty means unconnected; connect fills it, and disconnect or terminate empties it.
    ComRef<v3_connection_point> peer;
    // The faces are members, so they live exactly as long as the object whose address they were
    // bound with.
    Face componentFace{};
    Face processorFace{};
    Face contextRequirementsFace{};
    Face connectionFace{};
};

// Channels of a speaker arrangement: one per bit.
int32_t channelCountOf(v3_speaker_arrangement arrangement);

}  // namespace vst
