// The rules the three hosts share, natively: notes to pads from any Note value, the tempo range,
// the latency, the chunked render, the project state's frame and the hand-over of kit requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
#include <algorithm>

#include "engine/BuiltinKits.h"
#include "engine/HostRules.h"
#include "engine/PadEvent.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The words queued since the engine last drained its queue.
std::vector<uint32_t> queued(const DrumEngine& engine) {
    // The indices run on without wrapping and the mask finds the slot, which needs a ring size
    // that is a power of two. Nothing is consumed here, so a test can look at the same words
    // again.
    std::vector<uint32_t> words;
    for (int32_t i = engine.readIndex; i < engine.writeIndex.load(); ++i) {
        words.push_back(engine.eventRing[i & (kEventRingSize - 1)].load());
    }
    return words;
}

void drain(DrumEngine& engine) {
    // Moving readIndex up to writeIndex discards the words without rendering a block, so no voice
    // starts. Without it, the words of one step would still be listed in the next.
    for (auto& slot : engine.eventRing) slot.store(0);
    engine.readIndex = engine.writeIndex.load();
}

// Every pad's Note far outside the MIDI range, so only the pads a case sets can answer.
void silenceNotes(DrumEngine& engine) {
    for (DrumPad& pad : engine.kit.pads) pad.values[PadRow::Note] = 1000.0f;
}

// Puts the length, lowest byte first, in front of the chunk: 36044 becomes CC 8C 00 00. The length
// is given apart from the chunk, so a case can announce more or less than what follows.
std::vector<uint8_t> framed(uint32_t length, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> bytes(4 + chunk.size());
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(length >> (8 * i));
    std::copy(chunk.begin(), chunk.end(), bytes.begin() + 4);
    return bytes;
}

// Reads from memory the way a host's stream does: false once it has run out.
struct ByteSource {
    std::vector<uint8_t> bytes;
    std::size_t position = 0;
    bool operator()(void* out, int32_t count) {
        // A read is all or nothing: one that asks for too much copies nothing and leaves the
        // position where it was. Position never passes the size, so the unsigned subtraction
        // cannot wrap, and a negative count is turned away before its cast.
        if (count < 0 || bytes.size() - position < static_cast<std::size_t>(count)) return false;
        std::memcpy(out, bytes.data() + position, static_cast<std::size_t>(count));
        position += static_cast<std::size_t>(count);
        return true;
    }
};

}  // namespace

TEST(HostRules, NotesPlayThePadsWhoseTruncatedNoteMatches) {
    struct Case {
        float padNote;
        int note;
        bool plays;
    };
    // Truncation goes towards zero, so -0.5 still answers note 0 while -1.0 answers nothing. NaN,
    // the infinities and 3.0e9 do not fit an int, so the range has to be tested before the
    // conversion. Notes 164 and -92 share their low seven bits with 36 and would match wrongly if
    // the note were masked.
    const Case cases[] = {
        {60.0f, 60, true},     {60.9f, 60, true},     {60.9f, 61, false},  {127.99f, 127, true},
        {-0.5f, 0, true},      {-1.0f, 0, false},     {128.0f, 127, false}, {kNaN, 0, false},
        {kNaN, 127, false},    {kInf, 127, false},    {-kInf, 0, false},   {3.0e9f, 127, false},
        {-3.0e9f, 0, false},   {1.0e38f, 60, false},  {36.0f, 36 + 128, false}, {36.0f, 36 - 128, false},
    };
    for (const Case& c : cases) {
        DrumEngine engine;
        silenceNotes(engine);
        engine.kit.pads[7].values[PadRow::Note] = c.padNote;
        queuePadHits(engine, c.note, 0.5f, true);
        // Velocity travels as 16 bits: 0.5 * 65535 = 32767.5, rounded up to 32768.
        const std::vector<uint32_t> expected =
            c.plays ? std::vector<uint32_t>{PadEvent::hit(7, 32768, true)} : std::vector<uint32_t>{};
        EXPECT_EQ(queued(engine), expected) << "Note " << c.padNote << ", note " << c.note;
    }
}

