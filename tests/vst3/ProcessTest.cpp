// Processing as hosts and their validators drive it: buses, latency, sample-accurate notes and
// parameter changes, odd and empty blocks, rate changes, silence flags, clean output, and no
// heap call on the audio path.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>
#include <limits>

#include "tests/vst3/AllocationHook.h"
#include "tests/vst3/PluginHost.h"

namespace {

// Renders `total` frames of "Main" left in blocks of `blockSize`, the note-on at absolute frame
// `noteFrame` and, when paramFrame >= 0, parameter `param` set to `value` at absolute paramFrame.
std::vector<float> renderNote(double rate, int total, int blockSize, int noteFrame, int paramFrame = -1,
                              v3_param_id param = 0, double value = 0.0) {
    // Each call uses a new instance, so two renders start from the same state and can be compared
    // sample by sample.
    PluginHost plugin;
    plugin.start(rate);
    std::vector<float> out;
    for (int start = 0; start < total; start += blockSize) {
        // The last block takes what is left: 2048 frames in blocks of 37 end with a block of 13.
        const int frames = std::min(blockSize, total - start);
        EventList events;
        ParamChanges changes;
        // The half-open range puts the note into exactly one block, at an offset relative to that
        // block. Frame 300 in blocks of 256 falls into the second one, at offset 44.
        if (noteFrame >= start && noteFrame < start + frames) events.noteOn(noteFrame - start, 60, 1.0f);
        // The default paramFrame of -1 is below every block start, so no change is sent.
        if (paramFrame >= start && paramFrame < start + frames) changes.add(param, paramFrame - start, value);
        EXPECT_EQ(plugin.process(frames, &events, &changes), vst::kResultOk);
        // Copied at once, because the next process() call overwrites the buffers.
        const std::vector<float> block = plugin.mainLeft(frames);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Subnormal numbers are refused along with NaN and infinity, since they can slow down
// floating-point arithmetic badly. Zero is accepted.
bool isCleanAudio(const float* samples, int n) {
    for (int i = 0; i < n; ++i) {
        const int kind = std::fpclassify(samples[i]);
        if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) return false;
    }
    return true;
}

// The comparison is exact, with no threshold: a single tiny sample makes the buffer not silent. An
// empty range counts as silent.
bool isAllZero(const float* samples, int n) {
    for (int i = 0; i < n; ++i) {
        if (samples[i] != 0.0f) return false;
    }
    return true;
}

// Silence flags must say what the buffers hold.
void expectFlagsMatchContent(const PluginHost& plugin, int frames) {
    for (int bus = 0; bus < kBusCount; ++bus) {
        // A bus has one flag bit per channel, so 3 means that left and right are both silent. The
        // test expects 3 or 0 and nothing between: a bus with only one silent channel must report
        // 0.
        const bool silent = isAllZero(plugin.output(bus, 0), frames) && isAllZero(plugin.output(bus, 1), frames);
        EXPECT_EQ(plugin.silenceFlags(bus), silent ? 3u : 0u) << "bus " << bus;
    }
}

uint32_t latencyOf(PluginHost& plugin) { return vst::methods(plugin.processor)->get_latency_samples(plugin.processor); }

}  // namespace

TEST(Vst3Process, BusesAndArrangements) {
    PluginHost plugin;
    // The constructor only records a failure, so this assertion keeps the test from calling
    // through a null pointer.
    ASSERT_NE(plugin.component, nullptr);
    auto* c = vst::methods(plugin.component);
    EXPECT_EQ(c->get_bus_count(plugin.component, V3_EVENT, V3_INPUT), 1);
    EXPECT_EQ(c->get_bus_count(plugin.component, V3_AUDIO, V3_INPUT), 0);
    EXPECT_EQ(c->get_bus_count(plugin.component, V3_EVENT, V3_OUTPUT), 0);
    // Asserted rather than expected, because the loop below reads the buses by index up to 16.
    ASSERT_EQ(c->get_bus_count(plugin.component, V3_AUDIO, V3_OUTPUT), 17);
    v3_bus_info info{};
    ASSERT_EQ(c->get_bus_info(plugin.component, V3_EVENT, V3_INPUT, 0, &info), vst::kResultTrue);
    EXPECT_EQ(narrow(info.bus_name), "Notes");
    EXPECT_EQ(info.channel_count, 16);
    EXPECT_EQ(info.flags, static_cast<uint32_t>(V3_DEFAULT_ACTIVE));
    auto* p = vst::methods(plugin.processor);
    for (int32_t i = 0; i < 17; ++i) {
        ASSERT_EQ(c->get_bus_info(plugin.component, V3_AUDIO, V3_OUTPUT, i, &info), vst::kResultTrue);
        EXPECT_EQ(narrow(info.bus_name), i == 0 ? std::string("Main") : "Out " + std::to_string(i));
        EXPECT_EQ(info.channel_count, 2);
        EXPECT_EQ(info.bus_type, V3_MAIN);
        EXPECT_EQ(info.flags, i == 0 ? static_cast<uint32_t>(V3_DEFAULT_ACTIVE) : 0u);
        v3_speaker_arrangement arrangement = 0;
        ASSERT_EQ(p->get_bus_arrangement(plugin.processor, V3_OUTPUT, i, &arrangement), vst::kResultTrue);
        EXPECT_EQ(arrangement, static_cast<v3_speaker_arrangement>(V3_SPEAKER_L | V3_SPEAKER_R));
    }
    // Valid indices are 0 to 16, so 17 is the first one out of range.
    EXPECT_EQ(c->get_bus_info(plugin.component, V3_AUDIO, V3_OUTPUT, 17, &info), vst::kInvalidArgument);
    EXPECT_EQ(c->activate_bus(plugin.component, V3_AUDIO, V3_OUTPUT, 17, 1), vst::kInvalidArgument);

    // The array has 18 entries so that the call with one bus too many still reads valid memory.
    v3_speaker_arrangement stereo[18], mono[1] = {V3_SPEAKER_M};
    std::fill(std::begin(stereo), std::end(stereo), V3_SPEAKER_L | V3_SPEAKER_R);
    EXPECT_EQ(p->set_bus_arrangements(plugin.processor, nullptr, 0, stereo, 17), vst::kResultOk);
    // Naming fewer buses than the plug-in has is accepted. Too many outputs, a mono output or any
    // audio input is refused.
    EXPECT_EQ(p->set_bus_arrangements(plugin.processor, nullptr, 0, stereo, 1), vst::kResultOk);
    EXPECT_EQ(p->set_bus_arrangements(plugin.processor, nullptr, 0, stereo, 18), vst::kResultFalse);
    EXPECT_EQ(p->set_bus_arrangements(plugin.processor, nullptr, 0, mono, 1), vst::kResultFalse);
    EXPECT_EQ(p->set_bus_arrangements(plugin.processor, stereo, 1, stereo, 1), vst::kResultFalse);
    // Starting from 0 means that a query which writes nothing fails the comparison below. The mono
    // request for bus 0 was refused, so the bus must still be stereo.
    v3_speaker_arrangement arrangement = 0;
    p->get_bus_arrangement(plugin.processor, V3_OUTPUT, 0, &arrangement);
    EXPECT_EQ(arrangement, static_cast<v3_speaker_arrangement>(V3_SPEAKER_L | V3_SPEAKER_R)) << "refusals change nothing";

    EXPECT_EQ(p->can_process_sample_size(plugin.processor, V3_SAMPLE_32), vst::kResultTrue);
    EXPECT_EQ(p->can_process_sample_size(plugin.processor, V3_SAMPLE_64), vst::kResultFalse);
}

TEST(Vst3Process, SetupRefusesBadRatesAndReportsLatencyOnChange) {
    PluginHost plugin;
    ASSERT_NE(plugin.processor, nullptr);
    auto* p = vst::methods(plugin.processor);
    EXPECT_EQ(latencyOf(plugin), 65u) << "the engine starts at 44.1 kHz";
    // Zero, a negative rate, NaN and infinity must each be turned down without touching the
    // engine: the latency stays at 65 and no restart is sent to the handler.
    for (double bad : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 512, bad};
        EXPECT_EQ(p->setup_processing(plugin.processor, &setup), vst::kResultFalse) << bad;
    }
    // The rate is valid here and only the sample size is not. If the rate were taken over before
    // the refusal, the latency would read 71 instead of 65.
    v3_process_setup wide{V3_REALTIME, V3_SAMPLE_64, 512, 48000.0};
    EXPECT_EQ(p->setup_processing(plugin.processor, &wide), vst::kResultFalse);
    EXPECT_EQ(latencyOf(plugin), 65u);
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_LATENCY_CHANGED), 0);

    struct Step {
        double rate;
        uint32_t latency;
        // The running total of latency restarts since the instance was made, not the number for
        // this step.
        int announcements;
    };
    // Only a change of latency is announced. 44100 is what the engine starts with, so the total
    // stays 0; the second 48000 adds nothing to the 1 from the first; 96000 and the odd low rate
    // add one each.
    const Step steps[] = {{44100.0, 65, 0}, {48000.0, 71, 1}, {48000.0, 71, 1}, {96000.0, 143, 2}, {1234.5678, 11, 3}};
    for (const Step& s : steps) {
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 512, s.rate};
        ASSERT_EQ(p->setup_processing(plugin.processor, &setup), vst::kResultOk);
        EXPECT_EQ(latencyOf(plugin), s.latency) << s.rate;
        EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_LATENCY_CHANGED), s.announcements) << s.rate;
    }
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 512, 48000.0};
    p->setup_processing(plugin.processor, &setup);
    // 576000 samples at 48000 Hz are 12 seconds.
    EXPECT_EQ(p->get_tail_samples(plugin.processor), 576000u);
}

