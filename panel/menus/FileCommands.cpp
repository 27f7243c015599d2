// Opening and dropping files, dragging the groove out as MIDI and a pad's hit as WAV, and
// exporting every pad as a WAV file.
#include "engine/DrumEngine.h"
#include "library/CategoryBundle.h"
#include "library/FileNames.h"
#include "library/KitFile.h"
#include "library/MidiFile.h"
#include "library/PadRender.h"
#include "library/SafeFile.h"
#include "library/SoundFile.h"
#include "library/Utf8Path.h"
#include "library/WavFile.h"
#include "panel/DrumPanelImpl.h"
#include "panel/PaintGeometry.h"
#include "panel/Utf8Text.h"
#include "panel/menus/MenuBuild.h"
#include "winpanel/ShellFolders.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>

namespace {

// Moves kits, sounds and grooves between the panel and files. Opening reads the file once into
// memory, tries it as a category bundle and then, by its extension, as a kit or a sound. The
// outgoing commands first take a copy under the engine lock, then build and write their files from
// that copy without the lock, and pass the result to a drag or to the shell. Messages and drags go
// through runModal.
constexpr int kRenderRate = 48000;
constexpr float kRenderVelocity = 1.0f;
constexpr float kRenderMaxSeconds = 12.0f;

// Compares byte for byte, so the case of the extension counts. The size test must come first: for
// a shorter text the subtraction would wrap and compare would throw.
bool endsWith(const std::string& text, const char* tail) {
    const std::string_view t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// Only an existing file is read: a path that names nothing (one cut short on its way, say) is
// no file of ours to complain about.
bool isExistingFile(const std::string& pathUtf8) {
    std::filesystem::path path;
    std::error_code error;
    // The error_code overload answers a failed query with false instead of throwing.
    return pathFromUtf8(pathUtf8, path) && std::filesystem::is_regular_file(path, error);
}

// The whole file, read once and refused unread beyond the biggest file the library reads.
bool readWholeFile(const std::string& pathUtf8, std::vector<unsigned char>& bytes) {
    try {
        return readFileCapped(pathUtf8, kMaxBundleFileBytes, bytes);
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as unreadable, so openFile answers with a message instead
        // of letting the exception out.
        return false;
    }
}

// The drag-out folder under the user's temporary folder; "" when the platform gives none.
std::string dragFolder() {
    const std::string temp = getTempFolder();
    if (temp.empty()) return {};
    const std::string folder = temp + "/Tumbrello";
    createFolderTree(folder);
    return folder;
}

}  // namespace

void DrumPanelImpl::openFile(const std::string& path, bool copyIntoLibrary) {
    if (!window || path.empty() || !isExistingFile(path)) return;
    std::vector<unsigned char> bytes;
    const bool read = readWholeFile(path, bytes);

    std::string bundleName;
    std::vector<DrumKit> bundleKits;
    // The bundle test comes before any look at the extension and before the kit size limit, since
    // a bundle holds several kits in one file.
    if (read && parseCategoryBundle(bytes.data(), bytes.size(), bundleName, bundleKits)) {
        int saved = 0;
        // saveKitToLibrary returns an empty path on failure, so only kits really written are
        // counted. copyIntoLibrary plays no part for a bundle.
        for (const DrumKit& kit : bundleKits) saved += saveKitToLibrary(kit, bundleName).empty() ? 0 : 1;
        loadKitRecord(bundleKits.front());
        const std::wstring message = std::to_wstring(saved) + L" kits are now under My kits > " +
                                     decodeUtf8(bundleName) + L".";
        runModal([&] { window->showMessage(message.c_str()); });
        return;
    }
    // The file was read up to the larger bundle limit; one too big for a single kit or sound is
    // turned down here without being parsed.
    const bool fitsKitFile = read && bytes.size() <= kMaxKitFileBytes;
    if (!endsWith(path, ".tumbpad")) {
        DrumKit kit;
        if (fitsKitFile && parseKitFileContents(bytes.data(), bytes.size(), kit)) {
            if (copyIntoLibrary) saveKitToLibrary(kit, "");
            loadKitRecord(kit);
        } else {
            runModal([&] { window->showMessage(L"This file is not a Tumbrello kit, category or sound."); });
        }
        return;
    }
    DrumPad sound;
    if (fitsKitFile && parseSoundFileContents(bytes.data(), bytes.size(), sound)) {
        const std::string sounds = soundsFolder();
        // Without a Documents folder the library copy is left out, but the sound is still applied.
        if (copyIntoLibrary && !sounds.empty()) {
            writeSoundFile(sounds + "/" + sanitizeFileName(textOf(sound.name).c_str()) + ".tumbpad", sound);
        }
        applySound(sound);
    } else {
        runModal([&] { window->showMessage(L"This file is not a Tumbrello sound."); });
    }
}

void DrumPanelImpl::dragGrooveAsMidi() {
    if (!window) return;
    GrooveState groove;
    int notes[kPadCount];
    double tempo = 120.0;
    {
        // Groove, notes and tempo are taken in one hold of the lock so that they belong together;
        // the file is built and written after its release.
        std::lock_guard<std::mutex> hold(engine->lock);
        groove = engine->groove;
        for (int p = 0; p < kPadCount; ++p) notes[p] = truncatedValue(liveKit().padValue(p, PadRow::Note).load());
        tempo = engine->tempo;
    }
    if (groove.count <= 0) return;
    const std::vector<unsigned char> bytes = buildMidiFile(groove, notes, tempo);
    const std::string folder = dragFolder();
    if (folder.empty()) return;
    const std::string file = folder + "/" + sanitizeFileName(textOf(groove.name).c_str()) + ".mid";
    if (!replaceFile(file, bytes)) return;
    runModal([&] { window->dragFileOut(file); });
}

void DrumPanelImpl::dragPadAsWav() {
    if (!window) return;
    const int pad = selectedPad;
    const DrumKit copy = copyEngineKit();
    const std::string folder = dragFolder();
    if (folder.empty()) return;
    const std::string name = textOf(copy.name) + " - " + textOf(copy.pads[pad].name);
    const std::string file = folder + "/" + sanitizeFileName(name.c_str()) + ".wav";
    const std::vector<float> samples = renderPadOffline(copy, pad, kRenderVelocity, kRenderRate, kRenderMaxSeconds);
    if (!writeWavFile(file, samples, kRenderRate)) return;
    runModal([&] { window->dragFileOut(file); });
}

void DrumPanelImpl::exportAllPads() {
    if (!window) return;
    const DrumKit copy = copyEngineKit();
    const std::string documents = getDocumentsFolder();
    int written = 0;
    std::string folder;
    if (!documents.empty()) {
        folder = documents + "/Tumbrello/Exports/" + sanitizeFileName(textOf(copy.name).c_str());
        createFolderTree(folder);
        for (int p = 0; p < kPadCount; ++p) {
            const DrumPad& pad = copy.pads[p];
            // Pads without layers are skipped, yet the numbering follows the pad and not the count
            // of files: index 17 with 16 cells per bank becomes B02.
            if (pad.layerCount() == 0) continue;
            char fileName[80];
            std::snprintf(fileName, sizeof(fileName), "%c%02d %s.wav", 'A' + p / kCellsPerBank,
                          p % kCellsPerBank + 1, sanitizeFileName(textOf(pad.name).c_str()).c_str());
            const std::vector<float> samples = renderPadOffline(copy, p, kRenderVelocity, kRenderRate, kRenderMaxSeconds);
            if (writeWavFile(folder + "/" + fileName, samples, kRenderRate)) ++written;
        }
    }
    // One written file is enough to open the folder; the message is for none at all, as when there
    // is no Documents folder.
    if (written > 0) {
        shellOpen(withBackslashes(folder));
    } else {
        runModal([&] { window->showMessage(L"The sounds could not be written to Documents/Tumbrello/Exports."); });
    }
}
