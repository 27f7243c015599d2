// Kit swaps, saves and loads on the UI thread while the audio thread renders and a host stores
// parameters without the lock: no race, and every block sees a whole kit.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/ApplyKit.h"
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"

namespace {

bool noGroove(int) { return false; }
int noFirstGroove(int) { return -1; }
const GrooveLookup kEmptyTable{noGroove, noFirstGroove};

}  // namespace

TEST(KitSwapThreads, SwapsSavesAndLoadsRaceCleanlyWithAudioAndHost) {
    DrumEngine engine;
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; !stop; ++block) {
            engine.queueHit(block % 32, 0.8f, false);
            engine.processBlock(outputs, 1, 128);
            for (float v : left) finite = finite && std::isfinite(v);
            if (block % 7 == 0) engine.requestBuiltinKit(block % kBuiltinKitCount);
        }
    });
    std::thread host([&] {
        for (int i = 0; !stop; ++i) engine.setHostParameter(i % kHostParamCount, static_cast<float>(i % 11) / 10.0f);
    });
    for (int round = 0; round < 40; ++round) {
        engine.applyKit(buildBuiltinKit(round % kBuiltinKitCount), kEmptyTable);
        const std::vector<uint8_t> state = engine.saveState();
        ASSERT_TRUE(engine.loadState(state.data(), state.size()));
        const int row = engine.takeKitRequest();
        if (row >= 0) engine.applyKit(buildBuiltinKit(row), kEmptyTable);
    }
    stop = true;
    audio.join();
    host.join();
    EXPECT_TRUE(finite.load());
}