TEST(Vst3Process, NotesStartAtTheirOffsetPlusLatency) {
    struct Case {
        double rate;
        int noteFrame;
        int blockSize;
        int latency;
    };
    // The notes fall at different places in their blocks: frame 100 in the first block, frame 300
    // at offset 44 of the second, and frame 1000 at offset 1 of the block that starts at 27 * 37 =
    // 999. The last case renders all 2048 frames in a single block.
    const Case cases[] = {{44100.0, 100, 256, 65}, {44100.0, 300, 256, 65}, {48000.0, 1000, 37, 71},
                          {96000.0, 5, 8192, 143}};
    for (const Case& c : cases) {
        const std::vector<float> out = renderNote(c.rate, 2048, c.blockSize, c.noteFrame);
        // The expected onset is absolute: 1000 + 71 = frame 1071 for the third case, whatever the
        // block size.
        EXPECT_EQ(firstSoundingFrame(out), c.noteFrame + c.latency) << c.rate << " block " << c.blockSize;
    }
    // One block or odd pieces: the same sound.
    const std::vector<float> whole = renderNote(44100.0, 4096, 4096, 700);
    // Frame 700 moves to another offset with each size, for example 189 in blocks of 511 and 700
    // in blocks of 1000. Size 1 gives every frame a block of its own.
    for (int blockSize : {1, 37, 64, 511, 1000}) {
        const std::vector<float> pieces = renderNote(44100.0, 4096, blockSize, 700);
        float worst = 0.0f;
        // The largest deviation over the whole render is compared, with room for rounding but not
        // for a note shifted by a frame.
        for (std::size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::fabs(whole[i] - pieces[i]));
        EXPECT_LT(worst, 1e-5f) << "block size " << blockSize;
    }
}

