// Kit and sound texts: prefix, lenient reading of wrapped or quoted texts, packing faults, caps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "library/Base64.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/SoundFile.h"
#include "library/ZeroRunPack.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A byte comparison, stricter than comparing values: it also notices a zero with a changed sign.
bool sameKit(const DrumKit& a, const DrumKit& b) { return std::memcmp(&a, &b, sizeof(DrumKit)) == 0; }

// Bypasses the kit writer, so that packed data the writer would not produce can be given to the
// reader as well-formed Base64.
std::string textOfPacked(Bytes packed) { return kKitTextPrefix + encodeBase64(packed.data(), packed.size()); }

// Stops before the Base64 step so that a test can alter the packed bytes first.
Bytes packedImage(const DrumKit& kit) {
    const Bytes image = kitFileBytes(kit);
    return packZeroRuns(image.data(), image.size());
}

// What a mail program does to a long line: wrapped at 76 columns, quoted, CRLF line ends.
std::string asMailed(const std::string& text) {
    std::string out = "Here is my kit:\r\n> ";
    // The line ends, quote marks and spaces put between the pieces are not in the Base64 alphabet.
    // The closing word after the text is made of letters that are, so it tests more than the
    // skipping of foreign characters.
    for (std::size_t i = 0; i < text.size(); i += 76) out += text.substr(i, 76) + "\r\n> ";
    return out + "\r\nCheers\r\n";
}

TEST(KitText, EveryBuiltinKitRoundTripsAndItsSoundsToo) {
    for (int n = 0; n < kBuiltinKitCount; ++n) {
        const DrumKit kit = buildBuiltinKit(n);
        const std::string text = writeKitText(kit);
        // Searching backwards from position 0 can only match at the start, which makes this a test
        // for the prefix.
        ASSERT_EQ(text.rfind(kKitTextPrefix, 0), 0u);
        EXPECT_EQ(text.find_first_of(" \r\n\t"), std::string::npos) << "one line";
        // Base64 turns 3 bytes into 4 characters, so the packing must save more than a quarter for
        // the text to stay below the size of the binary.
        EXPECT_LT(text.size(), kKitFileSize) << "packing pays for the Base64 growth";
        DrumKit read;
        ASSERT_TRUE(readKitText(text, read)) << n;
        EXPECT_EQ(kitFileBytes(read), kitFileBytes(kit)) << kit.name;
        EXPECT_EQ(writeKitText(read), text);

        for (const DrumPad& pad : kit.pads) {
            // A sound needs a layer switched on to be read, so empty pads could not make the round
            // trip.
            if (pad.layerCount() == 0) continue;
            const std::string sound = writeSoundText(pad);
            ASSERT_EQ(sound.rfind(kSoundTextPrefix, 0), 0u);
            DrumPad back;
            ASSERT_TRUE(readSoundText(sound, back)) << kit.name << " " << pad.name;
            EXPECT_EQ(writeSoundText(back), sound) << kit.name << " " << pad.name;
        }
    }
}

TEST(KitText, SurvivesMailWrappingQuotingAndCutPadding) {
    const DrumKit kit = buildBuiltinKit(7);
    const std::string text = writeKitText(kit);
    // The equals signs at the end are only padding and some programs drop them; the reader has to
    // manage without them. In the last variant an equals sign ends the data, so the word behind it
    // is not decoded.
    std::string cut = text;
    while (cut.back() == '=') cut.pop_back();
    for (const std::string& variant : {asMailed(text), "Paste this: " + text + "\n", cut,
                                       std::string("\"") + text + "\"", text + "=garbage"}) {
        DrumKit read;
        ASSERT_TRUE(readKitText(variant, read));
        EXPECT_EQ(kitFileBytes(read), kitFileBytes(kit));
    }
    DrumPad pad;
    const std::string sound = writeSoundText(kit.pads[0]);
    ASSERT_TRUE(readSoundText(asMailed(sound), pad));
    EXPECT_EQ(writeSoundText(pad), sound);
}

TEST(KitText, RefusedTextsLeaveTheOutputUntouched) {
    const DrumKit kit = buildBuiltinKit(3);
    const std::string text = writeKitText(kit);
    std::string lowerPrefix = text;
    // Replaces the nine letters and leaves the colon, so the case of the prefix is the only fault
    // in this text.
    lowerPrefix.replace(0, 9, "tumbrello");
    Bytes dangling = packedImage(kit);
    // A zero byte opens a run and the next byte gives its length; here the data ends before the
    // length.
    dangling.push_back(0);
    Bytes bomb;   // 16,500 runs of 255 zeros: over 4 MiB unpacked from 44 kB of text
    // Each pair unpacks to 255 bytes, in total 16,500 x 255 = 4,207,500, just above 4 MiB, which
    // is 4,194,304.
    for (int i = 0; i < 16500; ++i) bomb.insert(bomb.end(), {0, 255});
    DrumPad silent = kit.pads[0];
    for (DrumLayer& layer : silent.layers) layer.values[LayerRow::On] = 0.0f;

    // The sound text shows that the two prefixes are not interchangeable. The last entry is longer
    // than the cap by the ten characters of its prefix.
    const std::string kitCases[] = {
        "", "TUMBRELLO", lowerPrefix, "TUMBRELLO:", "TUMBRELLO:====", textOfPacked(dangling), textOfPacked(bomb),
        writeSoundText(kit.pads[0]), text.substr(0, text.size() / 2),
        "TUMBRELLO:" + std::string(kMaxKitTextBytes, 'A'),
    };
    const DrumKit before = buildBuiltinKit(9);
    for (const std::string& bad : kitCases) {
        DrumKit out = before;
        EXPECT_FALSE(readKitText(bad, out)) << bad.substr(0, 40);
        EXPECT_TRUE(sameKit(out, before));
    }
    // Dropping ten characters removes the kit prefix with its colon, so the third case is a kit's
    // data behind a lower-case sound prefix.
    const std::string soundCases[] = {"", "TUMBPAD", "tumbpad:" + text.substr(10), text, writeSoundText(silent),
                                      "TUMBPAD:"};
    for (const std::string& bad : soundCases) {
        DrumPad out = before.pads[4];
        EXPECT_FALSE(readSoundText(bad, out)) << bad.substr(0, 40);
        EXPECT_EQ(std::memcmp(&out, &before.pads[4], sizeof(DrumPad)), 0);
    }
}

TEST(KitText, ZeroCountsAreAcceptedAndAddNothing) {
    const DrumKit kit = buildBuiltinKit(3);
    Bytes packed = packedImage(kit);
    // The image starts with four letters, none of them zero, so offset 4 lies between two items of
    // the packed data and not inside a run. The added pair is a run of length zero and must unpack
    // to nothing.
    packed.insert(packed.begin() + 4, {0, 0});
    DrumKit read;
    ASSERT_TRUE(readKitText(textOfPacked(packed), read));
    EXPECT_EQ(kitFileBytes(read), kitFileBytes(kit));
}

}  // namespace
