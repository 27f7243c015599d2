// The FL adapter seen from inside: the words its voices queue, the mixer tracks, tempo, and the
// panel's side of it (parameter edits, FL's parameter menu, the groove on the piano roll).
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/PadEvent.h"
#include "fl/FLDrums.h"
#include "tests/fl/FakeFlHost.h"
#include "winpanel/PanelWindow.h"

namespace {

constexpr intptr_t kTag = 77;

// A window that answers its popup menu with a chosen id and remembers what it was shown.
class MenuWindow final : public PanelWindow {
public:
    // The id the menu reports as picked; 0 stands for a menu dismissed without a choice.
    int answer = 0;
    std::vector<MenuItem> shown;
    int shownX = -1, shownY = -1;

    void* getNativeHandle() override { return nullptr; }
    void invalidateAll() override {}
    void invalidateRect(const DeviceRect&) override {}
    void setMouseCapture(bool) override {}
    void setCursor(int) override {}
    void resize(int, int) override {}
    int showPopupMenu(const std::vector<MenuItem>& items, int x, int y) override {
        shown = items;
        shownX = x;
        shownY = y;
        return answer;
    }
    void beginTextEdit(const std::wstring&, int, int, int, int) override {}
    std::wstring endTextEdit() override { return {}; }
    void beginSearchBox(const std::wstring&, int, int, int, int) override {}
    std::wstring getSearchText() override { return {}; }
    void focusSearchBox() override {}
    void endSearchBox() override {}
    std::string openFileDialog(const std::vector<std::string>&) override { return {}; }
    std::string saveFileDialog(const std::string&, const std::string&, const std::string&) override { return {}; }
    void showMessage(const wchar_t*) override {}
    void dragFileOut(const std::string&) override {}
};

// Each test gets its own host and plug-in. The plug-in is made in SetUp and destroyed in TearDown,
// before the host member it points to goes away.
class FlAdapter : public ::testing::Test {
protected:
    FakeFlHost host;
    // Owned by the plug-in side: slot 0 frees it in TearDown, so a test must not delete it.
    FLDrums* drums = nullptr;
    DrumEngine* engine = nullptr;

    void SetUp() override {
        drums = new FLDrums(reinterpret_cast<TFruityPlugHost*>(&host), kTag);
        // The cast to the base class matters: the host calls back through the table at the start
        // of the object, and only the TFruityPlug pointer is certain to point at it.
        host.plug = static_cast<TFruityPlug*>(drums);
        engine = drums->getEngine();
        // Creation already talks to the host; clearing the log lets the tests count from zero.
        host.calls.clear();
    }
    void TearDown() override {
        // FL's way out, through the table's slot 0.
        callSlot<void>(static_cast<TFruityPlug*>(drums), PlugSlot::DestroyObject);
    }

