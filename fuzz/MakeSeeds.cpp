// Writes the seed corpus of the fuzz targets: kit binaries and state chunks as this version
// writes them, and texts in the built-in kit syntax. Run from the repository root.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ApplyKit.h"
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "engine/KitBinary.h"

namespace {

// fopen creates no folders, so the target folder must already exist. The file is closed before ok
// is looked at, so a short write still releases it, and a failed close counts as a failed write.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> text(const char* s) { return std::vector<uint8_t>(s, s + std::string(s).size()); }

}  // namespace

int main() {
    const std::string dir = "fuzz/corpus/";
    bool ok = writeFile(dir + "kit_binary/default", writeKitBinary(DrumKit()));
    // The write stands before "&& ok", so an earlier failure does not stop the later seeds from
    // being written.
    ok = writeFile(dir + "kit_binary/house", writeKitBinary(buildBuiltinKit(0))) && ok;
    std::vector<uint8_t> headerOnly = writeKitBinary(DrumKit());
    // The two edits belong together: the image is cut short and the pad count at byte 8 is set to
    // 0, so it does not announce pads that were cut away.
    headerOnly.resize(116);
    headerOnly[8] = 0;   // pad count 0
    ok = writeFile(dir + "kit_binary/no_pads", headerOnly) && ok;

    DrumEngine engine;
    engine.applyKit(buildBuiltinKit(16), GrooveLookup{[](int) { return false; }, [](int) { return -1; }});
    engine.kit.aggro = 0.7f;
    engine.flair.on = 1;
    const std::vector<uint8_t> state = engine.saveState();
    ok = writeFile(dir + "load_state/orchestral", state) && ok;
    std::vector<uint8_t> kitOnly = state;
    kitOnly.resize(kKitBinarySize + 20);
    ok = writeFile(dir + "load_state/kit_and_two_blocks", kitOnly) && ok;

    std::vector<uint8_t> master = text("1=0.4 2=1.2 10=0.15 11=0.7 13=0.35");
    // IndexValuesFuzz takes the first byte modulo 32 as its value count, so 16 asks for 16 values,
    // enough for the highest index in the text, 13.
    master.insert(master.begin(), 16);
    ok = writeFile(dir + "index_values/master", master) && ok;
    std::vector<uint8_t> pad = text("Crash|cym|f 0=-6.7|s 0=10 1=2520 2=3.15|s 3=0.85 4=0.35 19=0.4");
    pad.insert(pad.begin(), 24);
    ok = writeFile(dir + "index_values/pad_line", pad) && ok;
    std::vector<uint8_t> fx = text("1=0.3 2=0.7 13=0.35|0:0.04:0 1:0.18:0 31:0.2:0");
    fx.insert(fx.begin(), 16);
    ok = writeFile(dir + "index_values/fx_text", fx) && ok;
    return ok ? 0 : 1;
}
