// Sound files.
#include "library/SoundFile.h"

#include "library/KitFile.h"

// Saves a pad by wrapping it in a kit, and reads one by parsing a whole kit first, so a failed
// parse leaves `out` alone.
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
