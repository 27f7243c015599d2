// Kit text decoder on any text: refused without change, or a kit within every row whose text
// reads back to the same kit file image.
#include <memory>
#include <string_view>

#include "fuzz/library/LibraryFuzzCheck.h"
#include "library/KitText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DrumKit sentinel;
    auto kit = std::make_unique<DrumKit>(sentinel);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!readKitText(text, *kit)) {
        FUZZ_CHECK(sameBytes(kit.get(), &sentinel, sizeof(DrumKit)));
        return 0;
    }
    FUZZ_CHECK(kitWithinRows(*kit));
    FUZZ_CHECK(fxStatesWithinRows(*kit));
    auto again = std::make_unique<DrumKit>();
    FUZZ_CHECK(readKitText(writeKitText(*kit), *again));
    FUZZ_CHECK(kitFileBytes(*again) == kitFileBytes(*kit));
    return 0;
}
