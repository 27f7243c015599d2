// The pad, layer and routing menus: their trees and what each item does to the pads.
#include "engine/BuiltinKits.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "library/SoundFile.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/menus/MenuFixture.h"

namespace {

// Each check queues an item id in the fake window's menuChoices, opens the menu on the panel and
// then reads the pads back from the host's engine. The fixtures' choose() methods do the first two
// steps in that order, because the fake window takes its answer from the queue while the menu call
// is still running, and an empty queue answers 0. Menu trees are compared as text dumps of the
// last menu shown. The tests at the end use duringModal to change or close the panel between the
// menu's opening and its answer.
class PadMenu : public MenuFixture {
protected:
    void choose(int id) {
        window->menuChoices.push_back(id);
        panel->showPadMenu(40, 50);
    }
    DrumPad& pad(int p) { return host.engine.kit.pads[p]; }
    // Borrows pad index 2 of built-in kit 0 and replaces only its name, so the tests tell library
    // files apart by name. relative may include a subfolder. A failed ASSERT leaves this helper
    // but does not stop the calling test.
    void writeSound(const std::string& relative, const char* name) {
        DrumPad sound = buildBuiltinKit(0).pads[2];
        std::snprintf(sound.name, sizeof(sound.name), "%s", name);
        ASSERT_TRUE(writeSoundFile(documentsText("Tumbrello/Sounds/" + relative), sound));
    }
};

TEST_F(PadMenu, TreesOfAnEmptyPadAndOfASoundingPadWithASoundLibrary) {
    open();
    panel->showPadMenu(40, 50);
    expectGolden("pad_menu_empty_pad", dumpMenu(lastMenu()));
    EXPECT_EQ(window->menus.back().x, 40);
    EXPECT_EQ(window->menus.back().y, 50);

    // One sound at the top level, a folder whose two files are written out of alphabetical order,
    // and a folder without sounds: the golden tree covers all three.
    writeSound("Clap.tumbpad", "Clap");
    writeSound("Snares/Tight.tumbpad", "Tight");
    writeSound("Snares/Fat.tumbpad", "Fat");
    std::filesystem::create_directories(documents("Tumbrello/Sounds/Unused"));
    load(buildBuiltinKit(0));
    choose(2);   // copy pad: "Paste pad" is enabled from now on
    panel->showPadMenu(40, 50);
    expectGolden("pad_menu_house_kick", dumpMenu(lastMenu()));
    const MenuItem* house = childNamed(childNamed(lastMenu(), L"Sound from a kit")->children, L"House");
    ASSERT_NE(house, nullptr);
    // Built-in sounds are numbered 10000 + 64 * kit + pad, so kit 0, pad 0 is exactly 10000.
    EXPECT_EQ(house->children.front().id, 10000);
    expectNoLockHeld();
}

TEST_F(PadMenu, WithoutSoundsMySoundsSaysHowToGetThem) {
    open();
    panel->showPadMenu(0, 0);
    const MenuItem* mine = childNamed(lastMenu(), L"My sounds");
    // An ASSERT, because the next checks index children[0].
    ASSERT_EQ(mine->children.size(), 1u);
    EXPECT_EQ(mine->children[0].text, L"Save a sound and it appears here");
    EXPECT_TRUE(mine->children[0].disabled);
}

TEST_F(PadMenu, ClearCopyAndPastePadKeepTheNote) {
    open();
    load(buildBuiltinKit(0));
    panel->selectedPad = 4;
    pad(4).values[PadRow::Note] = 64;
    pad(4).values[PadRow::Output] = 3;
    // Drops what the set-up recorded, so the count of 1 below belongs to the clear alone.
    host.clearCalls();
    choose(4);
    EXPECT_TRUE(pad(4).isEmpty());
    EXPECT_EQ(pad(4).values[PadRow::Note], 64.0f);
    // Clearing puts the output back from 3 to 0, the main output, while the note stays with the
    // pad.
    EXPECT_EQ(pad(4).values[PadRow::Output], 0.0f);
    EXPECT_EQ(host.count("refreshAllParameters"), 1);
    EXPECT_TRUE(panel->waveformDue);

    panel->selectedPad = 2;
    pad(2).values[PadRow::Output] = 2;
    choose(2);
    EXPECT_TRUE(panel->padClipboardValid);
    panel->selectedPad = 4;
    // The target gets values unlike the source's: output 5 has to become the copied 2, while note
    // 70 has to survive the paste.
    pad(4).values[PadRow::Output] = 5;
    pad(4).values[PadRow::Note] = 70;
    choose(3);
    EXPECT_STREQ(pad(4).name, pad(2).name);
    EXPECT_EQ(pad(4).values[PadRow::Output], 2.0f);
    EXPECT_EQ(pad(4).values[PadRow::Note], 70.0f);
    expectNoLockHeld();
}

TEST_F(PadMenu, SoundsComeFromBuiltinKitsTheLibraryAndTheClipboard) {
    writeSound("Snares/Tight.tumbpad", "Tight");
    // A whole kit stored under the sound extension: the library lists it, but choosing it below
    // has to be refused.
    DrumKit silent = DrumKit();
    ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Sounds/Silent.tumbpad"), silent));
    open();
    panel->selectedPad = 7;
    pad(7).values[PadRow::Output] = 3;
    // 10000 + 768 + 1 = 10769, which is pad index 1 of kit index 12.
    choose(10000 + 64 * 12 + 1);   // Latin's second pad
    EXPECT_STREQ(pad(7).name, buildBuiltinKit(12).pads[1].name);
    // A sound from a kit leaves the pad's output alone, unlike Paste pad, which brings the
    // source's output along.
    EXPECT_EQ(pad(7).values[PadRow::Output], 3.0f);
    // The notes expected in this test follow 60 + pad index: 60 + 7 = 67 here, and 60 + 9 = 69 for
    // pad 9 below.
    EXPECT_EQ(pad(7).values[PadRow::Note], 67.0f);

    choose(1001);   // Snares/Tight, after the top-level Silent
    EXPECT_STREQ(pad(7).name, "Tight");
    // Library ids count from 1000, so this is the kit in disguise. The refusal has to leave the
    // previous sound on the pad and show one message.
    choose(1000);
    EXPECT_STREQ(pad(7).name, "Tight");
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"This file is not a Tumbrello sound."});

    choose(7);
    // rfind with start position 0 can only match at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(fakePlatform().clipboard.rfind("TUMBPAD:", 0), 0u);
    panel->selectedPad = 9;
    choose(8);
    EXPECT_STREQ(pad(9).name, "Tight");
    EXPECT_EQ(pad(9).values[PadRow::Note], 69.0f);
    // Valid text of the wrong kind: a kit where a sound is expected.
    fakePlatform().clipboard = writeKitText(host.engine.kit);
    choose(8);
    EXPECT_EQ(window->messages.back(), L"The clipboard does not hold a Tumbrello sound. Copy the whole text "
                                       L"that starts with TUMBPAD: and try again.");
    expectNoLockHeld();
}

