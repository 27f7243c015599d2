// Flair: the part is the groove repeated, then the rows "Variations", "Hits", "Fills" and
// "Pauses" rewrite bar windows of it with draws from a generator seeded by groove id and seed.
#include "grooves/Flair.h"

#include <algorithm>
#include <vector>

#include "grooves/GrooveBuilder.h"

namespace {

constexpr int kBarSteps = 16;
constexpr int kKick = 0, kSnare = 2, kClap = 3, kCrash = 13, kRide = 15;
constexpr int kDrumFillPads[] = {kSnare, kSnare, 14, 11, 9, 7, 5};   // snare down to the low toms

struct FlairRandom {
    uint32_t state;
    // Advances one step; the draw u in 0 .. 1 from the new state.
    float next() {
        state = state * 1664525u + 1013904223u;
        // Uses bits 8 to 23, since the low bits of such a generator repeat quickly. The largest
        // result is 65535/65536, so 1.0 is not reached.
        return static_cast<float>((state >> 8) & 0xFFFFu) / 65536.0f;
    }
};

bool hasSound(uint64_t padMask, int pad) {
    // The range test comes first because choosePads asks about pads up to 255, and shifting a
    // 64-bit value by 64 or more is undefined.
    return pad >= 0 && pad < 64 && ((padMask >> pad) & 1u) != 0;
}

// One row applied to one bar: the steps [s0, s1).
struct Window {
    int s0;
    int s1;
    int length;
    bool contains(int step) const { return step >= s0 && step < s1; }
};

// Works on its own copy of the repeated events. The row methods silence a hit by setting its
// velocity to 0, and applyRow erases such hits after each bar, so indices stay valid while a row
// method runs.
class FlairPart {
public:
    FlairPart(const GrooveState& groove, uint64_t mask, bool drum, float swingInUse, uint32_t seed)
        : padMask(mask), drumGenre(drum), swing(swingInUse), random{seed} {
        const int n = groove.steps;
        // Enough repeats to reach 128 steps, but at most 240 steps if there is more than one,
        // because a step is stored in a byte. 16 steps give min(15, 8) = 8 repeats, 128 steps; 48
        // give min(5, 3) = 3 repeats, 144 steps, or nine bars.
        repeats = std::max(1, std::min(240 / n, (n + 127) / n));
        totalSteps = n * repeats;
        const int count = std::clamp(groove.count, 0, kMaxGrooveEvents);
        events.reserve(static_cast<size_t>(count * repeats) + 256);
        for (int r = 0; r < repeats; ++r) {
            for (int i = 0; i < count; ++i) {
                GrooveEvent e = groove.events[i];
                e.time += static_cast<float>(r * n);
                e.step = static_cast<uint8_t>(std::min(e.step + r * n, 255));
                events.push_back(e);
            }
        }
        for (int i = 0; i < count; ++i) used[groove.events[i].pad] = true;
        choosePads();
    }

    void applyRow(int rowIndex, const FlairRow& row) {
        const float amount = row.amount;
        // The negated test also turns away a NaN amount, and a howOften of 0 must not reach the
        // modulo below.
        if (row.howOften == 0 || !(amount > 0.0f)) return;
        const int length = static_cast<int>(std::clamp<uint32_t>(row.howLong, 1, kBarSteps));
        // A length of 4 starts at step 0, 6 or 12 of the bar.
        const int offset = row.where == 0   ? 0
                           : row.where == 1 ? (kBarSteps - length) / 2
                                            : kBarSteps - length;
        const int bars = totalSteps / kBarSteps;
        for (int b = 0; b < bars; ++b) {
            // Picks the last bar of each group: howOften 4 picks b = 3 and 7. With length 4 at the
            // end of the bar, b = 3 gives the window [60, 64).
            if ((static_cast<uint32_t>(b) + 1u) % row.howOften != 0) continue;
            const int s0 = kBarSteps * b + offset;
            const Window w{s0, s0 + length, length};
            switch (rowIndex) {
                case FlairRowId::Variations: vary(w, amount); break;
                case FlairRowId::Hits: addExtraHits(w, amount); break;
                case FlairRowId::Fills: fill(w, amount, row.where == 2); break;
                case FlairRowId::Pauses: pause(w, amount); break;
                default: break;
            }
            std::erase_if(events, [](const GrooveEvent& e) { return !(e.velocity > 0.0f); });
        }
    }