TEST(HostRules, NoteOnsAndOffsAsTheHostsQueueThem) {
    DrumEngine engine;
    silenceNotes(engine);
    engine.kit.pads[3].values[PadRow::Note] = 36.0f;
    // 36.7 truncates to 36, so this pad shares its note with pad 3, and one note-on queues a hit
    // for both, in pad order.
    engine.kit.pads[40].values[PadRow::Note] = 36.7f;
    playNoteOn(engine, 36, 1.0f);
    EXPECT_EQ(queued(engine), (std::vector<uint32_t>{PadEvent::hit(3, 65535, true), PadEvent::hit(40, 65535, true)}));
    drain(engine);

    queuePadHits(engine, 36, 2.0f, false);   // a hit nobody can release plays unheld; velocity clamps
    EXPECT_EQ(queued(engine), (std::vector<uint32_t>{PadEvent::hit(3, 65535, false), PadEvent::hit(40, 65535, false)}));
    drain(engine);

    // A note-on of velocity 0 (or no velocity at all) is a note-off; one release per note-off.
    for (float velocity : {0.0f, -1.0f, kNaN}) {
        playNoteOn(engine, 36, velocity);
        // The release carries the note, not a pad, so a single word serves both pads that share
        // note 36.
        EXPECT_EQ(queued(engine), (std::vector<uint32_t>{PadEvent::release(36)})) << velocity;
        drain(engine);
    }
    playNoteOff(engine, 20);   // no pad on it: still a release
    EXPECT_EQ(queued(engine), (std::vector<uint32_t>{PadEvent::release(20)}));
    drain(engine);
    for (int note : {-1, 128, 255, 1000}) {
        playNoteOn(engine, note, 1.0f);
        playNoteOff(engine, note);
    }
    EXPECT_TRUE(queued(engine).empty()) << "notes outside MIDI play and release nothing";
}

