// The kit menu: its trees on the default kit, a built-in kit and an own kit of the library, and
// what each command does to the engine, the library folders, the clipboard and the shell.
#include "engine/BuiltinKits.h"
#include "library/CategoryBundle.h"
#include "library/KitFile.h"
#include "library/KitText.h"
#include "panel/menus/MenuBuild.h"
#include "tests/panel/menus/MenuFixture.h"

#include <cstring>

namespace {

// Drives the kit menu through a fake window: a test queues a command id, opens the menu, and then
// checks the engine's kit, the files under a scratch Documents folder and the fake platform's
// records. The helper above the fixture turns built-in kit 3 into an own kit, category 2, whose
// volume tells apart kits that share a name. Entry and folder ids depend on what the library holds
// when the menu is built, so the files must exist before an id is chosen. The last tests skip the
// panel and call the menu builder and the name splitter directly.
DrumKit ownKit(const char* name, float volume = 0.7f) {
    DrumKit kit = buildBuiltinKit(3);
    std::snprintf(kit.name, sizeof(kit.name), "%s", name);
    kit.category = 2;
    kit.master[MasterRow::Volume] = volume;
    return kit;
}

class KitMenu : public MenuFixture {
protected:
    // Kits/House, Kick heavy, Solo at the top; Kits/Empty/ without kits; Kits/Live/Kick heavy, Warm.
    void makeLibrary() {
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with a
        // partial library.
        ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/House.tumbrello"), ownKit("House")));
        // Volume 0.1 here and 0.4 for the kit of the same name in Live: after a load, the volume
        // shows which of the two files was read.
        ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Kick heavy.tumbrello"), ownKit("Kick heavy", 0.1f)));
        ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Solo.tumbrello"), ownKit("Solo")));
        // A folder without kits still takes a pair of folder ids. Empty sorts before Live, so it
        // has 5000 and 5001, and Live has 5002 and 5003.
        std::filesystem::create_directories(documents("Tumbrello/Kits/Empty"));
        ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Live/Kick heavy.tumbrello"), ownKit("Kick heavy", 0.4f)));
        ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Live/Warm.tumbrello"), ownKit("Warm")));
    }
    // Opens the kit menu and chooses id.
    void choose(int id) {
        // The answer must be queued first, because showKitMenu asks for the choice and carries it
        // out before it returns.
        window->menuChoices.push_back(id);
        panel->showKitMenu();
    }
    // Queues no id, so the menu is built and recorded but no command is asked for. lastMenu() is
    // read after showKitMenu, which records the tree.
    std::string dumpOfMenu() {
        panel->showKitMenu();
        return dumpMenu(lastMenu());
    }
};

// Ids of the library above: entries in listing order, then the two category folders.
constexpr int kTopKickHeavy = 1001, kLiveKickHeavy = 1003, kSaveInEmpty = 5000, kShareEmpty = 5001,
              kSaveInLive = 5002, kShareLive = 5003;

TEST_F(KitMenu, TreesOfTheDefaultKitABuiltinKitAndAnOwnKitOfTheLibrary) {
    open();
    expectGolden("kit_menu_default", dumpOfMenu());
    EXPECT_EQ(window->menus.back().x, static_cast<int>(panel->buttonRects[Button::KitName].x));

    // Made only after the first golden text, which shows the menu without these kits.
    makeLibrary();
    load(buildBuiltinKit(0));
    expectGolden("kit_menu_builtin_house", dumpOfMenu());

    // Listing order is House 1000, Kick heavy 1001, Solo 1002, then Live's Kick heavy 1003 and
    // Warm 1004. Id 1003 must therefore give volume 0.4, not 0.1.
    choose(kLiveKickHeavy);
    EXPECT_STREQ(host.engine.kit.name, "Kick heavy");
    EXPECT_FLOAT_EQ(host.engine.kit.master[MasterRow::Volume], 0.4f);
    EXPECT_EQ(panel->libraryCategory, "Live");
    const std::string own = dumpOfMenu();
    expectGolden("kit_menu_own_live", own);
    const MenuItem* live = childNamed(childNamed(lastMenu(), L"My kits")->children, L"Live");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->checked);
    // Both entries bear the loaded kit's name; the remembered category, Live, decides which one is
    // checked.
    EXPECT_TRUE(findMenuItem(lastMenu(), kLiveKickHeavy)->checked);
    EXPECT_FALSE(findMenuItem(lastMenu(), kTopKickHeavy)->checked);
    expectNoLockHeld();
}

