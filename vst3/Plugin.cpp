// Buses, units, the Kit program list, processing, state and the host notifications.
#include "vst3/Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/DenormalGuard.h"
#include "vst3/DrumParam.h"
#include "vst3/sdk/StreamIo.h"

namespace {

// Connects the drum engine to a VST3 host. Set-up builds buses, units and parameters and loads a
// kit, and process then cuts each block at its parameter points and note events, so that each
// takes effect at its own frame. Set-up calls and process share pluginLock, which process only
// tries to take. Kit choices from the host pass kitChangeWanted, which compares them with
// publishedKit. After a kit or state is loaded, syncParameters copies the engine's values into the
// parameter objects before the host is told to read them again.
constexpr int kLastKitNumber = kBuiltinKitCount - 1;
// Limit on the size of a song position, in either direction, beyond which readContext treats it as
// unknown.
constexpr double kMaxHostQuarters = 1.0e9;

// The flat kit number (drum kits first) of a built-in row; -1 for none.
int kitNumberOfRow(int row) {
    // Inverts builtinKitByNumber by searching, so the order of the kits is defined in one place
    // only.
    for (int k = 0; k < kBuiltinKitCount; ++k) {
        if (builtinKitByNumber(k) == row) return k;
    }
    return -1;
}

// The built-in row of the engine's kit, -1 for an own kit; its name is read under the lock.
int builtinRowOf(DrumEngine& engine) {
    std::lock_guard<std::mutex> hold(engine.lock);
    return engine.kit.builtinIndex();
}

// Spreads 0..1 evenly over the kit numbers: if the last were 10, 0.26 would give 2.6 and so kit 3.
// NaN is caught first, because clamp lets it through and converting it to int is undefined.
int kitNumberOfValue(double normalized) {
    if (std::isnan(normalized)) return 0;
    return static_cast<int>(std::round(std::clamp(normalized, 0.0, 1.0) * kLastKitNumber));
}

// One bit per channel, so stereo gives binary 11. From 64 channels on the mask is written out, as
// shifting a 64-bit value by 64 is undefined.
uint64_t allChannelsSilent(int32_t channels) {
    if (channels <= 0) return 0;
    return channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
}

}  // namespace

vst::ComObject* Plugin::createInstance(v3_funknown**) {
    // A failed allocation of the object gives null here instead of an exception.
    return new (std::nothrow) Plugin();
}

// Both start equal, so the host is told of the latency only when a later set-up changes it.
Plugin::Plugin() {
    latency = static_cast<uint32_t>(latencySamples(engine));
    reportedLatency = latency;
}

Plugin::~Plugin() {
    // Stopped before anything is torn down, so that no safe point runs on an object being
    // destroyed.
    stopSafePointTimer();
    releaseMutexRecord(engine.lock);
    releaseMutexRecord(pluginLock);
}

// ---- Set-up ------------------------------------------------------------------------------------

v3_result Plugin::initialize(v3_funknown** context) {
    const v3_result result = SingleComponentEffect::initialize(context);
    if (result != vst::kResultOk) return result;
    buildStructure();
    // The kit is loaded before the parameters are synced, so they start with its values. The timer
    // comes last, when a safe point finds everything in place.
    startWithFirstKit(engine);
    syncParameters();
    startSafePointTimer();
    return vst::kResultOk;
}

