// The pad menu (rename, copy, paste, clear, sounds from the library or a built-in kit, sound
// files and texts), the layer menu and the routing menu.
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "library/FileNames.h"
#include "library/KitText.h"
#include "library/SoundFile.h"
#include "panel/DrumPanelImpl.h"
#include "panel/Utf8Text.h"
#include "panel/menus/MenuBuild.h"
#include "winpanel/Clipboard.h"
#include "winpanel/ShellFolders.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

namespace PadMenuId {
// Runs the popup menus for pads, layers and output routing. Each one notes the selection or bank
// it concerns, shows its items through runModal and then maps the returned id to an action on that
// noted target. Engine data is read and written in short holds of the engine lock, and host,
// waveform and repaint are told of a change after its release. Copied pads and layers stay in the
// panel's clipboards, each with a flag that enables pasting. Sound ids are a range start plus an
// index, so the code building them and the code decoding them must agree.
enum : int {
    Rename = 1, CopyPad = 2, PastePad = 3, ClearPad = 4, SaveSoundAs = 5, ShareSound = 6,
    CopySoundText = 7, PasteSoundText = 8, OpenSoundsFolder = 9, FirstSound = 1000,
    FirstKitSound = 10000,
};
}
namespace LayerMenuId {
enum : int { CopyLayer = 1, PasteLayer = 2, SplitVelocity = 3 };
}
namespace RoutingId {
enum : int { EachPadOwnOutput = 1, Grouped = 2, AllToMain = 3 };
}
// Keeps library sound ids at 1000 to 2999, below the built-in kit sounds from 10000.
constexpr int kMaxListedSounds = 2000;
// Outputs of bank A's pads in the grouped routing: kicks, snares, hats ... on 8 outputs.
constexpr std::array<int, 16> kGroupedOutputs = {1, 4, 2, 3, 2, 5, 6, 5, 6, 5, 6, 5, 5, 7, 5, 7};

// Sounds without a category become plain items, the others go under a header for theirs. An
// uncategorised sound, two of Rock and one of Jazz give one item, a Rock header with two children
// and a Jazz header with one. A new header starts at each change of category, so the listing has
// to keep a category's entries together for a single header.
std::vector<MenuItem> mySoundsItems(const std::vector<LibraryEntry>& listing) {
    std::vector<MenuItem> items;
    const std::string* lastCategory = nullptr;
    const std::size_t shown = std::min<std::size_t>(listing.size(), kMaxListedSounds);
    for (std::size_t i = 0; i < shown; ++i) {
        const LibraryEntry& entry = listing[i];
        MenuItem item = menuItem(PadMenuId::FirstSound + static_cast<int>(i), decodeUtf8(entry.name));
        if (entry.category.empty()) {
            items.push_back(std::move(item));
            continue;
        }
        if (lastCategory == nullptr || *lastCategory != entry.category) {
            items.push_back(menuItem(0, decodeUtf8(entry.category)));
            lastCategory = &entry.category;
        }
        // Finds the last header from the back: sounds have ids from 1000, so only headers carry 0.
        // There is one by now, because the first entry with a category has just added it.
        auto group = std::find_if(items.rbegin(), items.rend(), [](const MenuItem& m) { return m.id == 0; });
        group->children.push_back(std::move(item));
    }
    if (items.empty()) items.push_back(menuItem(0, L"Save a sound and it appears here", false, true));
    return items;
}

std::vector<MenuItem> kitSoundItems() {
    std::vector<MenuItem> items;
    forEachBuiltinKit([&](int row, bool newKind) {
        if (newKind) items.push_back(menuSeparator());
        const DrumKit kit = buildBuiltinKit(row);
        MenuItem sub = menuItem(0, decodeUtf8(builtinKits[row].name));
        for (int p = 0; p < kPadCount; ++p) {
            const DrumPad& pad = kit.pads[p];
            if (pad.isEmpty()) continue;   // neither a name nor a layer switched on
            // The id packs row and pad into one number, which showPadMenu takes apart by division
            // and remainder. Empty pads leave gaps in the ids, so the others keep their true
            // index.
            MenuItem item = menuItem(PadMenuId::FirstKitSound + kPadCount * row + p, decodeUtf8(textOf(pad.name)));
            item.columnBreak = p == kCellsPerBank;   // the 17th pad starts the second column
            sub.children.push_back(std::move(item));
        }
        items.push_back(std::move(sub));
    });
    return items;
}

