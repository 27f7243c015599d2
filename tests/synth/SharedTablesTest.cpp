// The Cymbal's process-wide tables: one instance per size, built once even under a race.
#include <gtest/gtest.h>

#include <thread>

#include "synth/FftTables.h"

namespace {

TEST(CymbalFft, TablesExistOnlyForTheThreeSizesAndAreSharedAcrossThreads) {
    EXPECT_EQ(fftTablesFor(512), nullptr);
    const FftTables* seen[4] = {};
    std::thread a([&] { seen[0] = fftTablesFor(4096); seen[1] = fftTablesFor(2048); });
    std::thread b([&] { seen[2] = fftTablesFor(4096); seen[3] = fftTablesFor(2048); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
    EXPECT_EQ(seen[0]->size, 4096);
    EXPECT_EQ(seen[0]->bitReverse[1], 2048);
    EXPECT_FLOAT_EQ(seen[1]->sinTable[512], 1.0f);
}

}  // namespace