// Runs once the base class is initialized. The bus order set here is the index that activateBus,
// mapOutputs and renderUntil use for `outputActive` and `block.buses`.
void Plugin::buildStructure() {
    addEventInput("Notes", 16);
    // The only output active by default; `outputActive` is given the same start at the end of this
    // method.
    addAudioOutput("Main", vst::kStereo, V3_MAIN, V3_DEFAULT_ACTIVE);
    char name[16];
    for (int i = 1; i < kOutputBusCount; ++i) {
        std::snprintf(name, sizeof(name), "Out %d", i);
        addAudioOutput(name, vst::kStereo, V3_MAIN, 0);
    }
    // The root unit and the program list carry the same id, which is how a host connects the two.
    addUnit(std::make_unique<vst::Unit>("Root", vst::kRootUnitId, vst::kNoParentUnitId, static_cast<int32_t>(kKitTag)));
    auto kits = std::make_unique<vst::ProgramList>("Kit", static_cast<int32_t>(kKitTag), vst::kRootUnitId);
    // Added in flat kit number order, so a program's index is the number kitNumberOfValue works
    // out.
    for (int k = 0; k < kBuiltinKitCount; ++k) kits->addProgram(builtinKits[builtinKitByNumber(k)].name);
    addProgramList(std::move(kits));
    addUnit(std::make_unique<vst::Unit>("Master", kMasterUnitId, vst::kRootUnitId));
    // Bank A gets unit 2 and Bank D unit 5.
    for (int bank = 0; bank < 4; ++bank) {
        std::snprintf(name, sizeof(name), "Bank %c", 'A' + bank);
        addUnit(std::make_unique<vst::Unit>(name, kFirstBankUnitId + bank, vst::kRootUnitId));
    }
    for (HostParamId id = 0; id < kHostParamCount; ++id) parameters.add(std::make_unique<DrumParam>(id));
    std::fill(std::begin(outputActive), std::end(outputActive), false);
    outputActive[0] = true;
}

v3_result Plugin::terminate() {
    stopSafePointTimer();
    // The view is detached while the component still works, before the base class gives up its
    // connections.
    if (currentView != nullptr) currentView->removed();
    return SingleComponentEffect::terminate();
}

v3_result Plugin::activateBus(int32_t mediaType, int32_t direction, int32_t index, v3_bool state) {
    // The index is checked before it reaches the array. Every call still goes on to the base
    // class, which answers the host.
    if (mediaType == V3_AUDIO && direction == V3_OUTPUT && index >= 0 && index < kOutputBusCount) {
        std::lock_guard<std::recursive_mutex> hold(pluginLock);
        outputActive[index] = state != 0;
    }
    return SingleComponentEffect::activateBus(mediaType, direction, index, state);
}

v3_result Plugin::setActive(v3_bool state) {
    // Activation needs nothing here; deactivation clears what is still sounding. The plug-in lock
    // is taken before the engine's, and other code that needs both has to keep that order to avoid
    // a deadlock.
    if (state != 0) return vst::kResultOk;
    std::lock_guard<std::recursive_mutex> hold(pluginLock);
    std::lock_guard<std::mutex> engineHold(engine.lock);
    engine.reset();
    return vst::kResultOk;
}

// Accepts stereo outputs only, and no inputs. Fewer buses than the plug-in offers are fine,
// because renderUntil sends the pads of an unmapped one to "Main".
v3_result Plugin::setBusArrangements(v3_speaker_arrangement*, int32_t inputCount, v3_speaker_arrangement* outputs,
                                     int32_t outputCount) {
    if (inputCount != 0 || outputCount < 1 || outputCount > kOutputBusCount || outputs == nullptr) {
        return vst::kResultFalse;
    }
    for (int32_t i = 0; i < outputCount; ++i) {
        if (outputs[i] != vst::kStereo) return vst::kResultFalse;
    }
    return vst::kResultOk;
}

v3_result Plugin::setupProcessing(v3_process_setup* setup) {
    if (setup == nullptr) return vst::kInvalidArgument;
    // Refused before the engine sees it: the engine renders 32-bit floats at a real rate.
    if (!std::isfinite(setup->sample_rate) || setup->sample_rate <= 0.0 ||
        setup->symbolic_sample_size != V3_SAMPLE_32) {
        return vst::kResultFalse;
    }
    {
        // Held while the engine is prepared, so a block arriving meanwhile stays silent instead of
        // rendering a half-prepared engine. The scope ends before the host is called below.
        std::lock_guard<std::recursive_mutex> hold(pluginLock);
        sampleRate = setup->sample_rate;
        engine.prepare(sampleRate);
        latency = static_cast<uint32_t>(latencySamples(engine));
        // Twelve seconds, 576000 samples at 48000 Hz. The cap keeps an extreme rate within 32
        // bits, since converting a larger double would be undefined.
        tail = static_cast<uint32_t>(std::min(sampleRate * 12.0, 4.0e9));
    }
    reportLatencyIfChanged();
    return SingleComponentEffect::setupProcessing(setup);
}