TEST(HostRules, TempoRangeAndLatency) {
    // Both ends of the range are excluded: 10 and 1000 are refused, 10.001 and 999.9 taken.
    const std::pair<double, bool> tempos[] = {
        {120.0, true}, {10.0, false}, {10.001, true}, {999.9, true}, {1000.0, false}, {5.0, false},
        {2000.0, false}, {-120.0, false}, {0.0, false}, {std::nan(""), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& [bpm, taken] : tempos) EXPECT_EQ(isHostTempo(bpm), taken) << bpm;

    // Up to 192 kHz the figures equal 1.5 ms in whole samples, less one: 48,000 gives 72 - 1 = 71.
    // At 768 kHz that would be 1151, but the latency stops at 510.
    const std::pair<double, int32_t> latencies[] = {
        {44100.0, 65}, {48000.0, 71}, {96000.0, 143}, {8000.0, 11}, {192000.0, 287}, {768000.0, 510},
    };
    DrumEngine engine;
    EXPECT_EQ(latencySamples(engine), 65) << "the engine starts at 44.1 kHz";
    // The same engine is prepared again at each rate, and the rates go down as well as up, so the
    // latency must follow the latest prepare.
    for (const auto& [rate, samples] : latencies) {
        engine.prepare(rate);
        EXPECT_EQ(latencySamples(engine), samples) << rate;
    }
}

TEST(HostRules, TheFirstKitDropsAnEarlierRequest) {
    DrumEngine engine;
    // Left waiting, this request would replace the first kit at the next safe point.
    // takeKitRequest answers -1 when none waits.
    engine.requestBuiltinKit(5);
    startWithFirstKit(engine);
    EXPECT_EQ(engine.kit.builtinIndex(), 0);
    EXPECT_STREQ(engine.kit.name, builtinKits[0].name);
    EXPECT_EQ(engine.takeKitRequest(), -1);
}

TEST(HostRules, ChunkedRenderCutsAtTheChunkAndSkipsSilentPairs) {
    struct Case {
        int frames;
        std::vector<std::pair<int, int>> chunks;
    };
    // Each pair is the offset and length handed to the callback: 1500 frames give two full chunks
    // of 512 and a rest of 476, and 0 frames give no call.
    const Case cases[] = {
        {0, {}},
        {1, {{0, 1}}},
        {512, {{0, 512}}},
        {513, {{0, 512}, {512, 1}}},
        {1500, {{0, 512}, {512, 512}, {1024, 476}}},
    };
    for (const Case& c : cases) {
        DrumEngine engine;
        auto render = std::make_unique<ChunkedRender<kMaxOutputPairs>>();
        std::vector<std::pair<int, int>> chunks;
        render->render(engine, c.frames, [&](int offset, int n) { chunks.emplace_back(offset, n); });
        EXPECT_EQ(chunks, c.chunks) << c.frames << " frames";
    }

    // A hit on a pad routed to output 3 with no sends: only pair 3 sounds, in every chunk.
    auto routeKickToThree = [](DrumEngine& e) {
        // This has to come first, since it replaces the kit and with it the output and send values
        // set below.
        startWithFirstKit(e);
        for (int row : {PadRow::Reverb, PadRow::Delay}) e.kit.pads[0].values[row] = 0.0f;
        e.kit.pads[0].values[PadRow::Output] = 3.0f;
        e.queueHit(0, 1.0f, false);
    };
    DrumEngine engine;
    routeKickToThree(engine);
    auto render = std::make_unique<ChunkedRender<kMaxOutputPairs>>();
    std::vector<int> sounding;
    std::vector<float> heard;
    // 600 frames come as chunks of 512 and 88, which is why pair 3 is expected twice. Each chunk's
    // samples begin at the left pointer itself, not at the chunk's offset, so they are appended
    // inside the callback to rebuild the whole length.
    render->render(engine, 600, [&](int, int n) {
        render->forEachSoundingPair(n, [&](int pair, const float* left, const float*) {
            sounding.push_back(pair);
            if (pair == 3) heard.insert(heard.end(), left, left + n);
        });
    });
    EXPECT_EQ(sounding, (std::vector<int>{3, 3})) << "the silent pairs are skipped";
    ASSERT_EQ(heard.size(), 600u);

    // The pieces equal one render of the whole length on another engine.
    DrumEngine whole;
    routeKickToThree(whole);
    std::vector<std::vector<float>> channels(2 * kMaxOutputPairs, std::vector<float>(600));
    std::vector<float*> pointers;
    for (auto& channel : channels) pointers.push_back(channel.data());
    whole.processBlock(pointers.data(), kMaxOutputPairs, 600);
    float worst = 0.0f;
    // Channels lie in left and right order by pair, so index 6 is the left side of pair 3.
    for (int i = 0; i < 600; ++i) worst = std::max(worst, std::fabs(heard[i] - channels[6][i]));
    EXPECT_LT(worst, 1e-6f);
    // Two silent renders would also agree, so the hit must be heard as well.
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.01f);
}

TEST(HostRules, TheProjectStateFrame) {
    // 4194304 is the longest chunk accepted; one byte more yields 0, the same answer as an empty
    // frame. The last two values have the top bit set and would turn negative as a signed length.
    const std::pair<uint32_t, int32_t> lengths[] = {
        {0u, 0}, {1u, 1}, {36044u, 36044}, {4194304u, 4194304}, {4194305u, 0}, {0xFFFFFFFFu, 0}, {0x80000000u, 0},
    };
    for (const auto& [bits, length] : lengths) {
        const std::vector<uint8_t> prefix = framed(bits, {});
        EXPECT_EQ(projectStateLength(prefix.data()), length) << bits;
    }

    DrumEngine source;
    {
        std::lock_guard<std::mutex> hold(source.lock);
        source.kit = buildBuiltinKit(6);
        source.kit.aggro = 0.8f;
    }
    const std::vector<uint8_t> state = projectState(source);
    const std::vector<uint8_t> chunk = source.saveState();
    ASSERT_EQ(state.size(), 4 + chunk.size());
    EXPECT_EQ(projectStateLength(state.data()), static_cast<int32_t>(chunk.size()));
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), state.begin() + 4));

    // What a reader refuses leaves the engine as it was.
    std::vector<uint8_t> cut = state;
    // The prefix still announces the full chunk, so the stream runs out one byte early.
    cut.resize(state.size() - 1);
    // Here the frame itself is sound, with 100 bytes announced and 100 present, so the refusal has
    // to come from the chunk's content.
    std::vector<uint8_t> garbage = framed(100, std::vector<uint8_t>(100, 0xAB));
    const std::vector<std::vector<uint8_t>> refused = {
        {}, {1, 0}, framed(0, {}), framed(4194305, chunk), framed(0xFFFFFFFFu, chunk), cut, garbage,
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        DrumEngine target;
        startWithFirstKit(target);
        // Asked for after startWithFirstKit, which would have dropped it.
        target.requestBuiltinKit(3);
        ByteSource stream{refused[i]};
        EXPECT_FALSE(loadProjectState(target, stream)) << "case " << i;
        EXPECT_EQ(target.kit.builtinIndex(), 0) << "case " << i;
        EXPECT_EQ(target.takeKitRequest(), 3) << "a refused state keeps the request, case " << i;
    }

    // A state that loads replaces the kit, and a program change from before it is dropped.
    DrumEngine target;
    target.requestBuiltinKit(3);
    ByteSource stream{state};
    ASSERT_TRUE(loadProjectState(target, stream));
    EXPECT_EQ(target.kit.builtinIndex(), 6);
    EXPECT_FLOAT_EQ(target.kit.aggro, 0.8f);
    EXPECT_EQ(target.takeKitRequest(), -1);
    // Saving again gives the same bytes, so the load lost nothing that the state holds.
    EXPECT_EQ(projectState(target), state);
}

