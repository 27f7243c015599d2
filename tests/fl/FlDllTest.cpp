// FL's side of Tumbrello_x64.dll: loaded as FL loads it, created through CreatePlugInstance with
// an emulated host object, driven only through the raw slots of its table, destroyed by slot 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fl/FakeFlHost.h"
#include "tests/fl/MemoryStream.h"
#include "tests/vst3/AllocationHook.h"

namespace {

using CreateFunction = void* (*)(void* host, intptr_t tag);

constexpr intptr_t kTag = 0x5eed;
// Ids 0 to 15 come before the pads, then six ids for each of 64 pads from 16 to 399, then Aggro at
// 400 and FX at 401: 402 in total.
constexpr int32_t kPadA1Cutoff = 16 + 4;
constexpr int32_t kPadA1Pan = 16 + 1;

std::wstring besideThisProgram(const wchar_t* file) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The cut falls after the last separator, so the folder keeps its trailing slash. Without any
    // separator, npos + 1 wraps to 0 and only the file name remains. The full path makes
    // LoadLibraryW take the DLL next to the test program and not one found elsewhere.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + file;
}

// One plug-in together with the host it talks to. The destructor's body runs before the members
// are destroyed, so the plug-in is gone while its host still exists.
struct Instance {
    FakeFlHost host;
    RawPlug plug;

    explicit Instance(CreateFunction create, intptr_t tag = kTag) {
        plug.object = create(&host, tag);
        // The host needs the object to call back on a voice kill, so the pointer is handed over as
        // soon as creation returns.
        host.plug = plug.object;
    }
    ~Instance() {
        // A test may destroy the plug-in earlier; destroy() sets the object to null, which keeps
        // this from doing it twice.
        if (plug.object != nullptr) plug.destroy();
    }
    intptr_t play(int key, float velocity, intptr_t tag) {
        // The plug-in asks for the velocity of this tag while it is being triggered, so the answer
        // has to be stored first. The handle is known only afterwards, and the fake host uses it
        // to translate a tag back.
        host.velocityOfTag[tag] = velocity;
        TVoiceParams params = voiceForKey(key);
        const intptr_t handle = plug.trigger(params, tag);
        host.handleOfTag[tag] = handle;
        return handle;
    }
    // A snapshot of the 402 parameters through the raw table. The tests compare such snapshots to
    // tell which kit is loaded, or that nothing has changed.
    std::vector<int32_t> allValues() const {
        std::vector<int32_t> values;
        for (int32_t id = 0; id < 402; ++id) values.push_back(plug.param(id, 0, Fruity::REC_GetValue));
        return values;
    }
    float renderPeak(int frames) {
        std::vector<float> out;
        plug.render(out, frames);
        return peakOf(out);
    }
};

// The DLL is loaded once for the whole suite and shared by its tests. An instance must be
// destroyed before the suite is torn down, since its code lies in the module that FreeLibrary may
// unmap.
class FlDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module = LoadLibraryW(besideThisProgram(L"Tumbrello_x64.dll").c_str());
        ASSERT_NE(module, nullptr);
        // The detour through void* avoids the compiler's warning about casting between unrelated
        // function types.
        create = reinterpret_cast<CreateFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "CreatePlugInstance")));
        ASSERT_NE(create, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(module); }

    std::unique_ptr<Instance> make(intptr_t tag = kTag) { return std::make_unique<Instance>(create, tag); }

    static HMODULE module;
    static CreateFunction create;
};

HMODULE FlDll::module = nullptr;
CreateFunction FlDll::create = nullptr;

TEST_F(FlDll, CreationFillsTheInfoRecordAndAnnouncesPresetsMidiAndLatency) {
    auto one = make();
    const TFruityPlugInfo* info = one->plug.info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->SDKVersion, 1);
    EXPECT_STREQ(info->LongName, "Tumbrello");
    EXPECT_STREQ(info->ShortName, "Tumbrello");
    EXPECT_EQ(info->Flags, 0x200011);
    EXPECT_EQ(info->NumParams, 402);
    EXPECT_EQ(info->DefPoly, 0);
    EXPECT_EQ(info->NumOutCtrls, 0);
    EXPECT_EQ(info->NumOutVoices, 0);
    for (int32_t reserved : info->Reserved) EXPECT_EQ(reserved, 0);
    EXPECT_EQ(one->plug.hostTag(), kTag);
    EXPECT_EQ(one->plug.editorHandle(), nullptr);
    // One record for every instance.
    auto two = make(kTag + 1);
    // Comparing the pointers, not the contents, shows that both instances share one record.
    EXPECT_EQ(two->plug.info(), info);

    // Creation only dispatches, always with the tag as sender.
    for (const HostCall& call : one->host.calls) {
        EXPECT_EQ(call.slot, HostSlot::Dispatcher);
        EXPECT_EQ(call.a, kTag);
    }
    auto valueOf = [&](intptr_t id) {
        const auto found = one->host.dispatches(id);
        // -99 marks an announcement that was never made, a value none of the checks expects.
        return found.empty() ? intptr_t{-99} : found.back().d;
    };
    EXPECT_EQ(valueOf(Fruity::FHD_SetNumPresets), 23);
    EXPECT_EQ(valueOf(Fruity::FHD_WantMIDIInput), 1);
    EXPECT_EQ(valueOf(Fruity::FHD_SetLatency), 65);

    one->plug.dispatch(Fruity::FPD_SetSampleRate, 0, 48000);
    EXPECT_EQ(valueOf(Fruity::FHD_SetLatency), 71);
    // The count is taken after the valid rate, so a single extra announcement caused by the rates
    // 0 or -44100 would show.
    const std::size_t latencies = one->host.dispatches(Fruity::FHD_SetLatency).size();
    one->plug.dispatch(Fruity::FPD_SetSampleRate, 0, 0);
    one->plug.dispatch(Fruity::FPD_SetSampleRate, 0, -44100);
    EXPECT_EQ(one->host.dispatches(Fruity::FHD_SetLatency).size(), latencies);

    // Once FL holds the object, the announcements come again.
    for (intptr_t id : {Fruity::FPD_PluginLoaded, Fruity::FPD_ProcessMode}) {
        // The log is emptied for each of the two messages, so each has to bring all three
        // announcements by itself. The latency is still the 71 of 48000 Hz, because the refused
        // rates changed nothing.
        one->host.calls.clear();
        one->plug.dispatch(id);
        EXPECT_EQ(valueOf(Fruity::FHD_SetNumPresets), 23);
        EXPECT_EQ(valueOf(Fruity::FHD_WantMIDIInput), 1);
        EXPECT_EQ(valueOf(Fruity::FHD_SetLatency), 71);
    }
}