    void writeTo(GrooveState& groove) {
        // Humanised times may lie slightly off their step, so a hit at 0.95 that vary moved back
        // by one step stands at -0.05 and is brought back to 0.
        const float lastTime = static_cast<float>(totalSteps) - 0.01f;
        // Clamped before sorting so that clamped neighbours still end up ordered by pad.
        for (GrooveEvent& e : events) e.time = std::clamp(e.time, 0.0f, lastTime);
        std::sort(events.begin(), events.end(), grooveEventBefore);
        // The events are sorted by now, so when there are too many, the ones at the end of the
        // part are dropped.
        const int kept = static_cast<int>(std::min<size_t>(events.size(), kMaxGrooveEvents));
        std::copy_n(events.begin(), kept, groove.events);
        std::fill(groove.events + kept, groove.events + kMaxGrooveEvents, GrooveEvent());
        groove.count = kept;
        groove.steps = totalSteps;
    }

private:
    void choosePads() {
        for (int p = 0; p < 256; ++p) {
            if (!used[p] || !hasSound(padMask, p)) continue;
            if (drumGenre && (p == kKick || p == kCrash || p == kRide)) continue;
            candidates.push_back(p);
        }
        if (drumGenre && hasSound(padMask, kSnare) && !used[kSnare]) candidates.push_back(kSnare);
        if (drumGenre) {
            for (int p : kDrumFillPads) {
                if (hasSound(padMask, p)) fillPads.push_back(p);
            }
        }
        // An empty list falls back to the candidates, then to every pad the groove uses, even one
        // whose mask bit is clear. candidates itself may stay empty, which addExtraHits checks.
        if (fillPads.empty()) fillPads = candidates;
        if (fillPads.empty()) {
            for (int p = 0; p < 256; ++p) {
                if (used[p]) fillPads.push_back(p);
            }
        }
    }