// A category whose name is not file-safe is remembered as the folder it is stored in, however the
// kit got there, so its entry and submenu carry the check mark.
TEST_F(KitMenu, ACategoryThatIsNotFileSafeKeepsItsCheckMark) {
    enum class Way { SaveAs, NewCategory, SaveHere };
    for (const Way way : {Way::SaveAs, Way::NewCategory, Way::SaveHere}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Each pass starts without a library, so the file asserted below can only come from this
        // pass's way of saving.
        std::filesystem::remove_all(documents("Tumbrello/Kits"));
        open();
        load(ownKit("Heavy"));
        const LogicalRect box = panel->buttonRects[Button::KitName];
        if (way == Way::SaveAs) {
            panel->beginTextEntry(TextEntryMode::SaveKitAs, L"", box);
            // Set after beginTextEntry, which fills the box with its own starting text. The slash
            // splits the entry into category "Live: sets" and kit name "Heavy"; the colon becomes
            // an underscore in the folder name.
            window->textBoxText = L"Live: sets/Heavy";
            panel->onTextEditDone(true);
        } else if (way == Way::NewCategory) {
            // Only a category is typed here. The current kit, Heavy, is saved into it under its
            // own name, as the file check below requires.
            panel->beginTextEntry(TextEntryMode::NewCategory, L"", box);
            window->textBoxText = L"Live: sets";
            panel->onTextEditDone(true);
        } else {
            // The folder is made with the colon in its name, yet the kit is expected in "Live_
            // sets" beside it.
            std::filesystem::create_directories(documents("Tumbrello/Kits/Live: sets"));
            choose(saveHereId(1));
        }
        ASSERT_TRUE(std::filesystem::exists(documents("Tumbrello/Kits/Live_ sets/Heavy.tumbrello")));
        panel->showKitMenu();
        const MenuItem* myKits = childNamed(lastMenu(), L"My kits");
        ASSERT_NE(myKits, nullptr);
        int checked = 0;
        for (const MenuItem& folder : myKits->children) {
            // Counts checked entries named Heavy across the category submenus. The total must be
            // exactly 1: 0 means the remembered category did not match the folder, 2 that the mark
            // is not unique.
            for (const MenuItem& entry : folder.children) checked += entry.checked && entry.text == L"Heavy";
            if (folder.checked) {
                // Compares just the first four letters, since either spelling of the folder starts
                // with "Live".
                EXPECT_EQ(folder.text.substr(0, 4), L"Live");
            }
        }
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(KitMenu, MenuOpensAtTheKitButtonsLowerLeftCornerAtThePanelsScale) {
    open();
    panel->setScalePercent(150);
    panel->showKitMenu();
    const LogicalRect b = panel->buttonRects[Button::KitName];
    // The button's rectangle is in logical units and the menu position in pixels, so both
    // coordinates are multiplied by 1.5 and then cut to whole pixels.
    EXPECT_EQ(window->menus.back().x, static_cast<int>(1.5f * b.x));
    EXPECT_EQ(window->menus.back().y, static_cast<int>(1.5f * (b.y + b.height)));
    panel->setScalePercent(100);
}

TEST_F(KitMenu, SaveThisKitHereWritesAnOwnKitReplacingOneOfTheSameName) {
    makeLibrary();
    // The existing file has volume 0.05, so finding the built-in kit's volume in it afterwards
    // proves that it was replaced.
    ASSERT_TRUE(writeKitFile(documentsText("Tumbrello/Kits/Live/House.tumbrello"), ownKit("House", 0.05f)));
    open();
    load(buildBuiltinKit(0));
    host.clearCalls();
    choose(kSaveInLive);

    DrumKit saved;
    ASSERT_TRUE(readKitFile(documentsText("Tumbrello/Kits/Live/House.tumbrello"), saved));
    EXPECT_STREQ(saved.name, "House");
    EXPECT_EQ(saved.category, 2);
    EXPECT_FLOAT_EQ(saved.master[MasterRow::Volume], buildBuiltinKit(0).master[MasterRow::Volume]);
    // Saving also changes the kit in the engine to an own kit, which is why the host is told once
    // that its state is dirty.
    EXPECT_EQ(host.engine.kit.category, 2);
    EXPECT_EQ(panel->libraryCategory, "Live");
    EXPECT_EQ(host.count("markDirty"), 1);
    EXPECT_TRUE(panel->fullRepaint);

    // No longer the built-in House: its library entry carries the check now.
    panel->showKitMenu();
    EXPECT_FALSE(findMenuItem(lastMenu(), KitMenuId::FirstBuiltin)->checked);
    const MenuItem* live = childNamed(childNamed(lastMenu(), L"My kits")->children, L"Live");
    EXPECT_TRUE(childNamed(live->children, L"House")->checked);
    // The library has a House at its top level too. It stays unchecked because the remembered
    // category is now Live.
    EXPECT_FALSE(childNamed(childNamed(lastMenu(), L"My kits")->children, L"House")->checked);
    expectNoLockHeld();
}

TEST_F(KitMenu, SaveThisKitHereThatCannotWriteSaysSoAndKeepsTheKit) {
    makeLibrary();
    // A directory that is not empty stands where the kit file should go, so the write fails.
    // Neither the engine's category nor the remembered folder may change then.
    std::filesystem::create_directories(documents("Tumbrello/Kits/Live/House.tumbrello/blocked"));
    open();
    load(buildBuiltinKit(0));
    choose(kSaveInLive);
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"The kit could not be saved there."});
    EXPECT_EQ(host.engine.kit.category, 0);
    EXPECT_EQ(panel->libraryCategory, "");
}

