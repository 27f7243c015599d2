// Counts heap allocations and blocking mutex locks made by the calling thread while a probe is
// armed. Linked into a test program, it replaces the global allocation functions.
#pragma once

struct RealtimeCounts {
    long allocations = 0;
    long blockingLocks = 0;   // counted where the platform lets us see them (Linux)
};

class RealtimeProbe {
public:
    RealtimeProbe();
    ~RealtimeProbe();
    RealtimeCounts counts() const;
    static bool canSeeLocks();
};