TEST(Vst3Process, ParameterChangesTakeEffectAtTheirOffset) {
    // Frame 1500 lies at offset 476 of the second block. Applied at the block start instead, the
    // change would be heard from about 1024 + 65 = 1089; held back to the next block, from about
    // 2113. Both miss the accepted range of 1565 to 1628.
    const int changeFrame = 1500;
    const std::vector<float> plain = renderNote(44100.0, 4096, 1024, 0);
    const std::vector<float> changed = renderNote(44100.0, 4096, 1024, 0, changeFrame, 0, 0.0);   // Volume off
    const int latency = 65;
    int firstDifference = -1;
    // Exact comparison works because both renders get the same input up to the change. If they
    // never differ, the result stays -1 and the first check below fails.
    for (std::size_t i = 0; i < plain.size() && firstDifference < 0; ++i) {
        if (plain[i] != changed[i]) firstDifference = static_cast<int>(i);
    }
    EXPECT_GE(firstDifference, changeFrame + latency) << "nothing changes before the point";
    EXPECT_LT(firstDifference, changeFrame + latency + 64) << "the point is not moved to the block start";
}

TEST(Vst3Process, EmptyBlocksFlushParameters) {
    PluginHost plugin;
    plugin.start(44100.0);
    ParamChanges volumeOff;
    volumeOff.add(0, 0, 0.0);
    // A block with nothing but parameters, as hosts send to pass on changes while no audio runs.
    // Every field not set here stays zero or null.
    v3_process_data data{};
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.input_params = volumeOff.asChanges();
    EXPECT_EQ(vst::methods(plugin.processor)->process(plugin.processor, &data), vst::kResultOk)
        << "0 frames, no buses, no buffers";
    EXPECT_EQ(plugin.process(0), vst::kResultOk);
    // The same flush with all output buses attached but still 0 frames, as process() always passes
    // the buses.
    EXPECT_EQ(plugin.process(0, nullptr, &volumeOff), vst::kResultOk);
    EventList note;
    note.noteOn(0, 60, 1.0f);
    plugin.process(2048, &note);
    float peak = 0.0f;
    for (float v : plugin.mainLeft(2048)) peak = std::max(peak, std::fabs(v));
    // The same note at the default volume gives the level to compare with, so the test does not
    // depend on an absolute loudness.
    const std::vector<float> loud = renderNote(44100.0, 2048, 2048, 0);
    float loudPeak = 0.0f;
    for (float v : loud) loudPeak = std::max(loudPeak, std::fabs(v));
    // Guards the ratio below: a reference that is nearly silent itself would prove nothing.
    EXPECT_GT(loudPeak, 0.01f);
    EXPECT_LT(peak, loudPeak / 100.0f) << "the flushed volume applies";
    EXPECT_EQ(vst::methods(plugin.processor)->process(plugin.processor, nullptr), vst::kInvalidArgument);
}