TEST_F(KitMenu, AnEntryThatDoesNotReadLoadsNothing) {
    makeLibrary();
    writeText(documents("Tumbrello/Kits/Broken.tumbrello"), "not a kit");
    open();
    load(buildBuiltinKit(5));
    host.clearCalls();
    // Broken takes 1000 and moves House to 1001. The file is listed although its content is no
    // kit; reading fails only on choosing it, and without a message.
    choose(1000);   // Broken sorts first
    EXPECT_STREQ(host.engine.kit.name, builtinKits[5].name);
    EXPECT_TRUE(window->messages.empty());
    EXPECT_EQ(host.count("refreshAllParameters"), 0);
}

TEST_F(KitMenu, BuiltinKitsNewKitAndTheClipboardLoadKits) {
    open();
    // Any layer but the first will do, so that the return to layer 0 on loading shows.
    panel->selectedLayer = 2;
    choose(KitMenuId::FirstBuiltin + 12);
    EXPECT_STREQ(host.engine.kit.name, "Latin");
    EXPECT_EQ(host.engine.kit.builtinIndex(), 12);
    EXPECT_EQ(panel->selectedLayer, 0);
    EXPECT_EQ(host.count("refreshAllParameters"), 1);

    choose(KitMenuId::CopyText);
    // rfind with position 0 matches only at the start, so this tests for the prefix.
    EXPECT_EQ(fakePlatform().clipboard.rfind("TUMBRELLO:", 0), 0u);
    const std::string copied = fakePlatform().clipboard;

    // Replaces Latin with an empty kit; otherwise the paste below could do nothing and still pass.
    choose(KitMenuId::NewKit);
    EXPECT_STREQ(host.engine.kit.name, "New kit");
    for (const DrumPad& pad : host.engine.kit.pads) EXPECT_TRUE(pad.isEmpty());

    // Text ahead of the prefix must be skipped, as when a whole message is copied.
    fakePlatform().clipboard = "Here is my kit: " + copied;
    choose(KitMenuId::PasteText);
    EXPECT_STREQ(host.engine.kit.name, "Latin");
    EXPECT_TRUE(window->messages.empty());

    // The prefix is there but no kit can be read after it: Latin stays, and the one message
    // appears.
    fakePlatform().clipboard = "TUMBRELLO:???";
    choose(KitMenuId::PasteText);
    EXPECT_STREQ(host.engine.kit.name, "Latin");
    EXPECT_EQ(window->messages, std::vector<std::wstring>{L"The clipboard does not hold a Tumbrello kit. Copy the "
                                                          L"whole text that starts with TUMBRELLO: and try again."});
    expectNoLockHeld();
}

