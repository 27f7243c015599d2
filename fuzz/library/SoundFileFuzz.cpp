// Sound file contents: refused without change, or a pad with a layer switched on.
#include <memory>

#include "fuzz/library/LibraryFuzzCheck.h"
#include "library/SoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DrumPad sentinel;
    DrumPad pad = sentinel;
    if (!parseSoundFileContents(data, size, pad)) {
        FUZZ_CHECK(sameBytes(&pad, &sentinel, sizeof(DrumPad)));
        return 0;
    }
    FUZZ_CHECK(pad.layerCount() > 0);
    auto kit = std::make_unique<DrumKit>(makeSoundKit(pad));
    FUZZ_CHECK(kitWithinRows(*kit));
    DrumPad again;
    const std::vector<unsigned char> image = kitFileBytes(*kit);
    FUZZ_CHECK(parseSoundFileContents(image.data(), image.size(), again));
    // The second read is compared with the pad inside the sound kit, not with the pad first read,
    // because the image was made from the kit; a change made by makeSoundKit is therefore not
    // reported as a difference.
    FUZZ_CHECK(sameBytes(&again, &kit->pads[0], sizeof(DrumPad)));
    return 0;
}