    intptr_t play(int key, float hostVelocity, intptr_t tag, float volume = 1.0f) {
        // The velocity must be in place before TriggerVoice, because the plug-in asks the host for
        // it by tag during that call. The handle can only be recorded afterwards.
        host.velocityOfTag[tag] = hostVelocity;
        TVoiceParams params = voiceForKey(key, volume);
        const intptr_t handle = drums->TriggerVoice(&params, tag);
        host.handleOfTag[tag] = handle;
        return handle;
    }
    // The words queued since the engine last drained its queue.
    std::vector<uint32_t> queued() const {
        std::vector<uint32_t> words;
        // This looks without consuming: neither index moves, so a second call returns the same
        // words again until a test advances readIndex. The indices keep counting up and are masked
        // into the ring, which works only for a ring size that is a power of two.
        for (int32_t i = engine->readIndex; i < engine->writeIndex.load(); ++i) {
            words.push_back(engine->eventRing[i & (kEventRingSize - 1)].load());
        }
        return words;
    }
    void setPadValue(int pad, int row, float value) {
        // The kit belongs to the engine lock; a write without it could meet a render on another
        // thread.
        std::lock_guard<std::mutex> hold(engine->lock);
        engine->kit.pads[pad].values[row] = value;
    }
};

TEST_F(FlAdapter, AKeyQueuesHeldHitsOfEveryPadOnItsNoteAtTheHostsVelocity) {
    setPadValue(5, PadRow::Note, 60.0f);
    // The volume of 1.7 must leave no trace, since the host answers with a velocity of its own. 65
    // is the handle of the first voice: serial 0, slot 0.
    EXPECT_EQ(play(60, 0.5f, 1, 1.7f), 65);
    // Half of 65535 is 32767.5, which appears here as 32768. Pad 0 already listens to key 60, so
    // after the edit two pads share the note and are queued in pad order.
    EXPECT_EQ(queued(), (std::vector<uint32_t>{PadEvent::hit(0, 32768, true), PadEvent::hit(5, 32768, true)}));

    // Fine tune rounds to the nearest key: 6149 cents is still key 61, pad 1.
    host.velocityOfTag[2] = 1.0f;
    TVoiceParams tuned = voiceForKey(0);
    tuned.InitLevels.Pitch = 6149.0f;
    drums->TriggerVoice(&tuned, 2);
    EXPECT_EQ(queued().back(), PadEvent::hit(1, 65535, true));

    // A host that answers no number: FL's initial volume, clamped, stands in.
    host.velocityOfTag[3] = std::nanf("");
    TVoiceParams quiet = voiceForKey(62, 0.25f);
    drums->TriggerVoice(&quiet, 3);
    EXPECT_EQ(queued().back(), PadEvent::hit(2, 16384, true));
}

TEST_F(FlAdapter, KeysOutsideMidiMakeNoHitsAndNoReleases) {
    // 188 & 127 would be 60 and release pad 0's held voice.
    const intptr_t held = play(60, 1.0f, 1);
    const std::size_t before = queued().size();
    for (int key : {188, 128, -4}) {
        // The voice still gets a positive handle although its key is unplayable, so FL can release
        // it like any other; that release must queue nothing either. The tags 198, 138 and 6 stay
        // clear of the held voice's tag 1.
        const intptr_t handle = play(key, 1.0f, 10 + key);
        EXPECT_GT(handle, 0);
        drums->Voice_Release(handle);
    }
    TVoiceParams nonsense = voiceForKey(0);
    // Converting NaN to an integer is undefined in C++, so the pitch has to be sorted out before
    // it becomes a key.
    nonsense.InitLevels.Pitch = std::nanf("");
    drums->Voice_Release(drums->TriggerVoice(&nonsense, 99));
    EXPECT_EQ(queued().size(), before);
    // The held voice has to survive all of the above: its own release is still the one that lets
    // go of key 60.
    drums->Voice_Release(held);
    EXPECT_EQ(queued().back(), PadEvent::release(60));
}

TEST_F(FlAdapter, AVoiceFLCannotKeepPlaysUnheldAndAKilledHeldVoiceLetsGo) {
    for (int i = 0; i < 64; ++i) play(61, 1.0f, 100 + i);
    // Moving readIndex up to writeIndex stands in for the engine draining its queue, so the next
    // check sees new words only.
    engine->readIndex = engine->writeIndex.load();
    // With all 64 slots taken there is no handle for FL to release later. The hit is therefore
    // queued unheld; a held one would have nothing to end it.
    EXPECT_EQ(play(60, 1.0f, 999), Fruity::FVH_Null);
    EXPECT_EQ(queued(), (std::vector<uint32_t>{PadEvent::hit(0, 65535, false)}));

    // FL kills one of two voices on key 61 unreleased: the other still holds the pads.
    engine->readIndex = engine->writeIndex.load();
    drums->Voice_Kill(65);
    EXPECT_TRUE(queued().empty());
    // A handle is serial * 64 + slot + 65, both counted from 0, so voice i here has i * 64 + i +
    // 65: 130 for i = 1. The 62 kills before the last must stay silent, because another voice
    // still holds key 61; only the last one queues the release.
    for (int i = 1; i < 64; ++i) drums->Voice_Kill(i * 64 + i + 65);
    EXPECT_EQ(queued(), (std::vector<uint32_t>{PadEvent::release(61)}));
}

TEST_F(FlAdapter, PadsRoutedToOutputsSoundInTheMixerTracksAfterOurs) {
    setPadValue(0, PadRow::Output, 3.0f);
    host.setTrackLength(2048);
    play(60, 1.0f, 1);
    // Interleaved stereo: two samples for each of the 2048 frames.
    std::vector<float> main(2 * 2048, 0.0f);
    int32_t frames = 2048;
    drums->Gen_Render(main.data(), frames);
    EXPECT_GT(peakOf(host.tracks[3]), 0.05f);
    for (int k : {1, 2, 4, 16}) EXPECT_EQ(peakOf(host.tracks[k]), 0.0f) << k;
    // The host is asked only for the track some pad is routed to, not for all sixteen.
    for (const HostCall& call : host.callsOf(HostSlot::GetMixBuffer)) EXPECT_EQ(call.a, 3);

    // Without a buffer for the track, the pad plays on the main output.
    FakeFlHost bare;
    bare.giveTracks = false;
    auto* other = new FLDrums(reinterpret_cast<TFruityPlugHost*>(&bare), kTag);
    bare.plug = static_cast<TFruityPlug*>(other);
    {
        std::lock_guard<std::mutex> hold(other->getEngine()->lock);
        other->getEngine()->kit.pads[0].values[PadRow::Output] = 3.0f;
    }
    bare.velocityOfTag[1] = 1.0f;
    TVoiceParams params = voiceForKey(60);
    other->TriggerVoice(&params, 1);
    std::vector<float> fallback(2 * 2048, 0.0f);
    frames = 2048;
    other->Gen_Render(fallback.data(), frames);
    // The same pad at the same velocity renders the same signal, so what reached track 3 above
    // must now be found on the main output at the same peak.
    EXPECT_NEAR(peakOf(fallback), peakOf(host.tracks[3]), 1e-6f);
    // The second plug-in must go before bare leaves its scope, since it holds a pointer to that
    // host.
    other->DestroyObject();
}

TEST_F(FlAdapter, TempoAndTimeSignatureTakeOnlySaneValues) {
    auto tempoEvent = [&](float bpm) {
        int32_t bits;
        // The tempo event carries the bits of a float inside an int32. Copying the bytes keeps
        // them; a numeric cast would turn 140.0 into the integer 140, whose bits are a tiny float.
        std::memcpy(&bits, &bpm, 4);
        drums->ProcessEvent(Fruity::FPE_Tempo, bits, 0);
    };
    tempoEvent(140.0f);
    EXPECT_EQ(engine->tempo, 140.0);
    // The limits themselves, 10 and 1000, are refused too. A refused value leaves the last good
    // tempo standing and is not clamped, which is why 140 is expected after each one.
    for (float bad : {5.0f, 2000.0f, 10.0f, 1000.0f, std::nanf(""), INFINITY, -120.0f}) {
        tempoEvent(bad);
        EXPECT_EQ(engine->tempo, 140.0) << bad;
    }
}

// A groove of the given events, installed as the engine's current one.
void setGroove(DrumEngine& engine, const std::vector<GrooveEvent>& events) {
    std::lock_guard<std::mutex> hold(engine.lock);
    // Starting from a fresh state drops leftovers of an earlier groove. The count is set from the
    // list without a check, so the list has to fit the event array.
    engine.groove = GrooveState{};
    engine.groove.id = 5;
    engine.groove.steps = 16;
    engine.groove.count = static_cast<int32_t>(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) engine.groove.events[i] = events[i];
}

TEST_F(FlAdapter, TheGrooveReachesThePianoRollWithFloatVelocities) {
    EXPECT_FALSE(drums->sendGrooveToPianoRoll());   // no groove
    EXPECT_TRUE(host.dispatches(Fruity::FHD_AddNotesToPR).empty());

    setPadValue(3, PadRow::Note, 45.0f);
    // The fields in play are the time in steps, the pad, the velocity (fourth) and the length in
    // steps (last).
    setGroove(*engine, {{0.0f, 0, 0, 1.0f, 1.0f},
                        {4.5f, 3, 4, 0.004f, 2.0f},
                        {6.0f, 70, 6, 0.5f, 1.0f},   // no such pad: left out
                        {8.0f, 2, 8, 0.5f, 0.01f}});
    ASSERT_TRUE(drums->sendGrooveToPianoRoll());
    const auto sent = host.dispatches(Fruity::FHD_AddNotesToPR);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].c, 0);
    // A 20-byte header and 32 bytes a note. Three notes remain of four events, and the header's
    // count has to agree, because the receiver walks the list by it.
    ASSERT_EQ(host.pianoRoll.size(), 20u + 3 * 32u);
    TNotesParams header;
    std::memcpy(&header, host.pianoRoll.data(), sizeof(header));
    EXPECT_EQ(header.Target, 1);
    EXPECT_EQ(header.Flags, 0);
    EXPECT_EQ(header.PatNum, -1);
    EXPECT_EQ(header.ChanNum, -1);
    EXPECT_EQ(header.Count, 3);
    TNoteParams notes[3];
    std::memcpy(notes, host.pianoRoll.data() + 20, sizeof(notes));
    // 96 PPQ: 24 ticks a step.
    EXPECT_EQ(notes[0].Position, 0);
    EXPECT_EQ(notes[0].Length, 24);
    EXPECT_EQ(notes[0].Vel, 1.0f);
    EXPECT_EQ(notes[0].Note, 60);
    // 4.5 steps * 24 ticks = 108, so a position between two steps survives; the length is 2 * 24 =
    // 48.
    EXPECT_EQ(notes[1].Position, 108);
    EXPECT_EQ(notes[1].Length, 48);
    // 0.004 lies below 1/128, the smallest velocity sent, and is raised to it, so a very soft hit
    // doesn't end up as velocity 0.
    EXPECT_EQ(notes[1].Vel, 1.0f / 128.0f);
    EXPECT_EQ(notes[1].Note, 45);
    EXPECT_EQ(notes[2].Position, 192);
    // 0.01 steps are 0.24 ticks, which would come out as no length at all; a note is sent with at
    // least one tick.
    EXPECT_EQ(notes[2].Length, 1);
    EXPECT_EQ(notes[2].Vel, 0.5f);
    EXPECT_EQ(notes[2].Note, 62);
    for (const TNoteParams& note : notes) {
        EXPECT_EQ(note.Pan, 0);
        EXPECT_EQ(note.Color, 0);
        EXPECT_EQ(note.Pitch, 0);
    }

    // FL's song at 960 PPQ: 240 ticks a step.
    const int32_t signature[3] = {16, 4, 960};
    drums->Dispatcher(Fruity::FPD_SetTimeSig, 0, reinterpret_cast<intptr_t>(signature));
    // A negative resolution and a null pointer must both leave the 960 in force; the 1080 expected
    // below proves it for the two calls together.
    const int32_t nonsense[3] = {16, 4, -5};
    drums->Dispatcher(Fruity::FPD_SetTimeSig, 0, reinterpret_cast<intptr_t>(nonsense));
    drums->Dispatcher(Fruity::FPD_SetTimeSig, 0, 0);
    ASSERT_TRUE(drums->sendGrooveToPianoRoll());
    std::memcpy(notes, host.pianoRoll.data() + 20, sizeof(notes));
    EXPECT_EQ(notes[1].Position, 1080);

    // Only pads beyond the kit: nothing to send.
    setGroove(*engine, {{0.0f, 64, 0, 1.0f, 1.0f}, {1.0f, 255, 1, 1.0f, 1.0f}});
    // The fake host keeps the last list it received, so it is emptied first; otherwise the earlier
    // groove would still be there.
    host.pianoRoll.clear();
    EXPECT_FALSE(drums->sendGrooveToPianoRoll());
    EXPECT_TRUE(host.pianoRoll.empty());
}