void Plugin::reportLatencyIfChanged() {
    const uint32_t now = latency.load();
    if (now == reportedLatency) return;
    // Stored before the host is called: it may call back into set-up at once, and would then find
    // nothing new to report.
    reportedLatency = now;
    restartComponent(V3_RESTART_LATENCY_CHANGED);
}

uint32_t Plugin::getLatencySamples() { return latency.load(); }

uint32_t Plugin::getTailSamples() { return tail.load(); }

// Names the three things readContext uses: position, tempo and transport state.
uint32_t Plugin::getProcessContextRequirements() {
    return V3_PROCESS_CTX_NEED_PROJECT_TIME | V3_PROCESS_CTX_NEED_TEMPO | V3_PROCESS_CTX_NEED_TRANSPORT_STATE;
}

// ---- State -------------------------------------------------------------------------------------

v3_result Plugin::getState(v3_bstream** state) {
    if (state == nullptr) return vst::kInvalidArgument;
    // The state is complete in memory before the first byte is written, so a failing stream
    // affects only the result code.
    const std::vector<uint8_t> bytes = sync.saveProjectState(engine, [this] { refreshAllParameters(); });
    return vst::writeAll(state, bytes.data(), static_cast<int64_t>(bytes.size())) ? vst::kResultOk
                                                                                 : vst::kResultFalse;
}

v3_result Plugin::setState(v3_bstream** state) {
    if (state == nullptr) return vst::kInvalidArgument;
    // A stream shorter than its own length is damaged: nothing of it is applied.
    const bool loaded = loadProjectState(engine, [state](void* buffer, int32_t count) {
        return vst::readUpTo(state, buffer, count) == count;
    });
    if (!loaded) return vst::kResultFalse;
    // Reached only after a successful load; a refused state leaves the parameters as they were.
    refreshAllParameters();
    return vst::kResultOk;
}

// ---- Parameters --------------------------------------------------------------------------------

void Plugin::syncParameters() {
    sync.refreshing(engine);
    for (HostParamId id = 0; id < kHostParamCount; ++id) {
        // Writes to the parameter objects alone, since the engine is the source of these values.
        EditControllerEx1::setParamNormalized(tagOfHostParam(id), engine.getHostParameterNormalized(id));
    }
    const int builtinRow = builtinRowOf(engine);
    const int kitNumber = builtinRow < 0 ? -1 : kitNumberOfRow(builtinRow);
    // An own kit is kept as -1, a number no host value can produce, so any choice of a built-in
    // kit counts as new.
    publishedKit = kitNumber;
    // An own kit shows the first kit, but choosing that one must still load it.
    EditControllerEx1::setParamNormalized(kKitTag, static_cast<double>(std::max(kitNumber, 0)) / kLastKitNumber);
}

// True once per new kit number: a value equal to the one last shown or acted on is the host
// repeating it, which must not replace an own kit.
bool Plugin::kitChangeWanted(int kitNumber) { return publishedKit.exchange(kitNumber) != kitNumber; }

// The kit is applied before the value is stored. Applying it syncs all parameters, and the host's
// own value is then the last one written.
v3_result Plugin::setParamNormalized(v3_param_id tag, double normalized) {
    if (tag == kKitTag) applyKitNumber(kitNumberOfValue(normalized));
    return EditControllerEx1::setParamNormalized(tag, normalized);
}

void Plugin::applyKitNumber(int kitNumber) {
    // This test also records the number, so it must run once per request; a second call with the
    // same number would return false.
    if (!kitChangeWanted(kitNumber)) return;
    // A request still waiting from the audio thread is taken and dropped, so that an older choice
    // does not replace this kit later.
    engine.takeKitRequest();
    engine.applyKit(buildBuiltinKit(builtinKitByNumber(kitNumber)));
    refreshAllParameters();
}

void Plugin::runSafePoint() {
    sync.safePoint(engine, [this] { refreshAllParameters(); });
    // Looked at after the sync, so a kit it changed is already in place.
    if (kitEdited) forgetKitNumberOfOwnKit();
}

