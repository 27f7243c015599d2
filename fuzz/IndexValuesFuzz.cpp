// parseIndexValues and the pad-line and FX-text readers on arbitrary text: no write outside the
// target, no read outside the text, always an end.
#include <cstring>
#include <string>

#include "engine/BuiltinKits.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int count = data[0] % 32;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr float kGuard = -12345.0f;
    float values[40];
    for (float& v : values) v = kGuard;
    parseIndexValues(text.data(), text.data() + text.size(), values + 4, count);
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(std::memcmp(&values[i], &kGuard, sizeof(float)) == 0);
    for (int i = 4 + count; i < 40; ++i) FUZZ_CHECK(std::memcmp(&values[i], &kGuard, sizeof(float)) == 0);

    DrumKit kit;
    applyPadLine(text.c_str(), kit.pads[0]);
    FUZZ_CHECK(kit.pads[0].name[sizeof(kit.pads[0].name) - 1] == '\0');
    applyFxStateText(text.c_str(), kit.master, kit.fxStates[1]);
    return 0;
}