TEST_F(FlAdapter, HostValuesFollowTheRowsCurve) {
    // Pad "Cutoff" runs 20 Hz .. 20 kHz exponentially: 18 kHz is ln(900) / ln(1000) of the way.
    setPadValue(0, PadRow::Cutoff, 18000.0f);
    // ln(900) / ln(1000) is about 0.98475, and times 65536 that is 64536.4, rounded to 64536.
    EXPECT_EQ(drums->ProcessParam(20, 0, Fruity::REC_GetValue), 64536);
    EXPECT_EQ(drums->getParamValue(20), 64536);
    setPadValue(0, PadRow::Cutoff, std::nanf(""));
    const int32_t broken = drums->getParamValue(20);
    // For a broken value only the range is promised, not a particular number, so that FL never
    // receives something outside its scale.
    EXPECT_TRUE(broken >= 0 && broken <= 65536) << broken;
    EXPECT_EQ(hostValueOf(std::nanf("")), 0);
    EXPECT_EQ(hostValueOf(2.0f), 65536);
    EXPECT_EQ(drums->getParamValue(402), 0);
    EXPECT_EQ(drums->getParamValue(-1), 0);
}

TEST_F(FlAdapter, PanelEditsAreToldToFLWithAHint) {
    // Pad values start at id 16 with six ids a pad, and Cutoff is the fifth of them, so pad A1's
    // Cutoff is id 20.
    drums->setParameter(16 + 4, 1.0f);
    const auto changed = host.callsOf(HostSlot::OnParamChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].a, kTag);
    EXPECT_EQ(changed[0].b, 20);
    EXPECT_EQ(changed[0].c, 65536);
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_EQ(host.hints[0], "Pad A1 Cutoff: 20.00 kHz");

    // The FX state changes many values: all of them go to FL.
    host.calls.clear();
    drums->setParameter(401, 1.0f);
    // One call for the edited parameter itself, then one for each of the 402 ids.
    EXPECT_EQ(host.countOf(HostSlot::OnParamChanged), 1 + 402);
    EXPECT_EQ(host.paramChanges[401], 65536);

    host.calls.clear();
    drums->setParameter(402, 1.0f);
    drums->setParameter(-1, 1.0f);
    EXPECT_TRUE(host.calls.empty());

    drums->markDirty();
    drums->resizeEditor(1300, 885);
    ASSERT_EQ(host.dispatches(Fruity::FHD_SetDirty).size(), 1u);
    ASSERT_EQ(host.dispatches(Fruity::FHD_EditorResized).size(), 1u);
    EXPECT_EQ(host.dispatches(Fruity::FHD_EditorResized)[0].d, 0);
}