TEST(Vst3Process, RandomBlockSizesGiveCleanOutputWithMatchingSilenceFlags) {
    PluginHost plugin;
    plugin.start(48000.0, 8192);
    // Set through the controller first, then handed over with an empty block before any audio is
    // rendered.
    plugin.setParam(400, 1.0);   // AGGRO up: the hottest master chain
    EXPECT_EQ(plugin.process(0), vst::kResultOk);
    uint32_t seed = 12345;
    for (int round = 0; round < 20; ++round) {
        // A fixed seed and wrapping unsigned arithmetic give the same sequence on every run, so a
        // failing round can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which fit an int without a sign, and the remainder gives 0 to
        // 8191 frames. The first round has seed 87628868, hence 342300 % 8192 = 6428 frames.
        const int frames = static_cast<int>(seed >> 8) % 8192;
        EventList notes;
        // The check for frames > 0 also prevents a remainder by zero. All 22 notes of a round
        // share one offset inside the block, 87628868 % 6428 = 2372 in the first.
        for (int pitch = 60; pitch < 124 && frames > 0; pitch += 3) notes.noteOn(static_cast<int32_t>(seed % frames), pitch, 1.0f);
        ParamChanges aggro;
        aggro.add(400, 0, 1.0);
        ASSERT_EQ(plugin.process(frames, &notes, &aggro), vst::kResultOk);
        for (int bus = 0; bus < kBusCount; ++bus) {
            for (int ch = 0; ch < 2; ++ch) EXPECT_TRUE(isCleanAudio(plugin.output(bus, ch), frames)) << bus;
        }
        // Should a round draw 0 frames, the empty buffers count as silent and the flags must read
        // 3.
        expectFlagsMatchContent(plugin, frames);
    }
}