// Copies the pad under the lock, so callers can write files and texts from it without holding up
// the engine. std::mutex is not recursive: a caller must not already hold the lock.
DrumPad enginePadCopy(DrumPanelImpl& panel, int pad) {
    std::lock_guard<std::mutex> hold(panel.engine->lock);
    return panel.liveKit().pad(pad);
}

// Replaces the pad, keeping its Note (the Output comes with the new pad).
void replacePadKeepingNote(DrumPanelImpl& panel, int pad, const DrumPad& with) {
    std::lock_guard<std::mutex> hold(panel.engine->lock);
    // Reading the old Note and storing the pad share one hold of the lock, so no other holder can
    // change the Note in between.
    const LiveKit kit = panel.liveKit();
    DrumPad target = with;
    target.values[PadRow::Note] = kit.padValue(pad, PadRow::Note).load();
    kit.setPad(pad, target);
}

// The pad menu of a pad (empty: no name and no layer on) with the sound library listing.
std::vector<MenuItem> buildPadMenu(bool empty, bool canPaste, const std::vector<LibraryEntry>& listing) {
    // Commands that need a sound to work on are disabled for an empty pad. Paste pad depends on
    // the clipboard alone, and pasting text or opening the folder is possible at any time.
    std::vector<MenuItem> menu;
    menu.push_back(menuItem(PadMenuId::Rename, L"Rename", false, empty));
    menu.push_back(menuItem(PadMenuId::CopyPad, L"Copy pad", false, empty));
    menu.push_back(menuItem(PadMenuId::PastePad, L"Paste pad", false, !canPaste));
    menu.push_back(menuItem(PadMenuId::ClearPad, L"Clear pad", false, empty));
    menu.push_back(menuSeparator());
    MenuItem mySounds = menuItem(0, L"My sounds");
    mySounds.children = mySoundsItems(listing);
    menu.push_back(std::move(mySounds));
    MenuItem fromKit = menuItem(0, L"Sound from a kit");
    fromKit.children = kitSoundItems();
    menu.push_back(std::move(fromKit));
    menu.push_back(menuItem(PadMenuId::SaveSoundAs, L"Save sound as...", false, empty));
    menu.push_back(menuItem(PadMenuId::ShareSound, L"Share this sound (shows its file)", false, empty));
    menu.push_back(menuItem(PadMenuId::CopySoundText, L"Copy sound as text", false, empty));
    menu.push_back(menuItem(PadMenuId::PasteSoundText, L"Paste sound from text"));
    menu.push_back(menuItem(PadMenuId::OpenSoundsFolder, L"Open the sounds folder"));
    return menu;
}

}  // namespace