TEST_F(KitMenu, ShareThisCategoryWritesOneBundleAndShowsIt) {
    makeLibrary();
    open();
    choose(kShareLive);
    const std::string bundle = documentsText("Tumbrello/Shared/Live.tumbrello");
    std::string name;
    std::vector<DrumKit> kits;
    ASSERT_TRUE(readCategoryBundle(bundle, name, kits));
    EXPECT_EQ(name, "Live");
    // Only Live's own two kits are bundled, in name order; the Kick heavy at the top level is not
    // among them.
    ASSERT_EQ(kits.size(), 2u);
    EXPECT_STREQ(kits[0].name, "Kick heavy");
    EXPECT_STREQ(kits[1].name, "Warm");
    EXPECT_EQ(fakePlatform().shownInExplorer, std::vector<std::string>{withBackslashes(bundle)});
    EXPECT_EQ(fakePlatform().shownInExplorer[0].find('/'), std::string::npos);

    choose(kShareEmpty);   // disabled in the menu; chosen anyway it fails with the sentence
    EXPECT_EQ(window->messages,
              std::vector<std::wstring>{L"The category could not be written to Documents/Tumbrello/Shared."});
    // No kit was loaded in this test, so the default kit is saved. It is named Empty like the
    // folder, hence the doubled name in the path.
    choose(kSaveInEmpty);
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Kits/Empty/Empty.tumbrello")));
}

TEST_F(KitMenu, ShareThisKitSavesABuiltinKitAsAnOwnKitButLeavesTheEngineAlone) {
    open();
    load(buildBuiltinKit(1));
    choose(KitMenuId::ShareKit);
    DrumKit shared;
    const std::string path = documentsText("Tumbrello/Kits/Techno.tumbrello");
    ASSERT_TRUE(readKitFile(path, shared));
    EXPECT_EQ(shared.category, 2);
    // The file holds category 2 while the engine still plays built-in kit 1: sharing converts a
    // copy.
    EXPECT_EQ(host.engine.kit.builtinIndex(), 1);
    EXPECT_EQ(fakePlatform().shownInExplorer, std::vector<std::string>{withBackslashes(path)});

    // With a remembered category the shared kit goes into that folder instead of the top of the
    // library.
    panel->libraryCategory = "Live";
    choose(KitMenuId::ShareKit);
    EXPECT_TRUE(std::filesystem::exists(documents("Tumbrello/Kits/Live/Techno.tumbrello")));
}

TEST_F(KitMenu, OpenTheKitsFolderMakesItAndHandsTheShellABackslashPath) {
    open();
    choose(KitMenuId::OpenFolder);
    EXPECT_TRUE(std::filesystem::is_directory(documents("Tumbrello/Kits")));
    EXPECT_EQ(fakePlatform().shellOpened, std::vector<std::string>{withBackslashes(documentsText("Tumbrello/Kits"))});
}

TEST_F(KitMenu, WithoutADocumentsFolderNothingIsWrittenAtTheRootOfADrive) {
    // Cleared before the panel opens. Joining an empty folder with "/Tumbrello/Kits" would give a
    // path at the root, so the folder functions must return an empty string and the commands must
    // stop there.
    fakePlatform().documentsFolder.clear();
    open();
    EXPECT_EQ(panel->kitsFolder(), "");
    EXPECT_EQ(panel->soundsFolder(), "");
    EXPECT_EQ(panel->saveKitToLibrary(host.engine.kit, "Live"), "");
    panel->showKitMenu();
    const MenuItem* myKits = childNamed(lastMenu(), L"My kits");
    ASSERT_EQ(myKits->children.size(), 3u);
    EXPECT_TRUE(myKits->children[0].disabled);
    choose(KitMenuId::OpenFolder);
    choose(KitMenuId::ShareKit);
    EXPECT_TRUE(fakePlatform().shellOpened.empty());
    EXPECT_TRUE(fakePlatform().shownInExplorer.empty());
    EXPECT_FALSE(std::filesystem::exists("/Tumbrello/Kits/Empty.tumbrello"));
}

TEST_F(KitMenu, SaveAsAndNewCategoryOpenTheirTextEntryOverTheKitButton) {
    open();
    load(buildBuiltinKit(0));
    choose(KitMenuId::SaveAs);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::SaveKitAs);
    EXPECT_EQ(window->textBoxText, L"House");
    const LogicalRect b = panel->buttonRects[Button::KitName];
    // The text box starts 4 units inside the button; at 100 % a unit is one pixel.
    EXPECT_EQ(window->textBoxRect.x, static_cast<int>(b.x + 4));
    choose(KitMenuId::NewCategory);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::NewCategory);
    EXPECT_EQ(window->textBoxText, L"New category");
}