TEST_F(PadMenu, ShareSoundRenameSaveAndTheSoundsFolder) {
    open();
    load(buildBuiltinKit(0));
    panel->selectedPad = 2;
    choose(6);
    // The file is named after the pad, so a pad called Snare ends up in Snare.tumbpad.
    const std::string shared = documentsText(std::string("Tumbrello/Sounds/") + pad(2).name + ".tumbpad");
    DrumPad back;
    ASSERT_TRUE(readSoundFile(shared, back));
    EXPECT_STREQ(back.name, pad(2).name);
    EXPECT_EQ(fakePlatform().shownInExplorer, std::vector<std::string>{withBackslashes(shared)});

    choose(9);
    EXPECT_EQ(fakePlatform().shellOpened, std::vector<std::string>{withBackslashes(documentsText("Tumbrello/Sounds"))});

    choose(1);
    EXPECT_EQ(panel->tab, Tab::Pad);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::RenamePad);
    EXPECT_EQ(window->textBoxText, L"Snare");
    // The rename started by item 1 has not been ended here, so the new entry mode has to take its
    // place.
    choose(5);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::SaveSoundAs);
}

// layer() looks at pad 0 only, so a test has to leave pad 0 selected for its checks to see the pad
// the menu edits.
class LayerMenu : public MenuFixture {
protected:
    void choose(int id) {
        window->menuChoices.push_back(id);
        panel->showLayerMenu(10, 20);
    }
    DrumLayer& layer(int l) { return host.engine.kit.pads[0].layers[l]; }
};

