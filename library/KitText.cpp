// Clipboard texts of kits and sounds.
#include "library/KitText.h"

#include <cstring>
#include <vector>

#include "library/Base64.h"
#include "library/KitImage.h"
#include "library/ZeroRunPack.h"

namespace {

// Carries kits and sounds as clipboard text. Writing chains the kit image, zero-run packing and
// Base64, then puts a prefix in front; reading finds the prefix, undoes the steps in reverse order
// and hands the image to parseKitFile. A sound takes the same route inside a kit made for its pad,
// and the prefix tells the two kinds of text apart.
constexpr std::size_t kKitPrefixLength = sizeof(kKitTextPrefix) - 1;
// sizeof counts the literal's closing zero, hence the minus one: "TUMBPAD:" gives 8.
constexpr std::size_t kSoundPrefixLength = sizeof(kSoundTextPrefix) - 1;

// The Base64 part of a kit's text.
std::string encodedKit(const DrumKit& kit) {
    const std::vector<unsigned char> image = kitFileBytes(kit);
    const std::vector<unsigned char> packed = packZeroRuns(image.data(), image.size());
    return encodeBase64(packed.data(), packed.size());
}

bool readEncodedKit(std::string_view encoded, DrumKit& out) {
    const std::vector<unsigned char> packed = decodeBase64Lenient(encoded);
    std::vector<unsigned char> image;
    // A few packed bytes can stand for a long run of zeros, so the limit on the text's length does
    // not bound the image; this cap does.
    if (!unpackZeroRuns(packed.data(), packed.size(), kMaxUnpackedKitBytes, image)) return false;
    return parseKitFile(out, image.data(), image.size());
}

}  // namespace

std::string writeKitText(const DrumKit& kit) { return kKitTextPrefix + encodedKit(kit); }

bool readKitText(std::string_view text, DrumKit& out) {
    if (text.size() < kKitPrefixLength || text.size() > kMaxKitTextBytes) return false;
    const std::size_t at = text.find(kKitTextPrefix);
    if (at == std::string_view::npos) return false;
    try {
        // The prefix must be cut off before decoding: its letters belong to the Base64 alphabet
        // and would be taken as data.
        return readEncodedKit(text.substr(at + kKitPrefixLength), out);
    } catch (...) {
        return false;   // out of memory
    }
}

std::string writeSoundText(const DrumPad& pad) { return kSoundTextPrefix + encodedKit(makeSoundKit(pad)); }

bool readSoundText(std::string_view text, DrumPad& out) {
    if (text.size() < kSoundPrefixLength || text.size() > kMaxKitTextBytes) return false;
    const std::size_t at = text.find(kSoundTextPrefix);
    if (at == std::string_view::npos) return false;
    try {
        DrumKit kit;
        // Decoding into a local kit leaves out untouched when the text is damaged or pad 0 has no
        // layer switched on.
        return readEncodedKit(text.substr(at + kSoundPrefixLength), kit) && soundOfKit(kit, out);
    } catch (...) {
        return false;
    }
}
