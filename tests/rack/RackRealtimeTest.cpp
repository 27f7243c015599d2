// The rack allocates nothing and takes no lock while it processes.
#include <gtest/gtest.h>

#include "tests/rack/RackSignals.h"
#include "tests/support/RealtimeProbe.h"

using namespace racktest;

// Keeps a rack with all its stages switched on running for 2000 calls, while block length, chorus
// mode and order change and resets come in between, and counts allocations and blocking locks.
TEST(RackRealtime, ProcessAllocatesNothingWithEveryStageRunning) {
    FxRackPtr rack = makeFxRack(48000.0);
    ASSERT_NE(rack, nullptr);
    FxRackParams p;
    p.shapeType = 11; p.shapeDrive = 0.5f; p.shapeAmount = 1;
    p.phaserRate = 1; p.phaserDepth = 1; p.phaserAmount = 1;
    p.chorusMode = 6; p.chorusRate = 1; p.chorusDepth = 1; p.chorusAmount = 1;
    p.echoTime = 2; p.echoFeedback = 0.7f; p.echoFilter = 4; p.echoCutoff = 500; p.echoAmount = 1;
    p.reverbSize = 1; p.reverbDecay = 5; p.reverbAmount = 1; p.reverbLowCut = 0.35f;
    p.dynAmount = 1; p.dynSplitLow = 200; p.dynSplitHigh = 5000;
    for (FxDynBand& b : p.dynBands) b = {-30, 4, 2, 40, 1, 3};
    p.eqOn = 1; p.eqLowCut = 30; p.eqHighCut = 12000; p.eqBell1Gain = 3; p.eqBell1Freq = 500; p.eqBell1Q = 1;
    Stereo block = both(noise(512, 2));
    // Starts after the rack and the noise exist, since building those allocates.
    RealtimeProbe probe;
    for (int call = 0; call < 2000; ++call) {
        // Swaps the order six times while stages are running, which takes the fading path.
        if (call % 300 == 299) rack->order = rack->order == kDefaultRackOrder ? 0x01234560u : kDefaultRackOrder;
        p.chorusMode = static_cast<float>(call / 200 % 9);
        // 37 and 512 share no factor, so the lengths 1, 38, 75 and so on reach each value from 1
        // to 512 before repeating.
        const int n = 1 + call * 37 % 512;
        rack->process(block.left.data(), block.right.data(), n, p, 128.0);
        if (call % 100 == 0) rack->reset();
    }
    const RealtimeCounts counts = probe.counts();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.blockingLocks, 0);
}
