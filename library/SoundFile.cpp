// Sound files.
#include "library/SoundFile.h"

#include <algorithm>
#include <cstring>

#include "library/KitFile.h"

DrumKit makeSoundKit(const DrumPad& pad) {
    DrumKit kit;
    kit.pads[0] = pad;
    kit.pads[0].values[PadRow::Note] = 60.0f;
    const auto nameLength = static_cast<std::size_t>(std::find(pad.name, pad.name + sizeof(pad.name), '\0') - pad.name);
    std::memset(kit.name, 0, sizeof(kit.name));
    if (nameLength > 0) {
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

bool writeSoundFile(const std::string& pathUtf8, const DrumPad& pad) {
    return writeKitFile(pathUtf8, makeSoundKit(pad));
}

bool parseSoundFileContents(const unsigned char* bytes, std::size_t length, DrumPad& out) {
    DrumKit kit;
    return parseKitFileContents(bytes, length, kit) && soundOfKit(kit, out);
}

bool readSoundFile(const std::string& pathUtf8, DrumPad& out) {
    DrumKit kit;
    return readKitFile(pathUtf8, kit) && soundOfKit(kit, out);
}
