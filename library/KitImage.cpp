// Writing and reading the byte image of kits and sounds.
#include "library/KitImage.h"

#include <algorithm>
#include <cstring>

#include "engine/ByteStream.h"
#include "engine/FxStatesBlock.h"
#include "engine/KitBinary.h"

// Converts kits to and from one byte image, and wraps a single pad as a kit so that sounds can
// share that image. Writing appends the kit binary and the FX states block to one buffer; reading
// lets the kit binary report how many bytes it consumed and looks for the block right behind them.
// The assertion ties both part sizes to kKitFileSize, so a changed layout stops the build.
static_assert(kKitBinarySize + kFxStatesBlockSize == kKitFileSize);

std::vector<unsigned char> kitFileBytes(const DrumKit& kit) {
    std::vector<unsigned char> bytes = writeKitBinary(kit);
    bytes.reserve(bytes.size() + kFxStatesBlockSize);
    ByteWriter out(bytes);
    writeFxStatesBlock(out, kit);
    return bytes;
}

bool parseKitFile(DrumKit& out, const unsigned char* bytes, std::size_t length) {
    if (bytes == nullptr) return false;
    DrumKit kit;
    std::size_t consumed = 0;
    // consumed is checked because it is subtracted from length below; a larger value would wrap
    // the unsigned difference to a huge size.
    if (!readKitBinary(bytes, length, kit, &consumed) || consumed > length) return false;
    // A damaged block never fails the file: the kit keeps its derived FX states.
    readFxStatesBlock(bytes + consumed, length - consumed, kit);
    out = kit;
    return true;
}

DrumKit makeSoundKit(const DrumPad& pad) {
    DrumKit kit;
    kit.pads[0] = pad;
    kit.pads[0].values[PadRow::Note] = 60.0f;
    // The search stops at the array's end, so a name that fills the field without a terminator is
    // still measured.
    const auto nameLength = static_cast<std::size_t>(std::find(pad.name, pad.name + sizeof(pad.name), '\0') - pad.name);
    std::memset(kit.name, 0, sizeof(kit.name));
    if (nameLength > 0) {
        // Copying at most sizeof(kit.name) - 1 bytes leaves the last zero from memset as the
        // terminator.
        std::memcpy(kit.name, pad.name, std::min(nameLength, sizeof(kit.name) - 1));
    } else {
        std::strcpy(kit.name, "Sound");
    }
    return kit;
}

bool soundOfKit(const DrumKit& kit, DrumPad& out) {
    if (kit.pads[0].layerCount() == 0) return false;
    out = kit.pads[0];
    return true;
}
