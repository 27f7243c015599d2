// Opening and dropping kits, sounds, bundles and kit texts; dragging the groove out as MIDI and
// a pad as WAV; exporting every pad.
#include "engine/BuiltinKits.h"
#include "library/CategoryBundle.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/PadRender.h"
#include "library/SoundFile.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/menus/MenuFixture.h"

#include <cstring>

namespace {

// Reads the little-endian numbers of a WAV header. Only the top byte needs the cast: a byte of
// 0x80 or more shifted by 24 would not fit a signed int. The caller makes sure that at + 3 lies
// inside the vector.
uint32_t u32le(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The same for the big-endian numbers of a MIDI file, with the same precondition.
uint32_t u32be(const std::vector<unsigned char>& b, std::size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// What readMidiNotes collects. Both members grow together, so noteOns equals notes.size(); notes
// keeps the file's order, repeats included.
struct MidiNotes {
    int noteOns = 0;
    std::vector<int> notes;
};

// Walks the single track of a format-0 file and collects its note-ons.
bool readMidiNotes(const std::vector<unsigned char>& b, MidiNotes& out) {
    // The size test comes first because the header checks read up to byte 21: 14 bytes of file
    // header, then 8 of track header.
    if (b.size() < 22 || std::memcmp(b.data(), "MThd", 4) != 0 || u32be(b, 4) != 6) return false;
    // Format 0, exactly one track, 480 ticks to the quarter note.
    if (b[8] != 0 || b[9] != 0 || b[10] != 0 || b[11] != 1 || ((b[12] << 8) | b[13]) != 480) return false;
    // The track length has to end exactly at the end of the file, so neither a cut file nor
    // trailing bytes pass.
    if (std::memcmp(b.data() + 14, "MTrk", 4) != 0 || 22 + u32be(b, 18) != b.size()) return false;
    std::size_t at = 22;
    unsigned char status = 0;
    // Reads a variable-length number: seven bits per byte, the high bit meaning that more follow.
    // 0x83 0x60 gives (3 << 7) | 0x60 = 480. Fails when the file ends first or when a fourth byte
    // still asks for more.
    const auto varLen = [&](uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4 && at < b.size(); ++i) {
            v = (v << 7) | (b[at] & 0x7F);
            if ((b[at++] & 0x80) == 0) return true;
        }
        return false;
    };
    while (at < b.size()) {
        uint32_t delta = 0, length = 0;
        if (!varLen(delta) || at >= b.size()) return false;
        // Running status: a byte below 0x80 is already data, and the previous status stays in
        // force. At the start status is 0, so a track whose first event lacks a status byte is
        // refused in the last branch.
        if (b[at] & 0x80) status = b[at++];
        if (status == 0xFF) {
            const unsigned char type = b[at++];
            if (!varLen(length)) return false;
            at += length;
            // The end-of-track event is the only way to succeed, and nothing may follow it.
            if (type == 0x2F) return at == b.size();
        } else if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80) {
            // A note-on with velocity 0 means note-off in MIDI, so it is not counted. Here at is
            // on the note number and at + 1 on the velocity.
            if ((status & 0xF0) == 0x90 && b[at + 1] > 0) {
                ++out.noteOns;
                out.notes.push_back(b[at]);
            }
            at += 2;
        } else {
            // Every other kind of event is refused, as its length is not handled here.
            return false;
        }
    }
    return false;
}

class FileCommands : public MenuFixture {
protected:
    // A built-in kit under another name. Tests pass different rows when they must tell two kits
    // apart by their sound, not just by name.
    DrumKit namedKit(const char* name, int row = 3) {
        DrumKit kit = buildBuiltinKit(row);
        std::snprintf(kit.name, sizeof(kit.name), "%s", name);
        kit.category = 2;
        return kit;
    }
    void drop(const std::string& path) { panel->onFileDropped(path); }
};

TEST_F(FileCommands, DroppingAKitCopiesItIntoTheLibraryOpeningOnlyLoadsIt) {
    const std::string path = scratch.text("Downloads/Groovy.tumbrello");
    ASSERT_TRUE(writeKitFile(path, namedKit("Groovy")));
    open();
    panel->openFile(path, false);
    EXPECT_STREQ(host.engine.kit.name, "Groovy");
    EXPECT_FALSE(std::filesystem::exists(documents("Tumbrello/Kits/Groovy.tumbrello")));

    // A blank kit replaces the opened one, so the name found below can only come from the drop.
    // The calls are cleared for the same reason: the single refresh counted is the drop's own.
    load(DrumKit());
    host.clearCalls();
    drop(path);
    EXPECT_STREQ(host.engine.kit.name, "Groovy");
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Kits/Groovy.tumbrello")));
    EXPECT_EQ(host.count("refreshAllParameters"), 1);
    EXPECT_EQ(panel->libraryCategory, "");
    EXPECT_TRUE(window->messages.empty());
    expectNoLockHeld();
}

TEST_F(FileCommands, ABundleFillsItsCategoryReplacingKitsOfTheSameNames) {
    const char* names[] = {"One", "Two", "Three"};
    std::vector<std::string> kitPaths;
    for (int i = 0; i < 3; ++i) {
        kitPaths.push_back(scratch.text(std::string("Source/") + names[i] + ".tumbrello"));
        ASSERT_TRUE(writeKitFile(kitPaths.back(), namedKit(names[i], i)));
    }
    const std::string bundle = scratch.text("Downloads/Live.tumbrello");
    ASSERT_TRUE(writeCategoryBundle(bundle, "Live", kitPaths));
    // The kit already in the library comes from row 9, the bundle's "Two" from row 1. The level
    // compared further down therefore shows which of them is on disk.
    DrumKit old = namedKit("Two", 9);
    ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Live/Two.tumbrello"), old));
    open();
    // A marker value: importing the bundle must not move the library view away from it.
    panel->libraryCategory = "Elsewhere";
    panel->openFile(bundle, false);   // through "Open a kit file...", too
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"3 kits are now under My kits > Live."});
    EXPECT_STREQ(host.engine.kit.name, "One");
    EXPECT_EQ(panel->libraryCategory, "Elsewhere");
    DrumKit two;
    ASSERT_TRUE(readKitFile(documentsText("Tumbrello/Kits/Live/Two.tumbrello"), two));
    EXPECT_EQ(two.pads[0].values[PadRow::Level], buildBuiltinKit(1).pads[0].values[PadRow::Level]);
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Kits/Live/Three.tumbrello")));

    load(DrumKit());
    drop(bundle);
    // The second import finds all three kits already in place and still reports three.
    EXPECT_EQ(window->messages.size(), 2u);
    EXPECT_EQ(window->messages.back(), L"3 kits are now under My kits > Live.");
    EXPECT_STREQ(host.engine.kit.name, "One");
    expectNoLockHeld();
}