TEST_F(FlDll, TheQuietSlotsAnswerAsFLExpectsAndCallNothing) {
    auto one = make();
    one->host.calls.clear();
    void* plug = one->plug.object;
    // The buffer holds a value other than 0, so both adding to it and clearing it would be noticed
    // below.
    std::vector<float> buffer(64, 0.25f);
    int32_t length = 32;
    callSlot<void>(plug, PlugSlot::Idle);
    callSlot<void>(plug, PlugSlot::EffRender, buffer.data(), buffer.data(), int32_t{32});
    callSlot<void>(plug, PlugSlot::NewTick);
    callSlot<void>(plug, PlugSlot::MIDITick);
    callSlot<void>(plug, PlugSlot::MsgIn, intptr_t{7});
    callSlot<void>(plug, PlugSlot::OutputVoiceKill, intptr_t{65});
    EXPECT_EQ(callSlot<intptr_t>(plug, PlugSlot::VoiceProcessEvent, intptr_t{65}, intptr_t{0}, intptr_t{0}, intptr_t{0}), 0);
    // This slot answers 1 but must leave the buffer and the length as they were, which the checks
    // below confirm for the whole group of calls.
    EXPECT_EQ(callSlot<int32_t>(plug, PlugSlot::VoiceRender, intptr_t{65}, buffer.data(), &length), 1);
    EXPECT_EQ(callSlot<intptr_t>(plug, PlugSlot::OutputVoiceProcessEvent, intptr_t{65}, intptr_t{0}, intptr_t{0}, intptr_t{0}), 0);
    EXPECT_EQ(callSlot<int32_t>(plug, PlugSlot::ProcessEvent, int32_t{1}, int32_t{8}, int32_t{0}), 0);
    EXPECT_EQ(length, 32);
    for (float sample : buffer) EXPECT_EQ(sample, 0.25f);
    EXPECT_TRUE(one->host.calls.empty());
    EXPECT_EQ(one->plug.dispatch(Fruity::FPD_UseIncreasedMIDIResolution, 0, 1), 0);
    EXPECT_EQ(one->plug.dispatch(Fruity::FPD_Flush), 0);
    // An id the plug-in doesn't know, with negative arguments, has to fall through to 0.
    EXPECT_EQ(one->plug.dispatch(12345, -1, -1), 0);
}

TEST_F(FlDll, VoicesPlayTheirKeysPadsAtTheVelocityTheHostReports) {
    auto loud = make();
    auto soft = make(kTag + 1);
    // Both instances answer 65, so slots and serials are counted per instance and not across the
    // module.
    EXPECT_EQ(loud->play(60, 1.0f, 11), 65);
    EXPECT_EQ(soft->play(60, 0.25f, 11), 65);
    // The velocity is asked of FL for this voice's tag.
    const auto asked = loud->host.callsOf(HostSlot::VoiceProcessEvent);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].a, 11);
    EXPECT_EQ(asked[0].b, Fruity::FPV_GetVelocity);
    // Both records carry FL's initial volume 1.0: only the reported velocity differs.
    const float loudPeak = loud->renderPeak(2048);
    const float softPeak = soft->renderPeak(2048);
    EXPECT_GT(loudPeak, 0.05f);
    EXPECT_GT(softPeak, 0.0f);
    EXPECT_LT(softPeak, 0.8f * loudPeak);

    // A second voice takes the next slot and serial; a key no pad answers to still gets one.
    EXPECT_EQ(loud->play(61, 1.0f, 12), 130);
    EXPECT_EQ(loud->play(5, 1.0f, 13), 64 * 2 + 2 + 65);
}

