// Category bundle reader on any bytes: refused without change, or at most 2,000 kits within
// their rows and a name that is safe as a folder name.
#include <string>
#include <vector>

#include "fuzz/library/LibraryFuzzCheck.h"
#include "library/BundleImage.h"
#include "library/CategoryBundle.h"
#include "library/FileNames.h"
#include "library/Utf8Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name = "untouched";
    std::vector<DrumKit> kits;
    if (!parseCategoryBundle(data, size, name, kits)) {
        FUZZ_CHECK(name == "untouched" && kits.empty());
        return 0;
    }
    FUZZ_CHECK(!kits.empty() && kits.size() <= kMaxBundleKits);
    FUZZ_CHECK(!name.empty() && isValidUtf8(name) && sanitizeFileName(name.c_str()) == name);
    for (const DrumKit& kit : kits) FUZZ_CHECK(kitWithinRows(kit) && fxStatesWithinRows(kit));
    return 0;
}
