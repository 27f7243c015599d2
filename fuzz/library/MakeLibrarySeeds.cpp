// Writes the seed corpus of the library's fuzz targets: a kit file in both forms, a sound file,
// kit and sound texts and a small bundle, as this version writes them. Run from the repository root.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "library/BundleImage.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/SoundFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

int main() {
    const std::string dir = "fuzz/corpus/";
    const DrumKit house = buildBuiltinKit(0);
    const DrumPad& kick = house.pads[0];
    bool ok = writeFile(dir + "kit_file/house", kitFileBytes(house));
    ok = writeFile(dir + "kit_file/text", bytesOf(writeKitText(buildBuiltinKit(17)))) && ok;
    ok = writeFile(dir + "sound_file/kick", kitFileBytes(makeSoundKit(kick))) && ok;
    ok = writeFile(dir + "kit_text/house", bytesOf(writeKitText(house))) && ok;
    ok = writeFile(dir + "sound_text/kick", bytesOf("copied: " + writeSoundText(kick) + "\r\n")) && ok;
    // Two records: a kit without pads (the smallest binary) and a sound kit.
    Bytes tiny = kitFileBytes(house);
    tiny.resize(116);
    tiny[8] = 0;
    Bytes bundle;
    ok = buildBundleImage("Shared", {tiny, kitFileBytes(makeSoundKit(kick))}, bundle) && ok;
    ok = writeFile(dir + "bundle/two_kits", bundle) && ok;
    return ok ? 0 : 1;
}
