// Field-by-field comparison of built grooves (events have padding bytes, so no memcmp).
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "grooves/GrooveState.h"

// Compares floats exactly, since equal builds must match to the bit of their value, and names by
// content. The header check must come first: it proves the counts equal, which bounds the event
// loop for both grooves. Entries past count are ignored, and the message names the first
// difference.
inline ::testing::AssertionResult sameGroove(const GrooveState& a, const GrooveState& b) {
    if (a.id != b.id || a.genre != b.genre || a.steps != b.steps || a.count != b.count ||
        a.tempo != b.tempo || a.swing != b.swing || a.feel != b.feel ||
        std::strcmp(a.name, b.name) != 0) {
        return ::testing::AssertionFailure() << "headers differ";
    }
    for (int i = 0; i < a.count; ++i) {
        const GrooveEvent& x = a.events[i];
        const GrooveEvent& y = b.events[i];
        if (x.time != y.time || x.pad != y.pad || x.step != y.step || x.velocity != y.velocity ||
            x.length != y.length) {
            return ::testing::AssertionFailure() << "event " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}