TEST(HostRules, HostSyncRefreshesWhenTheEngineMovedBehindTheHostsBack) {
    DrumEngine engine;
    startWithFirstKit(engine);   // "Dry" selected
    HostSync sync;
    int refreshes = 0;
    // The callback must report back through refreshing, which records the engine's present state
    // as known to the host. Without that, the next safePoint would find the same change and
    // refresh again.
    auto refreshAll = [&] {
        sync.refreshing(engine);
        ++refreshes;
    };
    refreshAll();
    EXPECT_FALSE(sync.safePoint(engine, refreshAll));
    EXPECT_EQ(refreshes, 1) << "nothing changed";

    engine.requestBuiltinKit(8);   // a program change from the audio or MIDI thread
    // True means that a waiting kit was applied, not merely that a refresh ran: the FX-state
    // switch further down refreshes too, yet safePoint returns false.
    EXPECT_TRUE(sync.safePoint(engine, refreshAll));
    EXPECT_EQ(engine.kit.builtinIndex(), 8);
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(sync.safePoint(engine, refreshAll));
    EXPECT_EQ(refreshes, 2) << "the applied kit was refreshed once";

    // An FX-state switch the audio thread finished after the UI thread had met the lock.
    {
        std::unique_lock<std::mutex> held(engine.lock);
        // The call needs a thread of its own, because a thread must not try a std::mutex it
        // already holds. The join comes while the lock is still held, so setHostParameter has to
        // return without waiting for it; otherwise the test would never end.
        std::thread([&] { engine.setHostParameter(kFxStateHostParam, 1.0f); }).join();
    }
    EXPECT_EQ(engine.kit.fxStateIndex(), 0) << "the switch waits for a block";
    EXPECT_FALSE(sync.safePoint(engine, refreshAll));
    EXPECT_EQ(refreshes, 2);
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    // The block carries out the pending switch: the parameter's top value 1.0 selects state 3.
    // Only then does safePoint have a change to report.
    engine.processBlock(outputs, 1, 64);
    EXPECT_EQ(engine.kit.fxStateIndex(), 3);
    EXPECT_FALSE(sync.safePoint(engine, refreshAll));
    EXPECT_EQ(refreshes, 3) << "the host learns the switch";

    // Saving applies a kit still asked for, so the project keeps it.
    engine.requestBuiltinKit(2);
    // The waiting kit is applied and the host refreshed before the bytes are taken, which brings
    // the count from 3 to 4 and lets the reloaded engine start with kit 2.
    const std::vector<uint8_t> saved = sync.saveProjectState(engine, refreshAll);
    EXPECT_EQ(refreshes, 4);
    DrumEngine reloaded;
    ByteSource stream{saved};
    ASSERT_TRUE(loadProjectState(reloaded, stream));
    EXPECT_EQ(reloaded.kit.builtinIndex(), 2);
}