TEST_F(FileCommands, KitTextsOpenAsKitsSoundTextsAndOtherFilesAreRefused) {
    open();
    const std::string kitText = scratch.text("kit.txt");
    // A line break after the text, as pasted or saved text often has, must not stop it from being
    // read.
    writeText(u8path(kitText), writeKitText(namedKit("Texted")) + "\r\n");
    panel->openFile(kitText, false);
    EXPECT_STREQ(host.engine.kit.name, "Texted");

    const std::string soundText = scratch.text("sound.txt");
    writeText(u8path(soundText), writeSoundText(buildBuiltinKit(0).pads[0]));
    const std::string junk = scratch.text("junk.tumbrello");
    writeText(u8path(junk), "hello");
    panel->openFile(soundText, false);
    drop(junk);
    const std::wstring refused = L"This file is not a Tumbrello kit, category or sound.";
    // One refusal comes from opening and one from dropping; both use the same sentence and leave
    // the loaded kit alone.
    EXPECT_EQ(window->messages, (std::vector<std::wstring>{refused, refused}));
    EXPECT_STREQ(host.engine.kit.name, "Texted");
}

TEST_F(FileCommands, DroppedSoundsReplaceTheSelectedPadAndJoinTheLibrary) {
    open();
    panel->selectedPad = 5;
    // Output is a setting of the pad, not of the sound, so this 4 has to survive the drop. The
    // note checked below, 65, is likewise that of pad index 5 (60 + 5).
    host.engine.kit.pads[5].values[PadRow::Output] = 4;
    DrumPad sound = buildBuiltinKit(0).pads[2];
    std::snprintf(sound.name, sizeof(sound.name), "%s", "Crack?");
    const std::string path = scratch.text("Downloads/Crack.tumbpad");
    ASSERT_TRUE(writeSoundFile(path, sound));
    drop(path);
    EXPECT_STREQ(host.engine.kit.pads[5].name, "Crack?");
    EXPECT_EQ(host.engine.kit.pads[5].values[PadRow::Output], 4.0f);
    EXPECT_EQ(host.engine.kit.pads[5].values[PadRow::Note], 65.0f);
    // The pad keeps "Crack?" as its name; only the file name has the question mark replaced by an
    // underscore.
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Sounds/Crack_.tumbpad")));

    // A sound file whose extension is not exactly ".tumbpad" is a kit file, and read as one.
    const std::string upper = scratch.text("Downloads/Snare.TUMBPAD");
    std::filesystem::copy_file(scratch.at("Downloads/Crack.tumbpad"), scratch.at("Downloads/Snare.TUMBPAD"));
    panel->openFile(upper, false);
    EXPECT_STREQ(host.engine.kit.name, "Crack?");
    // Read as a kit, the file has its sound on the first pad and the sound's name as the kit name.
    EXPECT_STREQ(host.engine.kit.pads[0].name, "Crack?");

    const std::string silent = scratch.text("Downloads/Silent.tumbpad");
    // A blank kit under the exact ".tumbpad" extension: it is readable but holds no sound, so the
    // sound sentence appears and the selected pad stays the same byte for byte.
    ASSERT_TRUE(writeKitFile(silent, DrumKit()));
    const DrumPad before = host.engine.kit.pads[5];
    drop(silent);
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"This file is not a Tumbrello sound."});
    EXPECT_EQ(std::memcmp(&before, &host.engine.kit.pads[5], sizeof(DrumPad)), 0);
    expectNoLockHeld();
}