TEST_F(FlDll, ReleasedVoicesAreKilledAtTheEndOfTheBufferAndTheirSlotsReused) {
    auto one = make();
    const intptr_t first = one->play(60, 0.8f, 21);
    const intptr_t second = one->play(62, 0.8f, 22);
    one->renderPeak(256);
    // Voices that are still held must not be killed, however many buffers go by.
    EXPECT_EQ(one->host.countOf(HostSlot::VoiceKill), 0);

    one->plug.release(first);
    one->plug.release(first);        // twice: one release
    // 130 + 64 is 194, which reads as slot 1 with serial 2, a handle no voice was given. The
    // serial has to be compared as well as the slot, or this call would release the second voice.
    one->plug.release(second + 64);  // another slot's handle: nothing
    one->plug.release(-1);
    one->plug.release(0);
    one->plug.kill(12345);
    one->renderPeak(256);
    const auto kills = one->host.callsOf(HostSlot::VoiceKill);
    // Of the six calls above only the first release counts. The kill comes at the end of the next
    // buffer, once, under FL's tag 21 and not under the plug-in's handle.
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].a, 21);
    EXPECT_EQ(kills[0].b, 1);
    one->renderPeak(256);
    EXPECT_EQ(one->host.countOf(HostSlot::VoiceKill), 1);

    // Slot 0 is free again: serial 2, slot 0.
    EXPECT_EQ(one->play(64, 0.8f, 23), 2 * 64 + 0 + 65);
    // A voice FL kills itself frees its slot without FL being told again.
    one->plug.kill(second);
    one->renderPeak(256);
    EXPECT_EQ(one->host.countOf(HostSlot::VoiceKill), 1);
    EXPECT_EQ(one->play(65, 0.8f, 24), 3 * 64 + 1 + 65);
}

TEST_F(FlDll, SixtyFourVoicesAtMostTheNextIsRefused) {
    auto one = make();
    // Nothing is released in between, so slots and serials rise together and the last handle is 63
    // * 64 + 63 + 65 = 4160.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(one->play(60, 0.5f, 100 + i), i * 64 + i + 65);
    EXPECT_EQ(one->play(60, 0.5f, 999), Fruity::FVH_Null);
    EXPECT_GT(one->renderPeak(512), 0.0f);
}

TEST_F(FlDll, RenderingAddsIntoTheMainOutputInChunksUnderTheSharedMixingLock) {
    auto one = make();
    one->play(60, 1.0f, 31);
    one->host.calls.clear();
    std::vector<float> out(2 * 1300, 0.5f);
    int32_t length = 1300;
    callSlot<void>(one->plug.object, PlugSlot::GenRender, out.data(), &length);
    EXPECT_EQ(length, 1300);
    // Added, not written over: the 0.5 FL had there is still in the sum.
    std::vector<float> alone;
    auto other = make(kTag + 1);
    other->play(60, 1.0f, 31);
    other->plug.render(alone, 1300);
    // This works because two fresh instances given the same hit render the same samples; any
    // randomness that differs between instances would break the comparison.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], alone[i] + 0.5f) << i;

    // 512 + 512 + 276 frames, each bracketed by slot 37, never by the deprecated 34/35.
    std::vector<int> locks;
    for (const HostCall& call : one->host.callsOf(HostSlot::GetOutBuffer)) {
        EXPECT_EQ(call.a, kTag);
        EXPECT_EQ(call.b, 0);
        locks.push_back(static_cast<int>(call.c));
    }
    // Each chunk makes one call with 0 before it and one with 1 after it, so three chunks leave
    // three pairs. A missing second call would leave FL's mixing lock unbalanced.
    EXPECT_EQ(locks, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(one->host.countOf(HostSlot::LockMixSharedOld), 0);
    EXPECT_EQ(one->host.countOf(HostSlot::UnlockMixSharedOld), 0);
    // Every pad of the kit plays on the main output: no mixer track was asked for.
    EXPECT_EQ(one->host.countOf(HostSlot::GetMixBuffer), 0);

    // Nothing to render, nothing written; a null length or buffer is refused.
    std::vector<float> silent;
    auto idle = make(kTag + 2);
    EXPECT_EQ(idle->plug.render(silent, 0), 0);
    int32_t some = 64;
    // The length says 64 frames but there is no buffer; the call has to return without writing.
    // There is no value to check, so getting past this line is the test.
    callSlot<void>(idle->plug.object, PlugSlot::GenRender, static_cast<float*>(nullptr), &some);
}

// Project state in which pad A1 plays on output 3: its "Output" value patched in the kit binary
// (length prefix 4, pads from 116, the pad's value array after its 24-byte name and count).
std::vector<uint8_t> stateWithPadA1OnOutput3(const RawPlug& plug) {
    MemoryStream saved;
    plug.state(&saved, true);
    const float output = 3.0f;
    // The sum is byte 216: 4 for the length, 116 to the pads, 24 for the name, 4 for the count,
    // and 17 floats before the Output row. It bypasses the plug-in's own writer, so a change to
    // the saved layout or to the row order has to be repeated here. The value must keep its four
    // bytes, since the length prefix isn't rewritten.
    std::memcpy(saved.bytes.data() + 4 + 116 + 24 + 4 + 17 * 4, &output, 4);
    return saved.bytes;
}

TEST_F(FlDll, PadsRoutedToOutputsSoundInTheMixerTracksAfterTheGenerators) {
    auto one = make();
    // The routing has no parameter id among those FL sees, so the test brings it in through a
    // patched project state.
    MemoryStream routed(stateWithPadA1OnOutput3(one->plug));
    one->plug.state(&routed, false);
    one->host.setTrackLength(2048);
    one->play(60, 1.0f, 1);
    std::vector<float> main;
    one->plug.render(main, 2048);
    EXPECT_GT(peakOf(one->host.tracks[3]), 0.05f);
    for (int k : {1, 2, 4, 5, 16}) EXPECT_EQ(peakOf(one->host.tracks[k]), 0.0f) << k;
    const auto asked = one->host.callsOf(HostSlot::GetMixBuffer);
    ASSERT_FALSE(asked.empty());
    // Only the track that a pad is routed to may be requested; a call for another number would
    // mean the plug-in touches tracks it doesn't need.
    for (const HostCall& call : asked) EXPECT_EQ(call.a, 3);

    // A host without that track: the pad plays on the main output instead.
    auto other = make(kTag + 1);
    other->host.giveTracks = false;
    MemoryStream again(stateWithPadA1OnOutput3(other->plug));
    other->plug.state(&again, false);
    other->play(60, 1.0f, 1);
    std::vector<float> fallback;
    other->plug.render(fallback, 2048);
    // In the first instance the pad went to track 3 and is missing from main, so the fallback has
    // to be the louder of the two main outputs.
    EXPECT_GT(peakOf(fallback), peakOf(main));
    EXPECT_GE(peakOf(fallback), 0.9f * peakOf(one->host.tracks[3]));
}

TEST_F(FlDll, SongPositionIsAskedOnlyWhilePlayingAndNonsenseIsSurvived) {
    auto one = make();
    // The value 0 holds the bits of 0.0 bpm, a tempo that makes no sense; the render that follows
    // has to cope with it.
    one->plug.event(Fruity::FPE_Tempo, 0);
    one->renderPeak(128);
    EXPECT_TRUE(one->host.dispatches(Fruity::FHD_GetMixingTime).empty());
    one->plug.dispatch(Fruity::FPD_SetPlaying, 0, 1);
    // A normal position, then NaN, infinity, a jump back to the start and a huge negative number.
    // Each is followed by one block of 128 frames, which is why five questions are expected.
    for (double position : {4.0, std::nan(""), HUGE_VAL, 0.0, -1e300}) {
        one->host.songTime = {position, 0.0};
        one->renderPeak(128);
    }
    const auto asked = one->host.dispatches(Fruity::FHD_GetMixingTime);
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].c, Fruity::GT_Beats);
    EXPECT_NE(asked[0].d, 0);
}