// A kit renamed or saved as an own kit in the panel changes no parameter, only the kit's identity.
void Plugin::forgetKitNumberOfOwnKit() {
    // Cleared before the kit is examined, so an edit arriving in between is seen at the next safe
    // point.
    kitEdited = false;
    // A built-in kit keeps its published number even after edits.
    if (builtinRowOf(engine) < 0) publishedKit = -1;
}

// ---- DrumHost ----------------------------------------------------------------------------------

void Plugin::beginEdit(int paramId) {
    if (v3_component_handler** handler = getComponentHandler()) {
        vst::methods(handler)->begin_edit(handler, tagOfHostParam(paramId));
    }
}

// For edits made in the panel: the engine changes first, then the parameter object, then the host
// is told. The tag is never the Kit tag, so this path cannot load a kit.
void Plugin::setParameter(int paramId, float normalized) {
    if (!isValidHostParam(paramId)) return;
    engine.setHostParameter(paramId, normalized);
    const v3_param_id tag = tagOfHostParam(paramId);
    setParamNormalized(tag, normalized);
    if (v3_component_handler** handler = getComponentHandler()) {
        vst::methods(handler)->perform_edit(handler, tag, normalized);
    }
    // A change of FX state can alter other values than its own, so all of them are read from the
    // engine again.
    if (paramId == kFxStateHostParam) refreshAllParameters();
}

void Plugin::endEdit(int paramId) {
    if (v3_component_handler** handler = getComponentHandler()) {
        vst::methods(handler)->end_edit(handler, tagOfHostParam(paramId));
    }
}

void Plugin::markDirty() {
    // Only a note for the next safe point, which checks whether the kit has become an own one. It
    // is set even if the host offers no second handler interface.
    kitEdited = true;
    if (v3_component_handler2** handler2 = getComponentHandler2()) vst::methods(handler2)->set_dirty(handler2, 1);
}

void Plugin::refreshAllParameters() {
    // Synced first, because the host may read the values during the restart call.
    syncParameters();
    restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
}

// Asks the host to resize, as it owns the surrounding window; without an open view or a frame
// nothing happens.
void Plugin::resizeEditor(int width, int height) {
    if (currentView == nullptr) return;
    v3_plugin_frame** frame = currentView->getFrame();
    if (frame == nullptr) return;
    v3_view_rect rect{0, 0, width, height};
    vst::methods(frame)->resize_view(frame, currentView->asView(), &rect);
}

bool Plugin::showParameterMenu(int paramId, PanelWindow&, int x, int y) {
    vst::ComRef<v3_component_handler3> handler3;
    // Takes over the reference the query returned without adding one, so it is released once on
    // every way out. The menu below is held alike.
    handler3.adopt(vst::queryOf<v3_component_handler3>(getComponentHandler(), v3_component_handler3_iid));
    if (!handler3 || currentView == nullptr) return false;
    const v3_param_id tag = tagOfHostParam(paramId);
    vst::ComRef<v3_context_menu> menu;
    menu.adopt(vst::methods(handler3.get())->create_context_menu(handler3.get(), currentView->asView(), &tag));
    if (!menu) return false;
    return vst::methods(menu.get())->popup(menu.get(), x, y) == vst::kResultOk;
}

// ---- Processing --------------------------------------------------------------------------------

v3_result Plugin::process(v3_process_data* data) {
    if (data == nullptr) return vst::kInvalidArgument;
    if (data->symbolic_sample_size != V3_SAMPLE_32) return vst::kResultFalse;
    DenormalGuard denormals;
    // Clears position, bus pointers and written flags, so nothing points into buffers of an
    // earlier call.
    block = Block{};
    // A block of zero frames still gets its parameter points and events applied; only the
    // rendering falls away.
    block.frames = std::max(data->nframes, 0);
    block.offline = data->process_mode == V3_OFFLINE;
    // Set-up calls hold the lock only between blocks; a block that meets one stays silent.
    std::unique_lock<std::recursive_mutex> hold(pluginLock, std::try_to_lock);
    // Done even without the lock, as a silent block has to hold zeros rather than whatever the
    // host's buffers contained.
    mapOutputs(*data, hold.owns_lock());
    if (hold.owns_lock()) {
        readContext(data->ctx);
        const int pointCount = collectParamPoints(data->input_params);
        v3_event_list** events = data->input_events;
        const uint32_t eventCount = events != nullptr ? vst::methods(events)->get_event_count(events) : 0;
        int nextPoint = 0;
        for (uint32_t e = 0; e < eventCount; ++e) {
            v3_event event{};
            if (vst::methods(events)->get_event(events, static_cast<int32_t>(e), &event) != vst::kResultOk) continue;
            // Points at the event's own frame go first: with both at frame 64, the note already
            // plays with the new value.
            while (nextPoint < pointCount && points[nextPoint].offset <= event.sample_offset) {
                applyParamPoint(points[nextPoint++]);
            }
            // The frames before the event are rendered first, so a note starts at its offset and
            // not at the start of the block.
            renderUntil(event.sample_offset);
            handleEvent(event);
        }
        while (nextPoint < pointCount) applyParamPoint(points[nextPoint++]);
        renderUntil(block.frames);
    }
    flagSilence(*data);
    return vst::kResultOk;
}

