// Sound text decoder on any text: refused without change, or a pad with a layer switched on whose
// text reads back to the same pad.
#include <string_view>

#include "fuzz/library/LibraryFuzzCheck.h"
#include "library/KitText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DrumPad sentinel;
    DrumPad pad = sentinel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!readSoundText(text, pad)) {
        FUZZ_CHECK(sameBytes(&pad, &sentinel, sizeof(DrumPad)));
        return 0;
    }
    FUZZ_CHECK(pad.layerCount() > 0);
    const std::string written = writeSoundText(pad);
    DrumPad again;
    FUZZ_CHECK(readSoundText(written, again));
    FUZZ_CHECK(writeSoundText(again) == written);
    return 0;
}