TEST_F(FlDll, ParametersTravelAsZeroTo65536) {
    auto one = make();
    // Set, then read back; the value answered is the value given.
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 32768, Fruity::REC_UpdateValue), 32768);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 0, Fruity::REC_GetValue), 32768);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 65536, Fruity::REC_UpdateValue), 65536);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 0, Fruity::REC_GetValue), 65536);
    EXPECT_EQ(one->plug.name(Fruity::FPN_ParamValue, kPadA1Cutoff, 65536), "20.00 kHz");
    EXPECT_EQ(one->plug.name(Fruity::FPN_ParamValue, kPadA1Pan, 32768), "Centre");
    // Setting from FL is not echoed back to FL.
    EXPECT_EQ(one->host.countOf(HostSlot::OnParamChanged), 0);

    // From MIDI: the 0..65536 range is ours, so the value is the answer, clamped, set or not.
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 16384, Fruity::REC_FromMIDI), 16384);
    // With REC_FromMIDI alone the call only converts: 16384 was the answer, yet the stored value
    // is still the 65536 set before. REC_UpdateValue has to be added to change it.
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 0, Fruity::REC_GetValue), 65536);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 70000, Fruity::REC_FromMIDI), 65536);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 100, Fruity::REC_FromMIDI | Fruity::REC_GetValue), 100);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, -5, Fruity::REC_FromMIDI | Fruity::REC_UpdateValue), 0);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 0, Fruity::REC_GetValue), 0);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 49152, Fruity::REC_FromMIDI | Fruity::REC_UpdateValue), 49152);
    EXPECT_EQ(one->plug.param(kPadA1Cutoff, 0, Fruity::REC_GetValue), 49152);

    // Ids outside 0..401, negative ones included, answer 0 and change nothing.
    const std::vector<int32_t> before = one->allValues();
    // The ids stand just outside both ends and at the limits of int32_t. A check of the upper end
    // only would let the negative ones through as array indices.
    for (int32_t bad : {-1, -400, 402, 100000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(one->plug.param(bad, 123, Fruity::REC_UpdateValue | Fruity::REC_ShowHint), 0);
        EXPECT_EQ(one->plug.param(bad, 0, Fruity::REC_GetValue), 0);
        EXPECT_EQ(one->plug.dispatch(Fruity::FPD_GetParamInfo, bad), 0);
        EXPECT_EQ(one->plug.name(Fruity::FPN_Param, bad), "");
        EXPECT_EQ(one->plug.name(Fruity::FPN_ParamValue, bad, 100), "");
    }
    // The updates with bad ids also carried REC_ShowHint, so both the values and the hint list
    // have to be untouched.
    EXPECT_EQ(one->allValues(), before);
    EXPECT_TRUE(one->host.hints.empty());

    // Stepped rows cannot be interpolated; linear rows below 0 are centred.
    const std::vector<std::pair<int32_t, intptr_t>> infos = {
        {5, 1}, {9, 1}, {14, 1}, {401, 1}, {0, 4}, {16, 4}, {17, 4}, {18, 4},
        {19, 0}, {20, 0}, {21, 0}, {400, 0}, {16 + 6 * 63 + 5, 0}};
    for (const auto& [id, flags] : infos) EXPECT_EQ(one->plug.dispatch(Fruity::FPD_GetParamInfo, id), flags) << id;
}

