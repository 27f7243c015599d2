// libFuzzer entry: arbitrary pattern text (first two bytes choose steps, swing, feel, speed and
// the Flair seed) built through the whole groove builder, then the built groove's invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "grooves/GrooveBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t steps = data[0] % 80;
    const float swing = static_cast<float>(data[1] % 16) * 0.05f - 0.3f;
    const int speed = data[1] / 16 % 3;
    // An exact-size copy without a terminator: the address sanitizer catches any read past it.
    const size_t length = size - 2;
    const std::unique_ptr<char[]> exact(new char[length > 0 ? length : 1]);
    std::memcpy(exact.get(), data + 2, length);
    GrooveState parsed;
    parseGroovePattern(std::string_view(exact.get(), length), static_cast<int>(steps), swing, parsed);
    if (parsed.count > kMaxGrooveEvents) std::abort();

    const int id = data[1];
    const std::string text(exact.get(), length);   // rows hold terminated text
    const GrooveInfo row{id, data[0] % 23, id, "Fuzz", "Main", 120, swing, 1.6f, steps, text.c_str()};
    FlairSettings flair;
    flair.on = 1;
    flair.seed = data[0] * 257u + data[1];
    for (FlairRow& r : flair.rows) r.amount = 1.0f;
    GrooveState g;
    buildGrooveFromRow(row, g, speed, kAsWritten, kAsWritten, &flair, ~uint64_t{0});
    if (g.count < 0 || g.count > kMaxGrooveEvents) std::abort();
    for (int i = 0; i < g.count; ++i) {
        const GrooveEvent& e = g.events[i];
        if (!(e.time >= 0.0f) || !(e.time < static_cast<float>(g.steps))) std::abort();
        if (!(e.velocity >= 0.05f && e.velocity <= 1.0f) || e.pad >= 64) std::abort();
        if (i > 0 && grooveEventBefore(e, g.events[i - 1])) std::abort();
    }
    return 0;
}
