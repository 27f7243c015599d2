// readKitBinary on arbitrary bytes: refused without change, or read within every row, and what
// it read writes and reads back to the same bytes.
#include <cstring>
#include <memory>

#include "engine/KitBinary.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DrumKit sentinel;
    auto kit = std::make_unique<DrumKit>(sentinel);
    std::size_t consumed = 0;
    if (!readKitBinary(data, size, *kit, &consumed)) {
        FUZZ_CHECK(std::memcmp(kit.get(), &sentinel, sizeof(DrumKit)) == 0);
        return 0;
    }
    FUZZ_CHECK(consumed <= size);
    FUZZ_CHECK(kitWithinRows(*kit));
    FUZZ_CHECK(kit->fxStateIndex() == 2);
    const std::vector<uint8_t> written = writeKitBinary(*kit);
    auto again = std::make_unique<DrumKit>();
    FUZZ_CHECK(readKitBinary(written.data(), written.size(), *again, &consumed));
    FUZZ_CHECK(consumed == written.size());
    FUZZ_CHECK(writeKitBinary(*again) == written);
    return 0;
}
