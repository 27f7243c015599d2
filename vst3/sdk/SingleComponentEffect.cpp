// Component, processor and connection faces; buses.
#include "vst3/sdk/SingleComponentEffect.h"

#include <bit>

namespace vst {

namespace {

using S = SingleComponentEffect;

const v3_component_cpp componentTable = {
    unknownEntries<S>(),
    {ResultThunk<&S::initialize>::call, ResultThunk<&S::terminate>::call},
    {ResultThunk<&S::getControllerClassId>::call, ResultThunk<&S::setIoMode>::call, Thunk<&S::getBusCount, 0>::call,
     ResultThunk<&S::getBusInfo>::call, ResultThunk<&S::getRoutingInfo>::call, ResultThunk<&S::activateBus>::call,
     ResultThunk<&S::setActive>::call, ResultThunk<&S::setState>::call, ResultThunk<&S::getState>::call},
};

const v3_audio_processor_cpp processorTable = {
    unknownEntries<S>(),
    {ResultThunk<&S::setBusArrangements>::call, ResultThunk<&S::getBusArrangement>::call,
     ResultThunk<&S::canProcessSampleSize>::call, Thunk<&S::getLatencySamples, 0>::call,
     ResultThunk<&S::setupProcessing>::call, ResultThunk<&S::setProcessing>::call, ResultThunk<&S::process>::call,
     Thunk<&S::getTailSamples, 0>::call},
};

const v3_process_context_requirements_cpp contextRequirementsTable = {
    unknownEntries<S>(),
    {Thunk<&S::getProcessContextRequirements, 0>::call},
};

const v3_connection_point_cpp connectionTable = {
    unknownEntries<S>(),
    {ResultThunk<&S::connect>::call, ResultThunk<&S::disconnect>::call, ResultThunk<&S::notify>::call},
};

}  // namespace

// Each set bit is one speaker: kStereo has two bits set and gives 2, while an arrangement of 0
// gives 0.
int32_t channelCountOf(v3_speaker_arrangement arrangement) { return std::popcount(arrangement); }

// A further interface needs four matching parts: a table, a Face member, a binding here and a
// branch in queryInterface.
SingleComponentEffect::SingleComponentEffect() {
    bindFace(componentFace, &componentTable, this);
    bindFace(processorFace, &processorTable, this);
    bindFace(contextRequirementsFace, &contextRequirementsTable, this);
    bindFace(connectionFace, &connectionTable, this);
}

SingleComponentEffect::~SingleComponentEffect() = default;

v3_result SingleComponentEffect::queryInterface(const v3_tuid iid, void** obj) {
    // The component table starts with the unknown entries, then initialize and terminate, so one
    // face serves all three ids. Answering them before the base class is asked also gives the host
    // the same FUnknown identity each time, as COM rules demand.
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_base_iid) || sameIid(iid, v3_component_iid)) {
        return answerWith(*this, componentFace, obj);
    }
    if (sameIid(iid, v3_audio_processor_iid)) return answerWith(*this, processorFace, obj);
    if (sameIid(iid, v3_process_context_requirements_iid)) return answerWith(*this, contextRequirementsFace, obj);
    if (sameIid(iid, v3_connection_point_iid)) return answerWith(*this, connectionFace, obj);
    return EditControllerEx1::queryInterface(iid, obj);
}

v3_result SingleComponentEffect::initialize(v3_funknown** context) { return EditControllerEx1::initialize(context); }

// Empties this class's own state before the base class shuts down. Bus pointers obtained from
// findBus dangle afterwards, and getBusCount answers 0 until buses are added again.
v3_result SingleComponentEffect::terminate() {
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    peer.reset();
    return EditControllerEx1::terminate();
}

v3_result SingleComponentEffect::getControllerClassId(uint8_t*) { return kNotImplemented; }
v3_result SingleComponentEffect::setIoMode(int32_t) { return kNotImplemented; }

// Checks nothing: a media type other than V3_AUDIO selects the event lists, and a direction other
// than V3_INPUT selects the outputs. Callers must validate both values first, as findBus and
// getBusCount do.
std::vector<Bus>& SingleComponentEffect::busList(int32_t mediaType, int32_t direction) {
    if (mediaType == V3_AUDIO) return direction == V3_INPUT ? audioInputs : audioOutputs;
    return direction == V3_INPUT ? eventInputs : eventOutputs;
}

// The result points into a vector, so it holds only until a bus is added to that list or terminate
// clears it. With one bus in the list, index 0 is found while -1 and 1 give null.
Bus* SingleComponentEffect::findBus(int32_t mediaType, int32_t direction, int32_t index) {
    if (mediaType != V3_AUDIO && mediaType != V3_EVENT) return nullptr;
    if (direction != V3_INPUT && direction != V3_OUTPUT) return nullptr;
    std::vector<Bus>& list = busList(mediaType, direction);
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return nullptr;
    return &list[index];
}