void DrumPanelImpl::showPadMenu(int x, int y) {
    if (!window) return;
    const int pad = selectedPad;
    const bool empty = liveKit().padIsEmpty(pad);
    const std::string sounds = soundsFolder();
    const std::vector<LibraryEntry> listing = sounds.empty() ? std::vector<LibraryEntry>()
                                                             : scanLibrary(sounds, ".tumbpad");
    const std::vector<MenuItem> menu = buildPadMenu(empty, padClipboardValid, listing);

    int h = 0;
    if (!runModal([&] { h = window->showPopupMenu(menu, x, y); })) return;

    // The choice was made for that pad: should the selection have moved meanwhile, it is void.
    if (selectedPad != pad) return;
    // Rebuilds the layout for the Pad tab first, since the text entry that follows takes its place
    // from the PadName rectangle.
    const auto switchToPadTab = [this] {
        tab = Tab::Pad;
        buildLayout();
        requestFullRepaint();
    };
    switch (h) {
    case PadMenuId::Rename:
        switchToPadTab();
        beginTextEntry(TextEntryMode::RenamePad, decodeUtf8(textOf(liveKit().padName(pad))),
                       buttonRects[Button::PadName]);
        return;
    case PadMenuId::CopyPad:
        padClipboard = enginePadCopy(*this, pad);
        padClipboardValid = true;
        return;
    case PadMenuId::PastePad:
    case PadMenuId::ClearPad: {
        DrumPad with = padClipboard;
        if (h == PadMenuId::ClearPad) {
            with = DrumPad();
            // A pad with a layer switched on does not count as empty, so each layer is switched
            // off rather than left at its default.
            for (DrumLayer& layer : with.layers) layer.values[LayerRow::On] = 0.0f;
        }
        replacePadKeepingNote(*this, pad, with);
        host->refreshAllParameters();
        host->markDirty();
        markWaveformDue(0);
        requestFullRepaint();
        return;
    }
    case PadMenuId::SaveSoundAs:
        switchToPadTab();
        beginTextEntry(TextEntryMode::SaveSoundAs, decodeUtf8(textOf(liveKit().padName(pad))),
                       buttonRects[Button::PadName]);
        return;
    case PadMenuId::ShareSound: {
        if (sounds.empty()) return;
        const DrumPad copy = enginePadCopy(*this, pad);
        const std::string path = sounds + "/" + sanitizeFileName(textOf(copy.name).c_str()) + ".tumbpad";
        if (writeSoundFile(path, copy)) showInExplorer(withBackslashes(path));
        return;
    }
    case PadMenuId::CopySoundText:
        setClipboardText(writeSoundText(enginePadCopy(*this, pad)));
        return;
    case PadMenuId::PasteSoundText: {
        DrumPad sound;
        if (readSoundText(getClipboardText(), sound)) {
            applySound(sound);
        } else {
            runModal([&] {
                window->showMessage(L"The clipboard does not hold a Tumbrello sound. Copy the whole text "
                                    L"that starts with TUMBPAD: and try again.");
            });
        }
        return;
    }
    case PadMenuId::OpenSoundsFolder: {
        if (sounds.empty()) return;
        createFolderTree(sounds);
        shellOpen(withBackslashes(sounds));
        return;
    }
    default:
        break;
    }
    // Kit sounds are tested first, since a listing of more than 9000 entries would stretch the
    // range below into these ids.
    if (h >= PadMenuId::FirstKitSound && h < PadMenuId::FirstKitSound + kBuiltinKitCount * kPadCount) {
        // If kPadCount were 32, id 10035 would give row 1 and pad 3.
        const int r = (h - PadMenuId::FirstKitSound) / kPadCount;
        const int p = (h - PadMenuId::FirstKitSound) % kPadCount;
        applySound(buildBuiltinKit(r).pads[p]);
    } else if (h >= PadMenuId::FirstSound && static_cast<std::size_t>(h - PadMenuId::FirstSound) < listing.size()) {
        DrumPad sound;
        if (readSoundFile(listing[static_cast<std::size_t>(h - PadMenuId::FirstSound)].path, sound)) {
            applySound(sound);
        } else {
            runModal([&] { window->showMessage(L"This file is not a Tumbrello sound."); });
        }
    }
}