TEST(Vst3Process, RatesAndBlockSizesOfTheValidatorsGiveCleanOutput) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        // One instance per rate runs through all block sizes, so voices and tails carry over from
        // one size to the next.
        PluginHost plugin;
        plugin.start(rate);
        for (int blockSize : {64, 128, 256, 512, 1024}) {
            for (int start = 0; start < 8192; start += blockSize) {
                EventList notes;
                // Every size in the list divides 1024, so the block starts hit each multiple of
                // 1024 exactly: notes go on at 0, 2048, 4096 and 6144 and off 1024 frames later. A
                // size that does not divide 1024 would skip some of these events.
                if (start % 2048 == 0) {
                    // The remainder keeps the offset inside the block: pitch 100 starts at frame
                    // 36 in blocks of 64 and at frame 100 in blocks of 128.
                    for (int pitch = 60; pitch < 124; ++pitch) notes.noteOn(pitch % blockSize, pitch, 1.0f);
                }
                if (start % 2048 == 1024) {
                    for (int pitch = 60; pitch < 124; ++pitch) notes.noteOff(0, pitch);
                }
                ASSERT_EQ(plugin.process(blockSize, &notes), vst::kResultOk);
                for (int ch = 0; ch < 2; ++ch) ASSERT_TRUE(isCleanAudio(plugin.output(0, ch), blockSize)) << rate;
            }
        }
    }
}

TEST(Vst3Process, InactiveBusesAreZeroedAndFlaggedSilent) {
    PluginHost plugin;
    plugin.start(44100.0);
    EventList note;
    note.noteOn(0, 60, 1.0f);
    ASSERT_EQ(plugin.process(1024, &note), vst::kResultOk);
    EXPECT_EQ(plugin.silenceFlags(0), 0u);
    expectFlagsMatchContent(plugin, 1024);

    ASSERT_EQ(plugin.process(1024, nullptr), vst::kResultOk) << "no event list";
    // The buses are switched while processing is on, without a stop() in between.
    for (int bus = 0; bus < kBusCount; ++bus) plugin.activateOutput(bus, false);
    EventList more;
    more.noteOn(0, 61, 1.0f);
    // process() fills the buffers with 7.0 beforehand, so zeros below prove that the plug-in
    // cleared the inactive buses itself instead of skipping them.
    ASSERT_EQ(plugin.process(1024, &more), vst::kResultOk);
    for (int bus = 0; bus < kBusCount; ++bus) {
        EXPECT_TRUE(isAllZero(plugin.output(bus, 0), 1024) && isAllZero(plugin.output(bus, 1), 1024)) << bus;
        EXPECT_EQ(plugin.silenceFlags(bus), 3u) << bus;
    }
    for (int bus = 0; bus < kBusCount; ++bus) plugin.activateOutput(bus, true);
    // The same event list is sent again, so a fresh hit sounds on the buses that are active once
    // more.
    ASSERT_EQ(plugin.process(1024, &more), vst::kResultOk);
    EXPECT_EQ(plugin.silenceFlags(0), 0u) << "pads of the main output stay on Main";
    expectFlagsMatchContent(plugin, 1024);
}

TEST(Vst3Process, ToleratesMissingBuffersAndExtraBuses) {
    PluginHost plugin;
    plugin.start(44100.0);
    EventList note;
    note.noteOn(0, 60, 1.0f);
    // More buses than the plug-in has, each with 256 frames per channel. The 7.0 fill makes a
    // buffer that was never written fail the zero checks.
    std::vector<float> storage(20 * 2 * 256, 7.0f);
    float* pointers[20][2];
    v3_audio_bus_buffers buses[20] = {};
    for (int b = 0; b < 20; ++b) {
        for (int c = 0; c < 2; ++c) pointers[b][c] = storage.data() + (2 * b + c) * 256;
        buses[b].num_channels = 2;
        buses[b].channel_buffers_32 = pointers[b];
    }
    // Three incomplete buses: number 3 has no channel array at all, number 4 lacks only its right
    // buffer, and number 5 is mono. The plug-in must skip what is absent and still write the rest.
    buses[3].channel_buffers_32 = nullptr;
    pointers[4][1] = nullptr;
    buses[5].num_channels = 1;
    v3_process_data data{};
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = 256;
    data.num_output_buses = 20;
    data.outputs = buses;
    data.input_events = note.asList();
    ASSERT_EQ(vst::methods(plugin.processor)->process(plugin.processor, &data), vst::kResultOk);
    EXPECT_TRUE(isAllZero(pointers[4][0], 256)) << "every buffer given is written";
    EXPECT_TRUE(isAllZero(pointers[5][0], 256));
    // Buses 17 to 19 lie beyond the plug-in's own 17, yet the host gave buffers for them, so they
    // must come back zeroed and flagged.
    for (int b = 17; b < 20; ++b) {
        EXPECT_TRUE(isAllZero(pointers[b][0], 256) && isAllZero(pointers[b][1], 256)) << b;
        EXPECT_EQ(buses[b].channel_silence_bitset, 3u) << b;
    }
    // With one channel only bit 0 may be set, hence 1 where a stereo bus has 3.
    EXPECT_EQ(buses[5].channel_silence_bitset, 1u);

    // The count still says 17 while the array is null, so the plug-in has to test the pointer and
    // not just the count.
    data.num_output_buses = 17;
    data.outputs = nullptr;
    data.input_events = nullptr;
    EXPECT_EQ(vst::methods(plugin.processor)->process(plugin.processor, &data), vst::kResultOk);
    // Only the sample size differs from the accepted call before, so the refusal is due to that
    // alone.
    data.symbolic_sample_size = V3_SAMPLE_64;
    EXPECT_EQ(vst::methods(plugin.processor)->process(plugin.processor, &data), vst::kResultFalse);
}