// Zeroes every buffer given; with the lock held, maps the active complete buses below 17.
void Plugin::mapOutputs(v3_process_data& data, bool locked) {
    if (data.outputs == nullptr) return;
    for (int32_t i = 0; i < data.num_output_buses; ++i) {
        v3_audio_bus_buffers& bus = data.outputs[i];
        float** channels = bus.channel_buffers_32;
        // Both sides of a stereo pair are needed, and one null channel anywhere makes the bus
        // unusable, though its other channels are still zeroed.
        bool complete = channels != nullptr && bus.num_channels >= 2;
        for (int32_t c = 0; channels != nullptr && c < bus.num_channels; ++c) {
            if (channels[c] == nullptr) {
                complete = false;
            } else if (block.frames > 0) {
                // Needed because renderUntil adds to the buffers instead of overwriting them.
                std::memset(channels[c], 0, sizeof(float) * static_cast<std::size_t>(block.frames));
            }
        }
        // `outputActive` is read only with the lock held, as activateBus changes it under that
        // lock.
        if (locked && i < kOutputBusCount && complete && outputActive[i]) {
            block.buses[i][0] = channels[0];
            block.buses[i][1] = channels[1];
        }
    }
}

void Plugin::flagSilence(v3_process_data& data) const {
    if (data.outputs == nullptr) return;
    for (int32_t i = 0; i < data.num_output_buses; ++i) {
        // The index is checked first, since a host may pass more buses than the plug-in has. An
        // unwritten stereo bus reports 3, both channels silent.
        const bool written = i < kOutputBusCount && block.written[i];
        data.outputs[i].channel_silence_bitset = written ? 0 : allChannelsSilent(data.outputs[i].num_channels);
    }
}

void Plugin::readContext(const v3_process_context* context) {
    // Without a context the transport counts as stopped, while the tempo keeps its last value.
    if (context == nullptr) {
        engine.hostPlaying = false;
        engine.hostPosition = 0.0;
        return;
    }
    // A tempo or position a host cannot mean counts as unknown.
    if ((context->state & V3_PROCESS_CTX_TEMPO_VALID) != 0 && isHostTempo(context->bpm)) engine.tempo = context->bpm;
    const double quarters = context->project_time_quarters;
    // The size is tested rather than the sign, so a count-in at -4 quarters is accepted.
    const bool positionKnown = (context->state & V3_PROCESS_CTX_PROJECT_TIME_VALID) != 0 && std::isfinite(quarters) &&
                               std::fabs(quarters) <= kMaxHostQuarters;
    // Without a known position the host counts as stopped, even if it reports playing.
    const bool playing = positionKnown && (context->state & V3_PROCESS_CTX_PLAYING) != 0;
    engine.hostPlaying = playing;
    engine.hostPosition = playing ? quarters : 0.0;
}