    int find(int step, int pad) const {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].step == step && events[i].pad == pad) return static_cast<int>(i);
        }
        return -1;
    }

    void addHit(int step, int pad, float velocity) {
        if (step < 0 || step >= totalSteps || step > 255) return;
        const int existing = find(step, pad);
        if (existing >= 0) {
            // A hit silenced earlier in the same bar is still listed with velocity 0, so a fill on
            // its step and pad revives it here with its old time and length.
            events[existing].velocity = std::max(velocity, events[existing].velocity);
            return;
        }
        GrooveEvent e;
        e.time = static_cast<float>(step) + (step % 2 == 1 ? swing : 0.0f);
        e.pad = static_cast<uint8_t>(pad);
        e.step = static_cast<uint8_t>(step);
        // The floor of 0.05 keeps a new hit from being erased as silent.
        e.velocity = std::clamp(velocity, 0.05f, 1.0f);
        e.length = 2.0f;
        events.push_back(e);
    }

    // Only vary asks this; fills and pauses have their own rules for the kick. Step % 8 == 4 means
    // steps 4 and 12 of a bar.
    bool isProtected(const GrooveEvent& e) const {
        if (!drumGenre) return e.pad == kKick && e.step % kBarSteps == 0;
        return e.pad == kKick || ((e.pad == kSnare || e.pad == kClap) && e.step % 8 == 4);
    }

    // Removes, shifts, re-accents or ghosts the hits that were in the window when it began.
    void vary(const Window& w, float amount) {
        // Ghost hits are appended behind this count, so they are not varied in turn. The loop uses
        // indices because addHit may reallocate the list.
        const size_t present = events.size();
        for (size_t i = 0; i < present; ++i) {
            const int step = events[i].step;
            if (!w.contains(step) || isProtected(events[i])) continue;
            const float u1 = random.next();
            const float u2 = random.next();
            // With amount 1 about 45% of the hits change: 18% go silent, 18% try to shift and 9%
            // get a new accent. Another 20% try to add a ghost on the next step.
            if (u1 < 0.45f * amount) {
                GrooveEvent& e = events[i];
                if (u2 < 0.4f) {
                    e.velocity = 0.0f;
                } else if (u2 < 0.8f) {
                    const int shift = u2 < 0.6f ? 1 : -1;
                    // A shift that would leave the window is dropped and the hit stays where it
                    // was.
                    if (w.contains(step + shift)) {
                        e.time += static_cast<float>(shift);
                        e.step = static_cast<uint8_t>(step + shift);
                    }
                } else {
                    e.velocity = e.velocity > 0.7f ? 0.45f : 1.0f;
                }
            } else if (u1 > 1.0f - 0.2f * amount && w.contains(step + 1)) {
                addHit(step + 1, events[i].pad, 0.4f);
            }
        }
    }

    void addExtraHits(const Window& w, float amount) {
        if (candidates.empty()) return;
        const int n = static_cast<int>(candidates.size());
        for (int s = w.s0; s < w.s1; ++s) {
            // All three numbers are drawn before any test, so a step that gets no hit still uses
            // up its share of the sequence.
            const float u1 = random.next();
            const float u2 = random.next();
            const float u3 = random.next();
            if (!(u1 < 0.35f * amount)) continue;
            if (drumGenre && find(s, kKick) >= 0) continue;
            const int pick = std::min(static_cast<int>(static_cast<float>(n) * u2), n - 1);
            addHit(s, candidates[pick], 0.3f + 0.25f * u3);
        }
    }

    void fill(const Window& w, float amount, bool endOfBar) {
        clearForFill(w, amount);
        playFill(w, amount);
        if (drumGenre && endOfBar && amount >= 0.5f) {
            // The landing is the step after the window. For the last bar of 128 steps, 128 % 128 =
            // 0, so it falls on the first step of the part.
            const int landing = w.s1 % totalSteps;
            if (hasSound(padMask, kCrash)) addHit(landing, kCrash, 0.9f);
            if (hasSound(padMask, kKick)) addHit(landing, kKick, 1.0f);
        }
    }

    void clearForFill(const Window& w, float amount) {
        bool metKick = false;
        for (GrooveEvent& e : events) {
            if (!w.contains(e.step)) continue;
            const float u = random.next();
            if (e.pad == kKick) {
                // Above 0.8 only the first kick met in list order survives; up to 0.8 all kicks
                // stay. Other pads go with a chance of 0.4 + 0.6 * amount, so at 1 all of them go.
                if (amount > 0.8f && metKick) e.velocity = 0.0f;
                metKick = true;
            } else if (u < 0.4f + 0.6f * amount) {
                e.velocity = 0.0f;
            }
        }
    }

    void playFill(const Window& w, float amount) {
        const int n = static_cast<int>(fillPads.size());
        if (n == 0) return;
        const int stride = amount < 0.34f && w.length >= 4 ? 2 : 1;
        int index = 0;
        for (int s = w.s0; s < w.s1; s += stride) {
            const float u1 = random.next();
            const float u2 = random.next();
            const bool last = s + stride >= w.s1;
            // The chance of a rest is 25% near amount 0 and none at 1. The last position is
            // exempt, so each fill ends on a hit, at velocity 1.0.
            if (u1 > 0.75f + 0.25f * amount && !last) continue;   // a rest
            const float f = static_cast<float>(s - w.s0) / static_cast<float>(w.length);
            if (drumGenre) {
                const float o = amount > 0.5f ? 1.2f * u2 - 0.2f : 0.0f;
                // Moves through the list as the window passes. With n = 7, f = 0.5 and u2 = 0.5 at
                // a high amount, o = 0.4 and 3.5 + 0.4 truncates to index 3, pad 11.
                index = std::min(static_cast<int>(static_cast<float>(n) * f + o), n - 1);
            } else {
                // Other genres walk at random through the list: 35% one back, 30% one on,
                // otherwise the same pad again. A rest leaves the index alone.
                index += u2 < 0.35f ? -1 : u2 >= 0.7f ? 1 : 0;
                index = std::clamp(index, 0, n - 1);
            }
            addHit(s, fillPads[std::max(index, 0)], last ? 1.0f : 0.55f + 0.4f * f);
        }
    }

    void pause(const Window& w, float amount) {
        for (GrooveEvent& e : events) {
            if (!w.contains(e.step)) continue;
            const float u = random.next();
            if (amount >= 1.0f) {
                e.velocity = 0.0f;
            } else if (drumGenre) {
                if (e.pad != kKick) e.velocity = 0.0f;
            } else if (u > 0.5f * (1.0f - amount)) {
                e.velocity = 0.0f;
            }
        }
    }

    uint64_t padMask;
    bool drumGenre;
    float swing;
    FlairRandom random;
    int repeats = 1;
    int totalSteps = 0;
    bool used[256] = {};
    std::vector<GrooveEvent> events;
    std::vector<int> candidates;
    std::vector<int> fillPads;
};

}  // namespace

void applyFlair(GrooveState& groove, const FlairSettings& flair, uint64_t padMask, bool drumGenre,
                float swing) {
    if (flair.on == 0 || groove.count <= 0 || groove.steps < kBarSteps || groove.steps % kBarSteps != 0) {
        return;
    }
    const uint32_t seed = 97u * static_cast<uint32_t>(groove.id) -
                          1640531535u * flair.seed + 1u;
    FlairPart part(groove, padMask, drumGenre, swing, seed);
    // The order matters: each row works on the result of the rows before it, and Pauses comes last
    // so that it can silence fills too. All rows share one generator, so a change in an early row
    // also alters the draws of later ones.
    for (int r : {FlairRowId::Variations, FlairRowId::Hits, FlairRowId::Fills, FlairRowId::Pauses}) {
        part.applyRow(r, flair.rows[r]);
    }
    part.writeTo(groove);
}