TEST(Vst3Process, PitchesOutsideTheMidiRangeAreIgnored) {
    // Each render uses a new instance and a single block, so the results differ only through the
    // events that addEvents puts in.
    auto render = [](auto addEvents) {
        PluginHost plugin;
        plugin.start(44100.0);
        EventList events;
        addEvents(events);
        plugin.process(8192, &events);
        return plugin.mainLeft(8192);
    };
    const std::vector<float> held = render([](EventList& e) { e.noteOn(0, 60, 1.0f); });
    const std::vector<float> bogusOff = render([](EventList& e) {
        e.noteOn(0, 60, 1.0f);
        e.noteOff(200, 188);   // 188 AND 127 = 60
        // Negative pitches can alias as well: the low seven bits of -68 are -68 + 128 = 60, the
        // held note.
        e.noteOff(200, -68);
    });
    const std::vector<float> realOff = render([](EventList& e) {
        e.noteOn(0, 60, 1.0f);
        e.noteOff(200, 60);
    });
    // Exact equality over all 8192 frames: the stray note-offs must not change a single sample.
    EXPECT_EQ(held, bogusOff);
    EXPECT_NE(held, realOff) << "a real note-off releases the held pad";
    const std::vector<float> bogusOn = render([](EventList& e) {
        // Masked to seven bits these would be notes 60 and 124. Nothing may sound, so no frame
        // exceeds the threshold and the search returns -1.
        e.noteOn(0, 188, 1.0f);
        e.noteOn(0, -4, 1.0f);
    });
    EXPECT_EQ(firstSoundingFrame(bogusOn), -1);
}

TEST(Vst3Process, SuspendResumeAndARateChangeWhileStopped) {
    PluginHost plugin;
    plugin.start(44100.0);
    for (int round = 0; round < 3; ++round) {
        EventList note;
        note.noteOn(0, 60, 1.0f);
        ASSERT_EQ(plugin.process(512, &note), vst::kResultOk);
        // The note at frame 0 appears after the 65 frames of latency in each round, which shows
        // that every restart leaves the engine ready to play.
        EXPECT_EQ(firstSoundingFrame(plugin.mainLeft(512)), 65);
        plugin.stop();   // setActive(false) ends voices and tails
        plugin.start(44100.0);
        // No events are sent, so any sound here would be left over from the note struck before
        // stop().
        ASSERT_EQ(plugin.process(512), vst::kResultOk);
        EXPECT_EQ(firstSoundingFrame(plugin.mainLeft(512)), -1) << "round " << round;
    }
    // The rate may change only while the instance is inactive, so stop() comes first.
    plugin.stop();
    plugin.start(96000.0);
    EXPECT_EQ(latencyOf(plugin), 143u);
    EventList note;
    note.noteOn(10, 60, 1.0f);
    ASSERT_EQ(plugin.process(512, &note), vst::kResultOk);
    EXPECT_EQ(firstSoundingFrame(plugin.mainLeft(512)), 10 + 143);
}