// Every point in offset order; past the capacity, only each queue's last point.
int Plugin::collectParamPoints(v3_param_changes** changes) {
    if (changes == nullptr) return 0;
    const int32_t queueCount = vst::methods(changes)->get_param_count(changes);
    // Summed in 64 bits, so many long queues cannot overflow it; a negative count adds nothing.
    int64_t total = 0;
    for (int32_t q = 0; q < queueCount; ++q) {
        v3_param_value_queue** queue = vst::methods(changes)->get_param_data(changes, q);
        if (queue != nullptr) total += std::max(vst::methods(queue)->get_point_count(queue), 0);
    }
    // If the capacity were 100, three queues of 40 points would total 120 and give three points,
    // the final value of each. Cutting off at the capacity would leave later parameters without
    // any change.
    const bool lastOnly = total > kMaxParamPoints;
    int count = 0;
    for (int32_t q = 0; q < queueCount && count < kMaxParamPoints; ++q) {
        v3_param_value_queue** queue = vst::methods(changes)->get_param_data(changes, q);
        if (queue == nullptr) continue;
        const v3_param_id tag = vst::methods(queue)->get_param_id(queue);
        const int32_t pointCount = vst::methods(queue)->get_point_count(queue);
        // An empty queue starts at -1 here and is skipped by the first condition.
        for (int32_t p = lastOnly ? pointCount - 1 : 0; p >= 0 && p < pointCount && count < kMaxParamPoints; ++p) {
            int32_t offset = 0;
            double value = 0.0;
            if (vst::methods(queue)->get_point(queue, p, &offset, &value) != vst::kResultOk) continue;
            // A point outside the block moves to its nearest edge. `count` is kept as the order of
            // arrival for the sort.
            points[count] = {std::clamp(offset, 0, block.frames), count, tag, static_cast<float>(value)};
            ++count;
        }
    }
    // std::sort may swap equal elements, so the order of arrival decides at equal offsets and the
    // last value sent for a parameter wins.
    std::sort(points, points + count, [](const ParamPoint& a, const ParamPoint& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
    return count;
}

void Plugin::applyParamPoint(const ParamPoint& point) {
    // Frames before the point still sound with the old value.
    renderUntil(point.offset);
    if (point.tag == kKitTag) {
        const int kitNumber = kitNumberOfValue(point.value);
        // Also records the number, so further points with the same kit request nothing.
        if (!kitChangeWanted(kitNumber)) return;
        // applyKit blocks and allocates: in real time the UI thread's safe point applies the kit;
        // an offline render may wait, so the notes after the change play the new kit.
        if (block.offline) {
            engine.applyKit(buildBuiltinKit(builtinKitByNumber(kitNumber)));
        } else {
            engine.requestBuiltinKit(builtinKitByNumber(kitNumber));
        }
        return;
    }
    const HostParamId id = hostParamOfTag(point.tag);
    // Tags without a host parameter come back as -1 and are ignored.
    if (id >= 0) engine.setHostParameter(id, point.value);
}

void Plugin::handleEvent(const v3_event& event) {
    // Other event types are passed over.
    if (event.type == V3_EVENT_NOTE_ON) {
        playNoteOn(engine, event.note_on.pitch, event.note_on.velocity);
    } else if (event.type == V3_EVENT_NOTE_OFF) {
        playNoteOff(engine, event.note_off.pitch);
    }
}

// A pad on an output whose bus the host did not map sounds on "Main".
void Plugin::renderUntil(int target) {
    // Kept between the current position and the block's end: with 100 of 256 frames done, a target
    // of 40 becomes 100 and renders nothing, and 300 becomes 256.
    target = target > block.frames ? block.frames : std::max(target, block.position);
    if (target <= block.position) return;
    chunks.render(engine, target - block.position, [this](int offset, int n) {
        chunks.forEachSoundingPair(n, [&](int k, const float* left, const float* right) {
            const int destination = block.buses[k][0] != nullptr ? k : 0;
            float* outLeft = block.buses[destination][0];
            float* outRight = block.buses[destination][1];
            // With "Main" unmapped as well there is nowhere to write, so this pair is dropped
            // while the engine still moves on.
            if (outLeft == nullptr) return;
            const int start = block.position + offset;
            for (int i = 0; i < n; ++i) {
                // Added, because several pairs can land on "Main" in the same frames.
                outLeft[start + i] += left[i];
                outRight[start + i] += right[i];
            }
            block.written[destination] = true;
        });
    });
    // Moved only after all chunks, since each chunk's offset counts from the old position.
    block.position = target;
}
