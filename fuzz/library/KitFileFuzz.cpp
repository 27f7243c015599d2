// Kit file contents in either form: refused without change, or a kit within every row whose
// image is stable.
#include <memory>

#include "fuzz/library/LibraryFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DrumKit sentinel;
    auto kit = std::make_unique<DrumKit>(sentinel);
    if (!parseKitFileContents(data, size, *kit)) {
        FUZZ_CHECK(sameBytes(kit.get(), &sentinel, sizeof(DrumKit)));
        return 0;
    }
    FUZZ_CHECK(kitWithinRows(*kit));
    FUZZ_CHECK(fxStatesWithinRows(*kit));
    FUZZ_CHECK(kit->aggro == 0.5f);
    FUZZ_CHECK(kitFileIsStable(*kit));
    return 0;
}