TEST_F(FileCommands, PathsThatNameNoFileAndOversizedFilesAreNotRead) {
    const std::string path = scratch.text("Downloads/A kit with a long name.tumbrello");
    ASSERT_TRUE(writeKitFile(path, namedKit("Long")));
    open();
    // Without its last five characters the path ends in ".tumb" and names no file. That, like an
    // empty path, is passed over without a message, whereas the oversized file below is reported.
    drop(path.substr(0, path.size() - 5));   // the same path cut short on its way
    drop("");
    EXPECT_TRUE(window->messages.empty());
    EXPECT_STREQ(host.engine.kit.name, "Empty");

    // A kit text padded past the largest kit file is refused unread, however it would parse.
    std::string text = writeKitText(namedKit("Padded"));
    text.append(kMaxKitFileBytes, ' ');
    const std::string big = scratch.text("Downloads/big.txt");
    writeText(u8path(big), text);
    drop(big);
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"This file is not a Tumbrello kit, category or sound."});
    EXPECT_STREQ(host.engine.kit.name, "Empty");
}

TEST_F(FileCommands, DraggingTheGrooveHandsOverAMidiFileThatReadsBack) {
    open();
    load(buildBuiltinKit(0));
    panel->dragGrooveAsMidi();   // no groove: nothing
    EXPECT_TRUE(window->drags.empty());

    panel->setGroove(4106);
    panel->dragGrooveAsMidi();
    ASSERT_EQ(window->drags.size(), 1u);
    const std::string expected = scratch.text("Temp/Tumbrello/House Deep Busy.mid");
    EXPECT_EQ(window->drags[0], expected);
    MidiNotes midi;
    // Asserted, since the counts below mean nothing if the walk stopped halfway.
    ASSERT_TRUE(readMidiNotes(fileBytes(scratch.at("Temp/Tumbrello/House Deep Busy.mid")), midi));
    EXPECT_EQ(midi.noteOns, host.engine.groove.count);
    for (int note : midi.notes) EXPECT_TRUE(note >= 60 && note < 124) << note;
    expectNoLockHeld();
}