TEST_F(KitMenu, OpenAKitFileOnlyLoadsItWithoutCopyingIntoTheLibrary) {
    const std::string elsewhere = scratch.text("Elsewhere/Mine.tumbrello");
    ASSERT_TRUE(writeKitFile(elsewhere, ownKit("Mine")));
    open();
    window->dialogPaths.push_back(elsewhere);
    choose(KitMenuId::OpenFile);
    ASSERT_EQ(window->openDialogs.size(), 1u);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(window->openDialogs[0], (std::vector<std::string>{"tumbrello", "tumbpad", "txt"}));
    EXPECT_STREQ(host.engine.kit.name, "Mine");
    // Not even the library folder is created by opening a file from elsewhere.
    EXPECT_FALSE(std::filesystem::exists(documents("Tumbrello/Kits")));
}

TEST_F(KitMenu, AHostClosingThePanelDuringTheMenuLeavesTheKitAlone) {
    open();
    load(buildBuiltinKit(0));
    DrumPanelImpl* p = panel;
    // The fixture gives up its pointer before the panel is closed; the test goes on with the local
    // p.
    panel = nullptr;
    // Runs while showKitMenu is still waiting for the choice. NewKit is then returned to a closed
    // panel and must be dropped, with no call to the host.
    window->duringModal = [p] { p->close(); };
    window->menuChoices.push_back(KitMenuId::NewKit);
    host.clearCalls();
    p->showKitMenu();
    EXPECT_STREQ(host.engine.kit.name, "House");
    EXPECT_TRUE(host.calls.empty());
}

TEST(KitMenuTree, ShowsTheFirst2000KitsOfALargerLibrary) {
    KitMenuView view;
    // The current kit lies beyond the limit and is not added for that reason: its id would be 1000
    // + 2100 = 3100, which must not be found.
    view.kitName = "Kit 2100";
    for (int i = 0; i < 2500; ++i) view.listing.push_back({"x", "Kit " + std::to_string(i), ""});
    const std::vector<MenuItem> menu = buildKitMenu(view);
    const std::vector<MenuItem>& myKits = menu[2].children;
    // 2000 kits, a separator and one last item. Ids start at 1000, so the last kit shown, index
    // 1999, has id 2999.
    ASSERT_EQ(myKits.size(), 2002u);
    EXPECT_EQ(myKits[1999].id, 2999);
    EXPECT_EQ(myKits[1999].text, L"Kit 1999");
    EXPECT_TRUE(myKits[2000].separator);
    EXPECT_EQ(findMenuItem(menu, 3100), nullptr);
}

TEST(KitMenuTree, AKitNameThatIsNotFileSafeNeverGetsTheCheck) {
    KitMenuView view;
    view.kitName = "Kick/Snare";
    view.listing = {{"x", "Kick_Snare", ""}, {"y", "Kick/Snare", "Other"}};
    view.folders = {"Other"};
    const std::vector<MenuItem> menu = buildKitMenu(view);
    ASSERT_NE(findMenuItem(menu, 1001), nullptr);
    // The kit's name is compared as it stands, not in its file-safe form, so "Kick/Snare" does not
    // match "Kick_Snare".
    EXPECT_FALSE(findMenuItem(menu, 1000)->checked);
    EXPECT_FALSE(findMenuItem(menu, 1001)->checked);   // right name, but not the remembered category
}

TEST(SplitCategoryAndName, SplitsAtTheLastSlashAndTrimsSpaces) {
    struct Case {
        const char* text;
        const char* category;
        const char* name;
    };
    // Slashes before the last one, and backslashes, become spaces in the category, so it stays a
    // single folder level. A trailing slash leaves the name empty.
    const Case cases[] = {
        {"Live sets/Big room/Kick heavy", "Live sets Big room", "Kick heavy"},
        {"Kick heavy", "", "Kick heavy"},
        {"  /Kick ", "", "Kick"},
        {"a\\b/c", "a b", "c"},
        {"Rock/", "Rock", ""},
    };
    for (const Case& c : cases) {
        // Both start as "x", so a result that should be empty fails if the function leaves it
        // unset.
        std::string category = "x", name = "x";
        DrumPanelImpl::splitCategoryAndName(c.text, category, name);
        EXPECT_EQ(category, c.category) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
    }
}

}  // namespace