TEST_F(LayerMenu, CopyPasteAndSplitVelocity) {
    open();
    load(buildBuiltinKit(0));
    // Opened before anything was copied, which is why Paste layer is expected to be disabled.
    panel->showLayerMenu(10, 20);
    EXPECT_EQ(dumpMenu(lastMenu()),
              "/0 | Copy layer | 1 |\n/1 | Paste layer | 2 | disabled\n/2 | Split velocity evenly between the layers | 3 |\n");
    // 77 marks layer 0 as the source, so the paste can be recognised in layer 2.
    layer(0).values[LayerRow::Tune] = 77.0f;
    choose(1);
    EXPECT_TRUE(panel->layerClipboardValid);
    panel->selectedLayer = 2;
    // Switched off first, so the 1 expected afterwards shows that the paste leaves the layer
    // switched on.
    layer(2).values[LayerRow::On] = 0.0f;
    host.clearCalls();
    choose(2);
    EXPECT_EQ(layer(2).values[LayerRow::Tune], 77.0f);
    EXPECT_EQ(layer(2).values[LayerRow::On], 1.0f);
    EXPECT_EQ(host.count("markDirty"), 1);

    // Two layers are on, so each gets half of the velocity range: layer 0 takes 0 to 0.5 and layer
    // 2 takes 0.5 to 1. Layer 1 is off and has to keep its 0.3.
    for (int l = 0; l < 4; ++l) layer(l).values[LayerRow::On] = (l == 0 || l == 2) ? 1.0f : 0.0f;
    layer(1).values[LayerRow::VelLow] = 0.3f;
    choose(3);
    EXPECT_EQ(layer(0).values[LayerRow::VelLow], 0.0f);
    EXPECT_EQ(layer(0).values[LayerRow::VelHigh], 0.5f);
    EXPECT_EQ(layer(2).values[LayerRow::VelLow], 0.5f);
    EXPECT_EQ(layer(2).values[LayerRow::VelHigh], 1.0f);
    EXPECT_EQ(layer(1).values[LayerRow::VelLow], 0.3f);

    // With no layer on there is nothing to share the range between, and the pad has to stay the
    // same byte for byte.
    for (int l = 0; l < 4; ++l) layer(l).values[LayerRow::On] = 0.0f;
    const DrumPad before = host.engine.kit.pads[0];
    choose(3);
    EXPECT_EQ(std::memcmp(&before, &host.engine.kit.pads[0], sizeof(DrumPad)), 0);
    expectNoLockHeld();
}

class RoutingMenu : public MenuFixture {
protected:
    void choose(int id) {
        window->menuChoices.push_back(id);
        panel->showRoutingMenu();
    }
    float output(int p) const { return host.engine.kit.pads[p].values[PadRow::Output]; }
};

TEST_F(RoutingMenu, TreesOfEachKindOfHost) {
    // Standalone has a single output, so both items that spread pads are disabled. The other two
    // kinds have 17 outputs, and FlLike differs only in its mixer tracks, which change the
    // wording.
    const struct {
        HostKind kind;
        const char* dump;
    } hosts[] = {
        {HostKind::Standalone,
         "/0 | Each pad of this bank to its own output (1 to 16) | 1 | disabled\n"
         "/1 | Kicks, snares, hats... grouped on 8 outputs | 2 | disabled\n"
         "/2 | Every pad back to the main output | 3 |\n"},
        {HostKind::Vst3Like,
         "/0 | Each pad of this bank to its own output (1 to 16) | 1 |\n"
         "/1 | Kicks, snares, hats... grouped on 8 outputs | 2 |\n"
         "/2 | Every pad back to the main output | 3 |\n"},
        {HostKind::FlLike,
         "/0 | Each pad of this bank to its own mixer track (+1 to +16) | 1 |\n"
         "/1 | Kicks, snares, hats... grouped on 8 tracks | 2 |\n"
         "/2 | Every pad back to the main output | 3 |\n"},
    };
    for (const auto& h : hosts) {
        configureHost(host, h.kind);
        open();
        panel->showRoutingMenu();
        EXPECT_EQ(dumpMenu(lastMenu()), h.dump);
    }
}