// A count has no error code, so unknown types and directions answer 0. Without these checks
// busList would count the event outputs for them.
int32_t SingleComponentEffect::getBusCount(int32_t mediaType, int32_t direction) {
    if (mediaType != V3_AUDIO && mediaType != V3_EVENT) return 0;
    if (direction != V3_INPUT && direction != V3_OUTPUT) return 0;
    return static_cast<int32_t>(busList(mediaType, direction).size());
}

v3_result SingleComponentEffect::getBusInfo(int32_t mediaType, int32_t direction, int32_t index, v3_bus_info* info) {
    const Bus* bus = findBus(mediaType, direction, index);
    // Both checks come before the first write, so a refused call leaves the host's struct
    // untouched.
    if (bus == nullptr || info == nullptr) return kInvalidArgument;
    info->media_type = bus->mediaType;
    info->direction = bus->direction;
    info->channel_count = bus->channelCount;
    copyToString128(bus->name.c_str(), info->bus_name);
    info->bus_type = bus->busType;
    info->flags = bus->flags;
    return kResultTrue;
}

v3_result SingleComponentEffect::getRoutingInfo(v3_routing_info*, v3_routing_info*) { return kNotImplemented; }

v3_result SingleComponentEffect::activateBus(int32_t mediaType, int32_t direction, int32_t index, v3_bool state) {
    Bus* bus = findBus(mediaType, direction, index);
    if (bus == nullptr) return kInvalidArgument;
    // Any nonzero state counts as on. Only this flag changes; the flags reported by getBusInfo
    // keep their default-active bit.
    bus->active = state != 0;
    return kResultTrue;
}

v3_result SingleComponentEffect::setActive(v3_bool) { return kResultOk; }
v3_result SingleComponentEffect::setState(v3_bstream**) { return kNotImplemented; }
v3_result SingleComponentEffect::getState(v3_bstream**) { return kNotImplemented; }

// Refuses every proposal, so the layout given to addAudioOutput stays in force and the host can
// read it back through getBusArrangement.
v3_result SingleComponentEffect::setBusArrangements(v3_speaker_arrangement*, int32_t, v3_speaker_arrangement*, int32_t) {
    return kResultFalse;
}

v3_result SingleComponentEffect::getBusArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* arrangement) {
    // The media type is fixed to audio because event buses carry no speaker layout; addEventInput
    // stores 0 for it.
    const Bus* bus = findBus(V3_AUDIO, direction, index);
    if (bus == nullptr || arrangement == nullptr) return kInvalidArgument;
    *arrangement = bus->arrangement;
    return kResultTrue;
}

// setupProcessing stores whatever sample size it is given, so this answer is where 64-bit
// processing is turned down.
v3_result SingleComponentEffect::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == V3_SAMPLE_32 ? kResultTrue : kResultFalse;
}

uint32_t SingleComponentEffect::getLatencySamples() { return 0; }

v3_result SingleComponentEffect::setupProcessing(v3_process_setup* setup) {
    if (setup == nullptr) return kInvalidArgument;
    // Copies the whole struct, so the host's pointer is not needed after the call.
    processSetup = *setup;
    return kResultOk;
}

v3_result SingleComponentEffect::setProcessing(v3_bool) { return kNotImplemented; }
v3_result SingleComponentEffect::process(v3_process_data*) { return kNotImplemented; }
uint32_t SingleComponentEffect::getTailSamples() { return 0; }
uint32_t SingleComponentEffect::getProcessContextRequirements() { return 0; }

v3_result SingleComponentEffect::connect(v3_connection_point** other) {
    if (other == nullptr) return kInvalidArgument;
    // Holds one peer at a time: a second connect is refused, even for the same peer, until
    // disconnect or terminate lets go of the first.
    if (peer) return kResultFalse;
    peer.share(other);
    return kResultOk;
}

v3_result SingleComponentEffect::disconnect(v3_connection_point** other) {
    // The peer is recognised by pointer equality, so disconnect needs the very pointer that
    // connect received. Null or a different pointer leaves the connection in place.
    if (!peer || other != peer.get()) return kResultFalse;
    peer.reset();
    return kResultOk;
}

v3_result SingleComponentEffect::notify(v3_message**) { return kResultFalse; }

// Buses are numbered in the order they are added, from 0. The name becomes a std::string and so
// must not be null.
void SingleComponentEffect::addEventInput(const char* name, int32_t channels) {
    eventInputs.push_back({name, V3_EVENT, V3_INPUT, channels, 0, V3_MAIN, V3_DEFAULT_ACTIVE, true});
}

void SingleComponentEffect::addAudioOutput(const char* name, v3_speaker_arrangement arrangement, int32_t busType,
                                           uint32_t flags) {
    // The channel count is derived from the arrangement so that the two agree. A bus added without
    // V3_DEFAULT_ACTIVE starts inactive and waits for activateBus.
    audioOutputs.push_back({name, V3_AUDIO, V3_OUTPUT, channelCountOf(arrangement), arrangement, busType, flags,
                            (flags & V3_DEFAULT_ACTIVE) != 0});
}

}  // namespace vst