TEST_F(FileCommands, DraggingAPadHandsOverAWavFileThatReadsBack) {
    open();
    DrumKit kit = namedKit("Live: set 1", 0);
    std::snprintf(kit.pads[2].name, sizeof(kit.pads[2].name), "%s", "Kick?");
    load(kit);
    panel->selectedPad = 2;
    panel->dragPadAsWav();
    ASSERT_EQ(window->drags.size(), 1u);
    // The colon of the kit name and the question mark of the pad name each become an underscore in
    // the file name.
    EXPECT_EQ(window->drags[0], scratch.text("Temp/Tumbrello/Live_ set 1 - Kick_.wav"));
    const std::vector<unsigned char> wav = fileBytes(scratch.at("Temp/Tumbrello/Live_ set 1 - Kick_.wav"));
    // A plain WAV header takes 44 bytes, so this also covers every offset read below.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(u32le(wav, 24), 48000u);
    EXPECT_EQ(wav[22], 2);    // stereo
    EXPECT_EQ(wav[34], 24);   // bits
    // Renders the same pad again to learn the expected length. The samples are interleaved stereo,
    // hence two per frame; 4800 frames are a tenth of a second.
    const std::size_t frames = renderPadOffline(host.engine.kit, 2, 1.0f, 48000, 12.0f).size() / 2;
    EXPECT_GT(frames, 4800u);
    // The data size in bytes: two channels of three bytes make 6 per frame.
    EXPECT_EQ(u32le(wav, 40), frames * 6);
    expectNoLockHeld();
}

TEST_F(FileCommands, WithoutATempFolderNothingIsDragged) {
    fakePlatform().tempFolder.clear();
    open();
    load(buildBuiltinKit(0));
    // With a groove set, the missing temp folder is what stops the MIDI drag, not a missing
    // groove.
    panel->setGroove(4106);
    panel->dragGrooveAsMidi();
    panel->dragPadAsWav();
    EXPECT_TRUE(window->drags.empty());
}

TEST_F(FileCommands, ExportWritesOneWavPerPadWithALayerOnAndOpensTheFolder) {
    open();
    DrumKit kit = namedKit("Live: set 1", 0);
    for (int p = 0; p < kPadCount; ++p) {
        // Only pads 0 and 34 keep their layers; the rest are switched off and must give no file.
        if (p == 0 || p == 34) continue;
        for (DrumLayer& layer : kit.pads[p].layers) layer.values[LayerRow::On] = 0.0f;
    }
    std::snprintf(kit.pads[0].name, sizeof(kit.pads[0].name), "%s", "Kick?");
    kit.pads[34] = buildBuiltinKit(0).pads[1];
    // Without a name of its own the pad is exported as "Kit". Index 34 is 2 * 16 + 2, the third
    // pad of the third bank, hence "C03 Kit.wav".
    kit.pads[34].name[0] = '\0';
    // A name alone is not enough for a file while every layer is off.
    std::snprintf(kit.pads[5].name, sizeof(kit.pads[5].name), "%s", "Only a name");
    load(kit);
    panel->exportAllPads();
    const std::filesystem::path folder = documents("Tumbrello/Exports/Live_ set 1");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(pathText(entry.path().filename()));
    // Directory iteration has no fixed order, so the names are sorted before comparing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A01 Kick_.wav", "C03 Kit.wav"}));
    EXPECT_EQ(fakePlatform().shellOpened, std::vector<std::string>{withBackslashes(pathText(folder))});
    EXPECT_TRUE(window->messages.empty());

    // No pad of a blank kit has a sound to write, and an export without files counts as failed.
    load(DrumKit());
    panel->exportAllPads();
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"The sounds could not be written to Documents/Tumbrello/Exports."});
    EXPECT_FALSE(std::filesystem::exists(documents("Tumbrello/Exports/Empty/A01 Kit.wav")));
    expectNoLockHeld();
}

TEST_F(FileCommands, WithoutADocumentsFolderExportFailsWithItsSentence) {
    fakePlatform().documentsFolder.clear();
    open();
    load(buildBuiltinKit(0));
    panel->exportAllPads();
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"The sounds could not be written to Documents/Tumbrello/Exports."});
    // A failed export opens no folder.
    EXPECT_TRUE(fakePlatform().shellOpened.empty());
}

}  // namespace