// The panel switches the FX state while the render holds the engine lock: the switch waits for the
// next block, and FL, first told the old state, ends up holding what the engine plays.
TEST_F(FlAdapter, AnFxSwitchThatMeetsTheRenderReachesFLOnceTheEngineMadeIt) {
    // A snapshot of the values from before the switch, used at the end to show that more than the
    // FX parameter moved.
    const std::vector<int32_t> before = [&] {
        std::vector<int32_t> values;
        for (int32_t id = 0; id < kHostParamCount; ++id) values.push_back(drums->getParamValue(id));
        return values;
    }();
    ASSERT_EQ(engine->kit.fxStateIndex(), 0);

    std::atomic<bool> held{false}, done{false};
    // This thread plays the part of a render in progress. The test goes on only once held is set,
    // so setParameter is certain to find the lock taken.
    std::thread render([&] {
        std::lock_guard<std::mutex> hold(engine->lock);
        held = true;
        while (!done) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    // This call has to return while the lock is held, because done is set only after it; waiting
    // for the lock here would hang the test.
    drums->setParameter(kFxStateHostParam, 1.0f / 3.0f);   // "Room"
    done = true;
    render.join();
    EXPECT_EQ(engine->kit.fxStateIndex(), 0) << "the switch waits for a block";

    std::vector<float> buffer(2 * 256, 0.0f);
    int32_t frames = 256;
    drums->Gen_Render(buffer.data(), frames);
    ASSERT_EQ(engine->kit.fxStateIndex(), 1);
    // The block makes the switch, but FL is told from the idle call on the GUI thread. Idling
    // before a block had run would have had no new state to report.
    drums->Idle_Public();

    int changed = 0;
    for (int32_t id = 0; id < kHostParamCount; ++id) {
        // This compares FL's last known value with the engine's for each id, so a stale value from
        // the early notification would show up here.
        EXPECT_EQ(host.paramChanges[id], drums->getParamValue(id)) << "id " << id;
        changed += drums->getParamValue(id) != before[id] ? 1 : 0;
    }
    EXPECT_EQ(host.paramChanges[kFxStateHostParam], hostValueOf(1.0f / 3.0f));
    EXPECT_GT(changed, 1) << "the switch moves master and pad values with the state";
    ASSERT_FALSE(host.hints.empty());
    EXPECT_EQ(host.hints.back(), "FX: Room");

    // Nothing new: the next idle call tells FL nothing.
    host.calls.clear();
    drums->Idle_Public();
    EXPECT_EQ(host.countOf(HostSlot::OnParamChanged), 0);
    EXPECT_EQ(host.countOf(HostSlot::OnHint), 0);
}

TEST_F(FlAdapter, FLsParameterMenuWithResetToDefault) {
    MenuWindow window;
    EXPECT_FALSE(drums->showParameterMenu(20, window, 10, 20));   // FL offers nothing
    EXPECT_TRUE(window.shown.empty());

    host.offerMenu({"Edit events", "-", "Link to controller...", "Init song with this position"},
                   {0, 0, Fruity::FHP_Checked, Fruity::FHP_Disabled});
    // Menu ids are the entry's index plus 1, since 0 is taken by a dismissed menu. Choosing id 3
    // therefore has to reach FL as entry 2, which is checked below.
    window.answer = 3;
    EXPECT_TRUE(drums->showParameterMenu(20, window, 10, 20));
    EXPECT_EQ(window.shownX, 10);
    EXPECT_EQ(window.shownY, 20);
    ASSERT_EQ(window.shown.size(), 6u);
    EXPECT_EQ(window.shown[0].id, 1);
    EXPECT_EQ(window.shown[0].text, L"Edit events");
    EXPECT_TRUE(window.shown[1].separator);
    EXPECT_TRUE(window.shown[2].checked);
    EXPECT_FALSE(window.shown[2].disabled);
    EXPECT_TRUE(window.shown[3].disabled);
    EXPECT_TRUE(window.shown[4].separator);
    // The plug-in's own entry uses an id far above those of FL's entries, which end at 100, so the
    // two can't be confused when the choice comes back.
    EXPECT_EQ(window.shown[5].id, 1000);
    EXPECT_EQ(window.shown[5].text, L"Reset to default");
    const auto chosen = host.dispatches(Fruity::FHD_ParamMenu);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].c, 20);
    EXPECT_EQ(chosen[0].d, 2);

    // Reset puts the FX state back to "Dry".
    drums->setParameter(401, 1.0f);
    // Choosing the plug-in's own entry changes the engine directly. The final state is what
    // counts: index 0 after 1.0 had selected another one.
    window.answer = 1000;
    EXPECT_TRUE(drums->showParameterMenu(401, window, 0, 0));
    EXPECT_EQ(engine->kit.fxStateIndex(), 0);
    // Reset of pad A1 Decay: 1.0, whatever the kit had.
    drums->showParameterMenu(16 + 3, window, 0, 0);
    EXPECT_FLOAT_EQ(engine->kit.pads[0].values[PadRow::Decay], 1.0f);
    // Dismissed: nothing.
    host.calls.clear();
    // FL's entries are still on offer here, so the missing FHD_ParamMenu call is due to the answer
    // alone.
    window.answer = 0;
    drums->showParameterMenu(20, window, 0, 0);
    EXPECT_TRUE(host.dispatches(Fruity::FHD_ParamMenu).empty());

    // 150 entries offered, 100 shown; a bad id shows nothing.
    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i) many.push_back("Entry " + std::to_string(i));
    host.offerMenu(many, {});
    drums->showParameterMenu(20, window, 0, 0);
    // 100 of FL's entries, plus the separator and the reset entry.
    EXPECT_EQ(window.shown.size(), 102u);
    window.shown.clear();
    EXPECT_FALSE(drums->showParameterMenu(402, window, 0, 0));
    EXPECT_FALSE(drums->showParameterMenu(-3, window, 0, 0));
    EXPECT_TRUE(window.shown.empty());
}

}  // namespace