TEST_F(FlDll, HintsReachTheHintBarOnlyFromTheGuiThread) {
    auto one = make();
    one->plug.param(0, 0, Fruity::REC_ShowHint);
    ASSERT_EQ(one->host.hints.size(), 1u);
    EXPECT_EQ(one->host.hints[0].rfind("Volume: ", 0), 0u) << one->host.hints[0];

    // The update itself takes effect from the mixer thread; only the hint has to wait, because
    // FL's hint bar belongs to the GUI thread. The join makes sure the request is in place before
    // the idle call looks for it.
    std::thread mixer([&] { one->plug.param(kPadA1Cutoff, 65536, Fruity::REC_UpdateValue | Fruity::REC_ShowHint); });
    mixer.join();
    EXPECT_EQ(one->host.hints.size(), 1u);
    one->plug.idle();
    ASSERT_EQ(one->host.hints.size(), 2u);
    EXPECT_EQ(one->host.hints[1], "Pad A1 Cutoff: 20.00 kHz");
    // A second idle call must not show the hint again, so a waiting hint is cleared once it has
    // been delivered.
    one->plug.idle();
    EXPECT_EQ(one->host.hints.size(), 2u);
}

TEST_F(FlDll, NamesOfParametersKeysAndPresets) {
    auto one = make();
    struct Case {
        int32_t section, index, value;
        std::string text;
    };
    // Id 122 is 16 + 6 * 17 + 4: the pad with index 17, which is B2, and its fifth value. Wherever
    // a section, index or key has no name, the answer is an empty string, so the caller's buffer
    // is written even then.
    const std::vector<Case> cases = {
        {Fruity::FPN_Param, 0, 0, "Volume"},
        {Fruity::FPN_Param, 122, 0, "Pad B2 Cutoff"},
        {Fruity::FPN_Param, 399, 0, "Pad D16 Reverb"},
        {Fruity::FPN_Param, 400, 0, "Aggro"},
        {Fruity::FPN_Param, 401, 0, "FX"},
        {Fruity::FPN_ParamValue, 401, 65536, "Big"},
        {Fruity::FPN_ParamValue, 5, 0, "1/16"},
        {Fruity::FPN_Preset, 0, 0, "House"},
        {Fruity::FPN_Preset, 15, 0, "Latin"},
        {Fruity::FPN_Preset, 23, 0, ""},
        {Fruity::FPN_Preset, -1, 0, ""},
        {Fruity::FPN_Semitone, 60, 0, "Kick"},
        {Fruity::FPN_Semitone, 127, 0, ""},
        {Fruity::FPN_Semitone, 128, 0, ""},
        {Fruity::FPN_Semitone, -68, 0, ""},   // -68 & 127 would be 60
        {3, 0, 0, ""},
        {-1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(one->plug.name(c.section, c.index, c.value), c.text) << c.section << " " << c.index;
    }
    // A null text buffer has nowhere to put the name; the call must simply come back.
    callSlot<void>(one->plug.object, PlugSlot::GetName, int32_t{0}, int32_t{0}, int32_t{0}, static_cast<char*>(nullptr));
}

TEST_F(FlDll, StateRoundTripsThroughAComStream) {
    auto one = make();
    // The preset comes first because it replaces the kit; the two edits after it would otherwise
    // be lost, and the saved state would not differ from a plain preset.
    one->plug.dispatch(Fruity::FPD_SetPreset, 4);
    one->plug.param(kPadA1Cutoff, 12345, Fruity::REC_UpdateValue);
    one->plug.param(401, 65536, Fruity::REC_UpdateValue);
    const std::vector<int32_t> saved = one->allValues();
    MemoryStream stream;
    one->plug.state(&stream, true);
    ASSERT_GT(stream.bytes.size(), 4u);
    int32_t length;
    std::memcpy(&length, stream.bytes.data(), 4);
    // The first four bytes give the length of what follows and don't count themselves.
    EXPECT_EQ(static_cast<std::size_t>(length), stream.bytes.size() - 4);
    // The plug-in borrows the stream: any reference it takes has to be given back, which leaves
    // the test's own.
    EXPECT_EQ(stream.refs, 1);
    // The source is gone before the second instance is made, so what is restored can come only
    // from the bytes.
    one->plug.destroy();

    auto two = make();
    const std::vector<int32_t> house = two->allValues();
    // If the default kit already matched the saved values, the comparison after loading would
    // prove nothing.
    ASSERT_NE(house, saved);
    MemoryStream replay(stream.bytes);
    // A COM stream may return fewer bytes than asked for, so the loader has to go on reading until
    // it has the whole length.
    replay.pieceSize = 1000;   // a stream that hands its bytes over in pieces
    two->plug.state(&replay, false);
    EXPECT_EQ(two->allValues(), saved);
    // Reading stops exactly at the end of the state, so data that follows in the project would not
    // be eaten.
    EXPECT_EQ(replay.position, replay.bytes.size());
}

TEST_F(FlDll, AShortDamagedOrForeignStreamLoadsNothing) {
    auto source = make();
    source->plug.dispatch(Fruity::FPD_SetPreset, 4);
    MemoryStream good;
    source->plug.state(&good, true);

    auto prefixed = [](int32_t length, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> bytes(4 + body.size());
        std::memcpy(bytes.data(), &length, 4);
        std::copy(body.begin(), body.end(), bytes.begin() + 4);
        return bytes;
    };
    std::vector<uint8_t> cut = good.bytes;
    // The prefix still promises the full length, so the loader comes up 100 bytes short.
    cut.resize(cut.size() - 100);
    std::vector<uint8_t> damaged = good.bytes;
    // The change begins at byte 4, leaving the length correct. The loader therefore gets all its
    // bytes and has to reject them by their contents.
    for (std::size_t i = 4; i < 40; ++i) damaged[i] ^= 0x5a;
    // The prefixes cover zero, a negative length and 4194305, one byte over 4 MiB. A length has to
    // be checked before memory is reserved for it, since a negative one turns into a huge size
    // when it becomes unsigned.
    const std::vector<std::vector<uint8_t>> streams = {
        {},
        {1, 2},
        cut,
        damaged,
        prefixed(0, std::vector<uint8_t>(8, 0)),
        prefixed(-20, std::vector<uint8_t>(100, 1)),
        prefixed(4194305, std::vector<uint8_t>(100, 1)),
        prefixed(100, std::vector<uint8_t>(100, 0x41)),   // some other plug-in's bytes
    };
    auto target = make();
    // A value no preset is likely to have makes a fallback to the default kit visible, not just a
    // partly loaded one.
    target->plug.param(kPadA1Cutoff, 777, Fruity::REC_UpdateValue);
    const std::vector<int32_t> before = target->allValues();
    for (std::size_t i = 0; i < streams.size(); ++i) {
        MemoryStream stream(streams[i]);
        target->plug.state(&stream, false);
        EXPECT_EQ(target->allValues(), before) << i;
    }
    MemoryStream failing(good.bytes);
    failing.failReads = true;
    target->plug.state(&failing, false);
    EXPECT_EQ(target->allValues(), before);
    target->plug.state(nullptr, false);
    target->plug.state(nullptr, true);
}

// A program change the GUI thread has not applied yet belongs to the project FL saves; one made
// before FL loads a project belongs to the project that went.
TEST_F(FlDll, ProjectStateKeepsTheKitAskedForAndDropsARequestFromBeforeALoad) {
    // A reference instance supplies the values of kit 15, so the test has no numbers of its own to
    // keep up to date.
    auto latin = make(9);
    latin->plug.dispatch(Fruity::FPD_SetPreset, 15);
    const std::vector<int32_t> latinValues = latin->allValues();
    latin->plug.destroy();
    auto programChange = [](Instance& instance, int program) {
        std::thread mixer([&] {
            // The status byte 0xc0 is in the low byte and the program number in the one above it:
            // program 15 gives 0x0fc0.
            int32_t message = 0xc0 | (program << 8);
            instance.plug.midiIn(message);
        });
        // Joining here means the request is already waiting when the test goes on, yet nothing has
        // applied it.
        mixer.join();
    };

    auto one = make(1);
    // Program changes affect only the instance FL last made current, and the focus message does
    // that.
    one->plug.dispatch(Fruity::FPD_SetFocus, 0, 1);
    const std::vector<int32_t> house = one->allValues();
    ASSERT_NE(house, latinValues);
    programChange(*one, 15);
    MemoryStream saved;
    // Saving runs on the GUI thread, so it can carry out the waiting request first. Writing the
    // state before that would store the old kit in the project.
    one->plug.state(&saved, true);   // before any idle call
    EXPECT_EQ(one->allValues(), latinValues) << "saving applied the kit asked for";
    EXPECT_EQ(one->host.paramChanges[kPadA1Cutoff], latinValues[kPadA1Cutoff]) << "and told FL";

    auto two = make(2);
    two->plug.dispatch(Fruity::FPD_SetFocus, 0, 1);
    programChange(*two, 4);
    MemoryStream replay(saved.bytes);
    two->plug.state(&replay, false);
    // This idle call is where the old request for kit 4 would be applied. Loading has to cancel
    // it, or it would replace the kit that was just loaded.
    two->plug.idle();
    EXPECT_EQ(two->allValues(), latinValues) << "the program change from before the load is dropped";
    EXPECT_EQ(two->host.paramChanges[kPadA1Cutoff], latinValues[kPadA1Cutoff]) << "FL learns the loaded values";
}

// winpthreads keeps a record for every mutex once it was locked; an instance frees its own.
TEST_F(FlDll, AnInstanceLeavesNoHeapBlockBehind) {
    // The hook has to be in place before the first cycle, so that allocations and frees are
    // counted from the same point on.
    ASSERT_TRUE(hookModuleHeap(module));
    auto cycle = [&] {
        // The instance is created and destroyed inside the cycle. Whatever is still live
        // afterwards is therefore something its destruction left behind.
        auto one = make();
        one->play(60, 1.0f, 1);
        one->renderPeak(512);
        one->plug.dispatch(Fruity::FPD_SetPreset, 3);
        MemoryStream saved;
        one->plug.state(&saved, true);
        one->plug.state(&saved, false);
    };
    const HeapCounts counts = countCycles(cycle);
    // Without this check, a hook that sees nothing would report zero live blocks and the test
    // would pass for the wrong reason.
    EXPECT_GT(counts.allocations, 0) << "the counter must see the plug-in's heap calls";
    EXPECT_EQ(counts.live, 0) << "blocks still allocated after the instance went, bytes: " << counts.liveSizes;
}

TEST_F(FlDll, ProgramChangesSwitchOnlyTheCurrentInstanceAndWaitForTheGuiThread) {
    auto first = make(1);
    auto second = make(2);
    auto trance = make(3);
    // Program 25 is sent further down, and 25 % 23 = 2, so preset 2 supplies the values to expect.
    trance->plug.dispatch(Fruity::FPD_SetPreset, 2);   // GUI thread: at once
    const std::vector<int32_t> tranceValues = trance->allValues();
    trance->plug.destroy();
    const std::vector<int32_t> house = first->allValues();
    ASSERT_NE(house, tranceValues);

    first->plug.dispatch(Fruity::FPD_SetFocus, 0, 1);
    // The lowest byte is the status: 0x90 is a note-on, 0x3c is key 60 and 0x40 is velocity 64.
    // Playing an instance takes the current role away from the one that had the focus.
    second->plug.dispatch(Fruity::FPD_MIDIIn, 0, 0x403c90);   // a live note-on: second is current
    second->host.calls.clear();
    std::thread mixer([&] {
        // Both instances receive the same message, as FL passes it to each of them; only the
        // current one may act on it.
        for (auto* instance : {first.get(), second.get()}) {
            int32_t message = 0xc0 | (25 << 8);
            instance->plug.midiIn(message);
            EXPECT_EQ(message, 0xc0 | (25 << 8));   // never swallowed
        }
    });
    mixer.join();
    // Nothing happened on the mixer thread: no host call, no new kit.
    EXPECT_TRUE(second->host.calls.empty());
    // Reading the values between the join and the first idle call shows that the kit is not
    // switched on the mixer thread.
    EXPECT_EQ(second->allValues(), house);
    first->plug.idle();
    second->plug.idle();
    EXPECT_EQ(first->allValues(), house);
    EXPECT_EQ(second->allValues(), tranceValues);
    // Applied on the GUI thread: every parameter told to FL, names refreshed, project dirty.
    EXPECT_EQ(second->host.countOf(HostSlot::OnParamChanged), 402);
    EXPECT_EQ(second->host.paramChanges[kPadA1Cutoff], tranceValues[kPadA1Cutoff]);
    // The names of the keys come from the pads, so a new kit has to make FL fetch them again; one
    // notification is enough.
    ASSERT_EQ(second->host.dispatches(Fruity::FHD_NamesChanged).size(), 1u);
    EXPECT_EQ(second->host.dispatches(Fruity::FHD_NamesChanged)[0].d, Fruity::FPN_Semitone);
    EXPECT_EQ(second->host.dispatches(Fruity::FHD_SetDirty).size(), 1u);

    // Program 23 is kit number 0 again; presets beyond 22 or below 0 are ignored.
    int32_t wrap = 0xc5 | (23 << 8);
    // 0xc5 is a program change on another channel, which counts as well. 23 % 23 = 0 brings back
    // the first kit, while the same number sent as a preset below is refused and not wrapped.
    second->plug.midiIn(wrap);   // even on the GUI thread, only at the next idle call
    EXPECT_EQ(second->allValues(), tranceValues);
    second->plug.idle();
    EXPECT_EQ(second->allValues(), house);
    for (intptr_t bad : {intptr_t{23}, intptr_t{-1}, intptr_t{1000}}) {
        second->plug.dispatch(Fruity::FPD_SetPreset, bad);
        EXPECT_EQ(second->allValues(), house);
    }
}

TEST_F(FlDll, AProgramChangeIsAppliedFromTheGuiThreadsMessageLoop) {
    auto one = make();
    auto latin = make(2);
    latin->plug.dispatch(Fruity::FPD_SetPreset, 15);
    const std::vector<int32_t> expected = latin->allValues();
    one->plug.dispatch(Fruity::FPD_SetFocus, 0, 1);
    std::thread mixer([&] {
        int32_t message = 0xc3 | (15 << 8);
        one->plug.midiIn(message);
    });
    mixer.join();
    // FL's GUI thread runs its message loop; no Idle_Public call comes.
    const DWORD start = GetTickCount();
    // The loop ends as soon as the kit has arrived, or after two seconds, so a plug-in that never
    // applies it fails the check below and doesn't hang the test. The unsigned subtraction stays
    // right even when the tick counter wraps.
    while (one->allValues() != expected && GetTickCount() - start < 2000) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    EXPECT_EQ(one->allValues(), expected);
    EXPECT_EQ(one->host.countOf(HostSlot::OnParamChanged), 402);
}

TEST_F(FlDll, TheMixerThreadRendersWhileTheGuiThreadChangesRateKitAndState) {
    auto one = make();
    MemoryStream saved;
    one->plug.state(&saved, true);
    std::atomic<bool> stop{false};
    // This only ever goes from true to false, so one bad sample in any block is remembered until
    // the end.
    std::atomic<bool> finite{true};
    // The GUI side can finish its 20 rounds before the mixer thread has done much. The test waits
    // for 50 blocks before stopping, so that rendering has really taken place.
    std::atomic<int> blocks{0};
    std::thread mixer([&] {
        std::vector<float> out;
        for (intptr_t tag = 1; !stop.load(); ++tag) {
            // The tags grow with every block while the keys run through 60 to 71, so a tag is
            // never used twice.
            TVoiceParams params = voiceForKey(60 + static_cast<int>(tag % 12));
            const intptr_t handle = one->plug.trigger(params, tag);
            one->plug.render(out, 256);
            // A refused voice has no handle to give back, so only positive ones are released.
            if (handle > 0) one->plug.release(handle);
            for (float sample : out) {
                if (!std::isfinite(sample)) finite.store(false);
            }
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        one->plug.dispatch(Fruity::FPD_SetSampleRate, 0, round % 2 != 0 ? 48000 : 44100);
        one->plug.dispatch(Fruity::FPD_Flush);
        one->plug.dispatch(Fruity::FPD_SetPreset, round % 23);
        one->plug.param(round, 40000, Fruity::REC_UpdateValue | Fruity::REC_ShowHint);
        // Reading moves a stream's position, so each round loads from a new copy of the saved
        // bytes.
        MemoryStream replay(saved.bytes);
        one->plug.state(&replay, false);
        one->plug.idle();
    }
    while (blocks.load() < 50) Sleep(1);
    stop.store(true);
    mixer.join();
    EXPECT_TRUE(finite.load());
}

// A top-level window standing for the one FL hands over for the editor.
HWND makeParentWindow() {
    // STATIC is a window class Windows provides, so nothing has to be registered first.
    HWND window = CreateWindowExW(0, L"STATIC", L"FL editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  1100, 800, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

void pumpMessages(int milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        // Timers and paint requests reach a window only through its thread's message loop. Without
        // this pump the panel would exist but never draw. The do-while runs one pass even for a
        // time of 0.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

TEST_F(FlDll, TheEditorShowsInFLsWindowHidesAndShowsAgain) {
    auto one = make();
    HWND first = makeParentWindow();
    HWND second = makeParentWindow();
    EXPECT_EQ(one->plug.dispatch(Fruity::FPD_ShowEditor, 0, reinterpret_cast<intptr_t>(first)), 0);
    auto editor = static_cast<HWND>(one->plug.editorHandle());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(IsWindow(editor));
    // The editor has to be a child of the window FL handed over, not a window of its own.
    EXPECT_EQ(GetParent(editor), first);
    RECT size;
    GetClientRect(editor, &size);
    EXPECT_EQ(size.right, 1040);
    EXPECT_EQ(size.bottom, 708);
    pumpMessages(150);   // the panel's timer and paint run against FL's host

    // A new parent while the editor is open: the old panel goes first.
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, reinterpret_cast<intptr_t>(second));
    auto moved = static_cast<HWND>(one->plug.editorHandle());
    ASSERT_NE(moved, nullptr);
    // The old window must be gone, not just hidden, and the handle FL reads must already name the
    // new one; otherwise FL would go on using a dead window.
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(GetParent(moved), second);

    // Hidden, hidden again, shown again.
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, 0);
    EXPECT_EQ(one->plug.editorHandle(), nullptr);
    EXPECT_FALSE(IsWindow(moved));
    // Hiding an editor that isn't open has to do nothing, and must not keep the next show from
    // working.
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, 0);
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, reinterpret_cast<intptr_t>(first));
    auto again = static_cast<HWND>(one->plug.editorHandle());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetParent(again), first);
    pumpMessages(100);

    // Destroyed with the editor open: its window goes with it.
    one->plug.destroy();
    EXPECT_FALSE(IsWindow(again));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST_F(FlDll, AnEditorThatCannotBeMadeLeavesNoHandle) {
    auto one = make();
    // Not a window: the panel's child window cannot be created.
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, 0x7ffe1234);
    // The handle may be published only once the window exists, since FL would use whatever it
    // finds in that field.
    EXPECT_EQ(one->plug.editorHandle(), nullptr);
    // Hiding after the failed attempt checks that no half-made panel was left for the plug-in to
    // close.
    one->plug.dispatch(Fruity::FPD_ShowEditor, 0, 0);
    EXPECT_EQ(one->plug.editorHandle(), nullptr);
}

}  // namespace