void DrumPanelImpl::showLayerMenu(int x, int y) {
    if (!window) return;
    // Pad and layer are fixed before the menu opens, so the action reaches what was selected then,
    // even if the selection moves meanwhile.
    const int pad = selectedPad;
    const int layer = selectedLayer;
    const std::vector<MenuItem> menu = {
        menuItem(LayerMenuId::CopyLayer, L"Copy layer"),
        menuItem(LayerMenuId::PasteLayer, L"Paste layer", false, !layerClipboardValid),
        menuItem(LayerMenuId::SplitVelocity, L"Split velocity evenly between the layers"),
    };
    int c = 0;
    if (!runModal([&] { c = window->showPopupMenu(menu, x, y); })) return;

    switch (c) {
    case LayerMenuId::CopyLayer: {
        std::lock_guard<std::mutex> hold(engine->lock);
        layerClipboard = liveKit().pad(pad).layers[layer];
        layerClipboardValid = true;
        return;
    }
    case LayerMenuId::PasteLayer: {
        {
            // The inner block releases the lock before onKitChanged is called.
            std::lock_guard<std::mutex> hold(engine->lock);
            DrumLayer target = layerClipboard;
            // A layer copied while off arrives switched on.
            target.values[LayerRow::On] = 1.0f;
            liveKit().setLayer(pad, layer, target);
        }
        onKitChanged();
        return;
    }
    case LayerMenuId::SplitVelocity: {
        {
            std::lock_guard<std::mutex> hold(engine->lock);
            const LiveKit kit = liveKit();
            // Counted first, as each range needs the total. Three layers that are on get 0 to 1/3,
            // 1/3 to 2/3 and 2/3 to 1 in layer order; layers that are off keep their limits and
            // take no share.
            int count = 0;
            for (int l = 0; l < kLayersPerPad; ++l) count += kit.layerIsOn(pad, l) ? 1 : 0;
            int n = 0;
            for (int l = 0; l < kLayersPerPad; ++l) {
                // With no layer on, this skips them all, so the division by count is not reached
                // with 0.
                if (!kit.layerIsOn(pad, l)) continue;
                kit.layerValue(pad, l, LayerRow::VelLow).store(static_cast<float>(n) / static_cast<float>(count));
                // The next layer's lower limit is the same quotient, so rounding opens no gap
                // between the two.
                kit.layerValue(pad, l, LayerRow::VelHigh).store(static_cast<float>(n + 1) / static_cast<float>(count));
                ++n;
            }
        }
        host->markDirty();
        markWaveformDue(0);
        requestFullRepaint();
        return;
    }
    default:
        requestFullRepaint();
        return;
    }
}

void DrumPanelImpl::showRoutingMenu() {
    if (!window) return;
    // Chooses the wording only; the numbers stored are the same for tracks and outputs.
    const bool tracks = host->hasMixerTracks();
    const int outputs = host->getOutputCount();
    // The bank the menu text refers to, kept in case another one is shown by the time of the
    // choice.
    const int shownBank = bank;
    const std::vector<MenuItem> menu = {
        menuItem(RoutingId::EachPadOwnOutput,
                 tracks ? L"Each pad of this bank to its own mixer track (+1 to +16)"
                        : L"Each pad of this bank to its own output (1 to 16)",
                 false, outputs <= 1),
        menuItem(RoutingId::Grouped,
                 tracks ? L"Kicks, snares, hats... grouped on 8 tracks" : L"Kicks, snares, hats... grouped on 8 outputs",
                 false, outputs <= 1),
        menuItem(RoutingId::AllToMain, L"Every pad back to the main output"),
    };
    const LogicalRect button = buttonRects[Button::Routing];
    int m = 0;
    if (!runModal([&] {
            m = window->showPopupMenu(menu, static_cast<int>(uiScale * button.x),
                                      static_cast<int>(uiScale * (button.y + button.height)));
        }))
        return;
    // Turns away 0 and any foreign id before the loop, whose last branch would otherwise send
    // every pad to the main output.
    if (m < RoutingId::EachPadOwnOutput || m > RoutingId::AllToMain) return;

    // Output 0 is the main one, so the highest number is the count less one, and at least 0. The
    // count is read again after the menu. With 4 outputs top is 3, and the sixth pad of a bank
    // goes to 3 instead of 6.
    const int top = std::max(host->getOutputCount() - 1, 0);
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        for (int p = 0; p < kPadCount; ++p) {
            const KitFloat output = liveKit().padValue(p, PadRow::Output);
            if (m == RoutingId::EachPadOwnOutput) {
                // Pads of the other banks keep their output.
                if (p / kCellsPerBank == shownBank) output.store(static_cast<float>(std::min(p % kCellsPerBank + 1, top)));
            } else if (m == RoutingId::Grouped) {
                // The table covers the first bank only; pads of later banks share group 8, capped
                // at top like the rest.
                const int group = p < kCellsPerBank ? kGroupedOutputs[static_cast<std::size_t>(p)] : 8;
                output.store(static_cast<float>(std::min(group, top)));
            } else {
                output.store(0.0f);
            }
        }
    }
    host->markDirty();
    markWaveformDue(0);
    requestFullRepaint();
}