TEST_F(RoutingMenu, OutputsPerBankGroupedAndBackToMain) {
    configureHost(host, HostKind::Vst3Like);
    open();
    // A common starting value shows whether pads outside the bank were touched. Bank 2 covers pads
    // 32 to 47, so pads 0 and 63 have to stay on 9.
    for (int p = 0; p < kPadCount; ++p) host.engine.kit.pads[p].values[PadRow::Output] = 9;
    panel->bank = 2;
    choose(1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(output(32 + i), static_cast<float>(i + 1));
    EXPECT_EQ(output(0), 9.0f);
    EXPECT_EQ(output(63), 9.0f);

    // Five outputs are the main one, 0, plus 1 to 4. Pad 34 is third in the bank and gets 3, pad
    // 35 gets 4, and the later pads stop at 4 too: pad 47 would otherwise get 16.
    host.outputCount = 5;
    choose(1);
    EXPECT_EQ(output(34), 3.0f);
    EXPECT_EQ(output(35), 4.0f);
    EXPECT_EQ(output(47), 4.0f);

    // Back to 17 outputs, since the groups go up to 8 and would not fit into five outputs.
    host.outputCount = 17;
    choose(2);
    const float grouped[16] = {1, 4, 2, 3, 2, 5, 6, 5, 6, 5, 6, 5, 5, 7, 5, 7};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(output(i), grouped[i]);
    // The pads after the first bank all land in the last group, 8.
    for (int p = 16; p < kPadCount; ++p) EXPECT_EQ(output(p), 8.0f);

    host.clearCalls();
    choose(3);
    for (int p = 0; p < kPadCount; ++p) EXPECT_EQ(output(p), 0.0f);
    // One mark for the whole change, not one for each pad.
    EXPECT_EQ(host.count("markDirty"), 1);
    // 0 is the answer of a menu closed without a choice, so the count has to stay at 1.
    choose(0);
    EXPECT_EQ(host.count("markDirty"), 1);
    expectNoLockHeld();
}

}  // namespace

namespace {

// What changes while a menu is open (the timer runs, a host edits) does not redirect the choice.
class MenusDuringTheirModalCall : public MenuFixture {};

TEST_F(MenusDuringTheirModalCall, ChoicesApplyToWhatTheMenuWasOpenedFor) {
    configureHost(host, HostKind::Vst3Like);
    open();
    load(buildBuiltinKit(0));
    panel->bank = 1;
    // The menu opens for bank 1, pads 16 to 31, and the hook moves the panel to bank 3, pads 48 to
    // 63, before the answer arrives. Pad 16 has to get output 1 and pad 48 has to stay on 0.
    window->duringModal = [this] { panel->bank = 3; };
    window->menuChoices.push_back(1);
    panel->showRoutingMenu();
    EXPECT_EQ(host.engine.kit.pads[16].values[PadRow::Output], 1.0f);
    EXPECT_EQ(host.engine.kit.pads[48].values[PadRow::Output], 0.0f);

    panel->selectedLayer = 1;
    host.engine.kit.pads[0].layers[3].values[LayerRow::On] = 0.0f;
    // Replaces the bank hook, which would otherwise run again in this menu. Layer 1 is selected at
    // opening and has to receive the paste, while layer 3 has to stay off.
    window->duringModal = [this] { panel->selectedLayer = 3; };
    window->menuChoices.push_back(2);   // paste the default layer
    // Set by hand instead of through Copy layer, so the clipboard layer still has its initial
    // contents.
    panel->layerClipboardValid = true;
    panel->showLayerMenu(0, 0);
    EXPECT_EQ(host.engine.kit.pads[0].layers[3].values[LayerRow::On], 0.0f);
    EXPECT_EQ(host.engine.kit.pads[0].layers[1].values[LayerRow::Tune], DrumLayer().values[LayerRow::Tune]);

    // A pad menu whose pad is no longer selected when it closes does nothing.
    const DrumPad before = host.engine.kit.pads[0];
    // The rule differs from the bank and layer cases above: the choice is dropped instead of going
    // to the pad selected at opening. Neither pad 0 nor the newly selected pad 5 may be cleared.
    window->duringModal = [this] { panel->selectedPad = 5; };
    window->menuChoices.push_back(4);
    panel->showPadMenu(0, 0);
    EXPECT_EQ(std::memcmp(&before, &host.engine.kit.pads[0], sizeof(DrumPad)), 0);
    EXPECT_FALSE(host.engine.kit.pads[5].isEmpty());
}

TEST_F(MenusDuringTheirModalCall, AHostClosingThePanelLeavesThePadsAlone) {
    open();
    load(buildBuiltinKit(0));
    DrumPanelImpl* p = panel;
    // The hook closes the panel while its menu is open, so the fixture's pointer is emptied first
    // and only the local one is used.
    panel = nullptr;
    window->duringModal = [p] { p->close(); };
    window->menuChoices.push_back(4);   // clear pad
    host.clearCalls();
    p->showPadMenu(0, 0);
    EXPECT_FALSE(host.engine.kit.pads[0].isEmpty());
    // No host call at all may be recorded, neither for the closing nor for the choice that comes
    // back after it.
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