TEST(Vst3Process, NoHeapCallOnTheAudioPath) {
    LoadedBundle& bundle = LoadedBundle::get();
    // Without the hook no call would be counted, and a total of 0 would prove nothing.
    ASSERT_TRUE(bundle.heapHooked);
    PluginHost plugin;
    plugin.start(44100.0);
    EventList notes;
    // 64 notes, one per frame from 0 to 63, so that many voices start within one block.
    for (int pitch = 60; pitch < 124; ++pitch) notes.noteOn(pitch - 60, pitch, 0.8f);
    notes.noteOff(300, 61);
    ParamChanges changes;
    // Ids 0 to 402 get six points each, at frames 0 to 500, which makes 2418 changes per block.
    // The values run from 0 to 0.99: id 16 gives 112 % 100 = 12, so 0.12.
    for (v3_param_id id = 0; id <= 402; ++id) {
        for (int32_t offset = 0; offset < 512; offset += 100) changes.add(id, offset, (id * 7 + offset) % 100 / 100.0);
    }
    v3_process_context context{};
    context.state = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_TEMPO_VALID;
    context.bpm = 128.0;
    plugin.process(512, &notes, &changes, &context);   // first use builds the shared tables
    // The event and parameter lists are complete by now and are reused below, so the counted
    // stretch holds little besides the plug-in's own work.
    startHeapCounting();
    for (int block = 0; block < 20; ++block) {
        context.project_time_quarters = block * 0.1;
        plugin.process(512, &notes, &changes, &context);
        plugin.process(0, nullptr, &changes);
        // The list is the one made for 512 frames, so in this block of 37 many offsets lie past
        // the end.
        plugin.process(37, &notes, nullptr, nullptr);
    }
    const HeapCounts counts = stopHeapCounting();
    EXPECT_EQ(counts.allocations, 0) << "kit and FX changes, notes, automation and context included";
}

TEST(Vst3Process, AnAudioThreadOfItsOwnBesideTheUiThread) {
    PluginHost plugin;
    plugin.start(44100.0, 64);
    // The audio thread reports through atomics, and the main thread checks the verdict after the
    // join.
    std::atomic<bool> clean{true};
    std::atomic<int> calls{0};
    std::thread audio([&] {
        EventList notes;
        ParamChanges changes;
        for (int call = 0; call < 3000; ++call) {
            // The lists live outside the loop and are emptied on each pass, so an event is sent
            // once only.
            notes.events.clear();
            changes.clear();
            // Every 50th call strikes a note with its offset inside the 64 frames: call 100 gives
            // offset 36 and pitch 96.
            if (call % 50 == 0) notes.noteOn(call % 64, static_cast<int16_t>(60 + call % 64), 1.0f);
            // Steps through values 1/22 apart. 3000 calls reach the first five, from 0 at call 0
            // to 4/22 at call 2800.
            if (call % 700 == 0) changes.add(401, 0, (call / 700 % 23) / 22.0);   // kit changes
            // Cycles through 0, 1/3, 2/3 and 1, then starts over at call 1200.
            if (call % 300 == 0) changes.add(402, 5, (call / 300 % 4) / 3.0);     // FX states
            if (plugin.process(64, &notes, &changes) != vst::kResultOk) clean = false;
            for (int ch = 0; ch < 2; ++ch) {
                if (!isCleanAudio(plugin.output(0, ch), 64)) clean = false;
            }
            // Counted even when a check failed, so the loop on the main thread still comes to its
            // end.
            ++calls;
        }
    });
    // Runs on the thread that created the instance, because window messages are delivered per
    // thread. Saving state and setting a parameter here overlap with the audio calls on purpose.
    while (calls.load() < 3000) {
        pumpMessages(20);   // the safe point applies the kits
        plugin.saveState();
        plugin.setParam(16, calls.load() % 100 / 100.0);
    }
    audio.join();
    // Gives kit changes requested by the last calls time to be applied before the handler's count
    // is read.
    pumpMessages(100);
    EXPECT_TRUE(clean.load());
    EXPECT_GT(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), 0);
}
