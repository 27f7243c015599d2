// Typed text: renaming pads, typed values with their refusals, saving kits and sounds under a
// category, and the box geometry.
#include "engine/BuiltinKits.h"
#include "engine/HostParams.h"
#include "library/SoundFile.h"
#include "panel/PageGeometry.h"
#include "panel/Utf8Text.h"
#include "tests/library/TempFolder.h"
#include "tests/panel/support/PanelFixture.h"
#include "tests/panel/support/PanelGestures.h"

#include <cmath>
#include <cstring>

namespace {

// Drives the panel's text entry through a fake window: an entry is opened, text is put into the
// box, and the panel is told that Enter or Escape ended it. Results are read from the engine's
// kit, the calls the host recorded and the messages the window collected. A test calls openPanel
// first, since the helpers use the panel, and chooses a tab before it looks up a control. Saving
// tests point Documents at a scratch folder, or block it to force a failure.
class TextEntry : public PanelFixture {
protected:
    PanelGestures mouse{panel};

    // A reference to the engine's own record: writing through it sets up a case, and reading it
    // later shows what the panel wrote.
    DrumKit& kit() { return host.engine.kit; }
    // The layout is rebuilt for the new tab, so control indexes found before this call no longer
    // apply.
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
    }
    // Opens mode's box as its command would, types text and ends it with Enter or Escape.
    void enter(int mode, const std::wstring& text, bool commit = true) {
        panel->beginTextEntry(mode, L"", fixedButtonRect(Button::PadName));
        type(text, commit);
    }
    void type(const std::wstring& text, bool commit = true) {
        // Set after the box is open, because opening fills it, with the current value for a value
        // entry. The text replaces that content rather than adding to it.
        window->textBoxText = text;
        panel->onTextEditDone(commit);
    }
    // Documents holds a file named Tumbrello, so nothing can be saved beneath it.
    void blockLibrary() {
        // A plain file sits where the library folder belongs, so creating a folder below it fails
        // on any platform.
        writeText(scratch.at("Tumbrello"), "not a folder");
        fakePlatform().documentsFolder = scratch.text("");
    }
    TempFolder scratch;
};

TEST_F(TextEntry, RenamingAPad) {
    openPanel();
    // A pad that does not start empty gets a name but no sounding layer. The name alone makes it
    // count as used, so renaming must leave its layers off.
    struct Case { bool startEmpty; std::wstring typed; std::string name; bool layerOn; };
    const Case cases[] = {
        {true, L"Clap", "Clap", true},   // an empty pad gets the default sound switched on
        {false, L"Snare  ", "Snare", false},
        {false, L"   ", "", false},      // spaces only clear the name
        {true, L"", "", false},          // an empty pad stays empty
        // Twelve two-byte letters are cut to eleven, 22 bytes: never half a letter.
        {false, std::wstring(12, L'\u00e9'), encodeUtf8(std::wstring(11, L'\u00e9')), false},
    };
    for (const Case& c : cases) {
        kit().pads[0] = DrumPad();
        for (DrumLayer& layer : kit().pads[0].layers) layer.values[LayerRow::On] = 0;
        // A tune set by hand: the empty pad must get the default sound back, not merely have its
        // layer switched on.
        kit().pads[0].layers[0].values[LayerRow::Tune] = 400;
        if (!c.startEmpty) std::strcpy(kit().pads[0].name, "Old");
        host.clearCalls();
        enter(TextEntryMode::RenamePad, c.typed);
        EXPECT_EQ(std::string(kit().pads[0].name), c.name) << encodeUtf8(c.typed);
        EXPECT_EQ(kit().pads[0].layers[0].isOn(), c.layerOn);
        if (c.layerOn) {
            EXPECT_FLOAT_EQ(kit().pads[0].layers[0].values[LayerRow::Tune], layerDefaults[LayerRow::Tune]);
        }
        // One call in each case, even when an empty pad is given an empty name.
        EXPECT_EQ(host.count("markDirty"), 1);
        // A host may call back into the plugin from such a call, and would deadlock if the engine
        // lock were still held.
        EXPECT_TRUE(host.noCallUnderLock());
        EXPECT_EQ(panel->textEditMode, TextEntryMode::None);
        EXPECT_FALSE(window->textBoxOpen);
    }
}

TEST_F(TextEntry, EscapeAppliesNothingInAnyMode) {
    openPanel();
    blockLibrary();
    showTab(Tab::Sound);
    const DrumKit before = kit();
    // Relies on the modes being numbered without gaps from RenamePad to SaveSoundAs.
    for (int mode = TextEntryMode::RenamePad; mode <= TextEntryMode::SaveSoundAs; ++mode) {
        // A typed value belongs to a control, so this mode is opened through beginValueEntry. 300
        // would be accepted on Enter, so an unchanged tune is due to Escape alone.
        if (mode == TextEntryMode::TypedValue) {
            panel->beginValueEntry(controlOf(ControlKind::Layer, LayerRow::Tune));
            type(L"300", false);
        } else {
            enter(mode, L"Rock/Name", false);
        }
        paintDone();
        window->invalidateAllCount = 0;
    }
    // Comparing the whole record also catches a change in a field that no mode is meant to touch.
    EXPECT_EQ(std::memcmp(&before, &kit(), sizeof before), 0);
    // With the library blocked, an attempt to save would have left a message here.
    EXPECT_TRUE(window->messages.empty());
    EXPECT_EQ(host.count("markDirty"), 0);
    panel->beginTextEntry(TextEntryMode::RenamePad, L"", fixedButtonRect(Button::PadName));
    // Clears the repaint due from opening the box, so the one checked below comes from closing it.
    paintDone();
    type(L"x", false);
    EXPECT_TRUE(panel->fullRepaint);
}

TEST_F(TextEntry, TypedValuesAndTheTextsThatAreRefused) {
    openPanel();
    showTab(Tab::Sound);
    const int tune = controlOf(ControlKind::Layer, LayerRow::Tune);
    const int decay = controlOf(ControlKind::Layer, LayerRow::Decay);
    struct Case { int control; const wchar_t* typed; bool accepted; float plain; };
    // Suffixes scale the number: 1.5k is 1.5 * 1000, and 250ms is 250 / 1000 because the decay is
    // kept in seconds. The refused texts include the words for infinity and not-a-number, which
    // common number parsers accept.
    const Case cases[] = {
        {tune, L"1.5k", true, 1500.0f},
        {tune, L"220", true, 220.0f},
        {tune, L"  96 Hz", true, 96.0f},
        {tune, L"1e9", true, 8000.0f},   // clamped to the row
        {decay, L"250ms", true, 0.25f},
        {tune, L"abc", false, 0},
        {tune, L"nan", false, 0},
        {tune, L"NaN", false, 0},
        {tune, L"inf", false, 0},
        {tune, L"-inf", false, 0},
        {tune, L"infinity", false, 0},
        {tune, L"-", false, 0},
        {tune, L"+", false, 0},
        {tune, L".", false, 0},
        {tune, L"", false, 0},
        {tune, L"k", false, 0},
        {tune, L"--5", false, 0},
    };
    for (const Case& c : cases) {
        float& value = kit().pads[0].layers[0].values[panel->controls[c.control].row];
        // Set afresh for each case, so that a refused text can be told from one that wrote
        // something.
        value = c.control == tune ? 55.0f : 0.4f;
        host.clearCalls();
        panel->beginValueEntry(c.control);
        ASSERT_EQ(panel->textEditMode, TextEntryMode::TypedValue);
        paintDone();
        type(c.typed);
        if (c.accepted) {
            // The tolerance grows with the value: 0.015 at 1500, but 0.0000025 at 0.25.
            EXPECT_NEAR(value, c.plain, c.plain * 1e-5f) << encodeUtf8(c.typed);
            EXPECT_EQ(host.count("markDirty"), 1);
        } else {
            EXPECT_FLOAT_EQ(value, c.control == tune ? 55.0f : 0.4f) << encodeUtf8(c.typed);
            EXPECT_EQ(host.count("markDirty"), 0) << encodeUtf8(c.typed);
        }
        // Due after a refusal as well, since the box has to vanish from the panel either way.
        EXPECT_TRUE(panel->fullRepaint);
        EXPECT_TRUE(window->messages.empty());
    }
}

TEST_F(TextEntry, VelocitiesAreTypedAsNumbersFrom0To127) {
    openPanel();
    showTab(Tab::Sound);
    const int low = controlOf(ControlKind::Layer, LayerRow::VelLow);
    const int high = controlOf(ControlKind::Layer, LayerRow::VelHigh);
    DrumLayer& layer = kit().pads[0].layers[0];
    struct Case { int control; const wchar_t* typed; float expected; };
    // The layer keeps velocities from 0 to 1, so a typed number is divided by 127: +1.27e1 is
    // 12.7, stored as 0.1. Too large a number is clamped, while trailing letters refuse the whole
    // text and 0.3 stays.
    const Case cases[] = {
        {low, L"100", 100.0f / 127}, {low, L" 64 ", 64.0f / 127}, {low, L"+1.27e1", 0.1f},
        {high, L"200", 1.0f},        {low, L"nan", 0.3f},         {low, L"inf", 0.3f},
        {low, L"-", 0.3f},           {low, L"abc", 0.3f},         {low, L"64abc", 0.3f},
        {low, L"", 0.3f},
    };
    for (const Case& c : cases) {
        layer.values[LayerRow::VelLow] = 0.3f;
        // The high end is put back above each accepted low value (100 / 127 is about 0.79), so
        // that the limit between the two ends does not interfere here.
        layer.values[LayerRow::VelHigh] = 0.9f;
        panel->beginValueEntry(c.control);
        type(c.typed);
        const float got = layer.values[panel->controls[c.control].row];
        EXPECT_NEAR(got, c.expected, 1e-6f) << encodeUtf8(c.typed);
    }
    // 200 is a full strength, and the low end then stops at the high end.
    layer.values[LayerRow::VelHigh] = 0.6f;
    panel->beginValueEntry(low);
    type(L"200");
    EXPECT_FLOAT_EQ(layer.values[LayerRow::VelLow], 0.6f);
}

TEST_F(TextEntry, ATypedHostValueIsOneGesture) {
    openPanel();
    const int volume = controlOf(ControlKind::Pad, PadRow::Level);
    host.clearCalls();
    panel->beginValueEntry(volume);
    type(L"-6");
    std::vector<std::string> names;
    for (const HostCall& call : host.calls) names.push_back(call.name);
    // The exact list also shows that no markDirty is sent: the parameter change itself tells the
    // host.
    EXPECT_EQ(names, (std::vector<std::string>{"beginEdit", "setParameter", "endEdit"}));
    EXPECT_EQ(host.calls[1].id, padHostParam(0, 0));
    EXPECT_NEAR(kit().pads[0].values[PadRow::Level], -6.0f, 1e-4f);
}

TEST_F(TextEntry, TheValueBoxSitsUnderItsKnobOrOnItsRangeBox) {
    openPanel();
    panel->setScalePercent(125);
    showTab(Tab::Sound);
    const int decay = controlOf(ControlKind::Layer, LayerRow::Decay);
    const LogicalRect r = panel->controls[decay].rect;
    panel->beginValueEntry(decay);
    EXPECT_EQ(window->textBoxText, panel->controlValueText(decay));
    // The strip starts 10 px left of the knob and the box lies 4 px inside it. Scaled results are
    // truncated, so the height of 22 becomes 27, not 27.5.
    EXPECT_EQ(window->textBoxRect.x, static_cast<int>(1.25f * (r.x - 10 + 4)));
    EXPECT_EQ(window->textBoxRect.y, static_cast<int>(1.25f * (r.y + 90 + 4)));
    EXPECT_EQ(window->textBoxRect.width, static_cast<int>(1.25f * (r.width + 20 - 8)));
    EXPECT_EQ(window->textBoxRect.height, static_cast<int>(1.25f * 22));
    const int high = controlOf(ControlKind::Layer, LayerRow::VelHigh);
    const LogicalRect v = panel->controls[high].rect;
    panel->beginValueEntry(high);   // replaces the open entry
    EXPECT_EQ(panel->valueEntryControl, high);
    // A velocity control has no strip below it: the box lies on the control itself, 4 px in from
    // its edges.
    EXPECT_EQ(window->textBoxRect.y, static_cast<int>(1.25f * (v.y + 4)));
    EXPECT_EQ(window->textBoxRect.height, static_cast<int>(1.25f * (v.height - 8)));
    // Toggles and stepped rows take no typed value.
    panel->commitTextEdit(false);
    // The previous entry was closed first; otherwise its mode would still be set and hide whether
    // this one was refused.
    for (int row : {LayerRow::Model, LayerRow::NoiseType}) {
        panel->beginValueEntry(controlOf(ControlKind::Layer, row));
        EXPECT_EQ(panel->textEditMode, TextEntryMode::None);
    }
}

// Under a knob of the first or last column the strip would reach past the controls box: it moves
// inwards, so the box stays 4 px inside the strip and the strip inside the box's edge.
TEST_F(TextEntry, EveryValueBoxStaysInsideTheControlsBox) {
    openPanel();
    for (int percent : {100, 125, 200}) {
        panel->setScalePercent(percent);
        const float s = panel->scale();
        int boxes = 0, moved = 0;
        for (int t : {Tab::Quick, Tab::Sound, Tab::Pad, Tab::Master}) {
            showTab(t);
            for (std::size_t i = 0; i < panel->controls.size(); ++i) {
                const int control = static_cast<int>(i);
                panel->commitTextEdit(false);
                panel->beginValueEntry(control);
                // Controls that take no typed value open nothing. The cancel above makes sure that
                // the mode read here belongs to this control.
                if (panel->textEditMode != TextEntryMode::TypedValue) continue;
                ++boxes;
                const DeviceRect b = window->textBoxRect;
                SCOPED_TRACE("tab " + std::to_string(t) + " control " + std::to_string(control));
                // 8 px is the 4 px of the box inside the strip plus 4 px of the strip inside the
                // controls box. The spare pixel allows for truncation.
                EXPECT_GE(b.x, static_cast<int>(s * (kControlsBox.x + 8)) - 1);
                EXPECT_LE(b.x + b.width, static_cast<int>(std::ceil(s * (kControlsBox.x + kControlsBox.width - 8))));
                EXPECT_LE(b.y + b.height, static_cast<int>(std::ceil(s * (kControlsBox.y + kControlsBox.height))));
                const LogicalRect knob = panel->controls[i].rect;
                if (panel->controls[i].style != ControlStyle::VelocityBox) {
                    // The strip's width + 20 less 4 px on both sides: a box at the edge is
                    // shifted, never narrowed.
                    EXPECT_EQ(b.width, static_cast<int>(s * (knob.width + 12)));
                    // Without a shift the box starts at knob.x - 10 + 4.
                    moved += b.x != static_cast<int>(s * (knob.x - 6));
                }
            }
        }
        // Guards against passing because hardly any control opened a box.
        EXPECT_GT(boxes, 40);
        EXPECT_GT(moved, 0);   // the edge columns
        panel->commitTextEdit(false);
    }
    panel->setScalePercent(100);
}

TEST_F(TextEntry, APressAnywhereAppliesTheTypedTextFirst) {
    openPanel();
    mouse.clickButton(Button::PadName);
    window->textBoxText = L"Pressed";
    const LogicalRect cell = padCellRect(7);
    mouse.click(cell.x + 10, cell.y + 10);   // applied to pad 1, then pad 8 is selected
    // Had the selection moved first, the name would have landed on pad 8.
    EXPECT_STREQ(kit().pads[0].name, "Pressed");
    EXPECT_EQ(panel->selectedPad, 7);
    EXPECT_EQ(panel->textEditMode, TextEntryMode::None);
}

TEST_F(TextEntry, SaveKitAsSplitsCategoryAndName) {
    openPanel();
    blockLibrary();
    host.clearCalls();
    enter(TextEntryMode::SaveKitAs, L" Rock / My Beat ");
    // Name and category are taken over although writing the file fails, so the kit counts as
    // changed while the message reports the failure.
    EXPECT_STREQ(kit().name, "My Beat");
    EXPECT_EQ(kit().category, 2);
    EXPECT_EQ(panel->libraryCategory, "Rock");
    ASSERT_EQ(window->messages.size(), 1u);
    EXPECT_EQ(window->messages[0], L"The kit could not be saved in Documents/Tumbrello/Kits.");
    EXPECT_EQ(host.count("markDirty"), 1);
    EXPECT_TRUE(host.noCallUnderLock());
    // Without a name nothing is saved and nothing said; without any text nothing at all.
    for (const wchar_t* typed : {L"Jazz/", L"Jazz/   ", L""}) {
        // A category without a name must not be half applied: Rock stays, not Jazz.
        enter(TextEntryMode::SaveKitAs, typed);
        EXPECT_STREQ(kit().name, "My Beat");
        EXPECT_EQ(panel->libraryCategory, "Rock");
    }
    EXPECT_EQ(window->messages.size(), 1u);
    // A name longer than the kit's field is cut.
    enter(TextEntryMode::SaveKitAs, L"A/" + std::wstring(40, L'n'));
    EXPECT_EQ(std::strlen(kit().name), 31u);
    // Only the name is cut; the category before the slash is still split off whole.
    EXPECT_EQ(panel->libraryCategory, "A");
}

TEST_F(TextEntry, ANewCategoryThatCannotBeMadeIsReported) {
    openPanel();
    blockLibrary();
    const int category = kit().category;
    // A lone slash is text without a usable name and is reported like a folder that cannot be
    // made. Only an empty text, tried after the loop, stays silent.
    for (const wchar_t* typed : {L"Live Sets", L"/"}) {
        enter(TextEntryMode::NewCategory, typed);
        EXPECT_EQ(window->messages.back(), L"The category could not be made in Documents/Tumbrello/Kits.");
        EXPECT_EQ(kit().category, category);
        EXPECT_EQ(panel->libraryCategory, "");
    }
    enter(TextEntryMode::NewCategory, L"");
    EXPECT_EQ(window->messages.size(), 2u);
}

TEST_F(TextEntry, ASoundIsSavedUnderItsCategoryWhileThePadKeepsItsName) {
    host.engine.applyKit(buildBuiltinKit(0));
    openPanel();
    fakePlatform().documentsFolder = scratch.text("");
    const std::string padName = kit().pads[0].name;
    enter(TextEntryMode::SaveSoundAs, L"Snares/Tight");
    EXPECT_TRUE(window->messages.empty());
    DrumPad saved;
    ASSERT_TRUE(readSoundFile(scratch.text("Tumbrello/Sounds/Snares/Tight.tumbpad"), saved));
    // The file carries the typed name, while the pad in the kit keeps its own, checked below.
    EXPECT_STREQ(saved.name, "Tight");
    EXPECT_EQ(std::memcmp(saved.layers, kit().pads[0].layers, sizeof saved.layers), 0);
    EXPECT_EQ(kit().pads[0].name, padName);
    enter(TextEntryMode::SaveSoundAs, L"Loose");   // no category: the sounds folder itself
    EXPECT_TRUE(readSoundFile(scratch.text("Tumbrello/Sounds/Loose.tumbpad"), saved));
    // Failures: a folder that cannot be made, or no Documents folder at all (never the root).
    std::filesystem::remove_all(scratch.at("Tumbrello"));
    // Works only once the folder made by the saves above is gone, as a file cannot take the name
    // of an existing folder.
    blockLibrary();
    enter(TextEntryMode::SaveSoundAs, L"Snares/Tight");
    fakePlatform().documentsFolder = "";
    enter(TextEntryMode::SaveSoundAs, L"Snares/Tight");
    ASSERT_EQ(window->messages.size(), 2u);
    EXPECT_EQ(window->messages[1], L"The sound could not be saved in Documents/Tumbrello/Sounds.");
    // Without a name nothing is saved.
    enter(TextEntryMode::SaveSoundAs, L"Snares/");
    EXPECT_EQ(window->messages.size(), 2u);
}

TEST_F(TextEntry, AHostClosingThePanelDuringAMessageEndsThePressQuietly) {
    openPanel();
    blockLibrary();
    // A shared copy of the flag, so it can still be read after the window is gone.
    const std::shared_ptr<bool> alive = window->alive;
    DrumPanelImpl* p = panel;
    panel->beginTextEntry(TextEntryMode::SaveKitAs, L"", fixedButtonRect(Button::PadName));
    window->textBoxText = L"Rock/Gone";
    // Runs while the failure message is up, so the panel is closed in the middle of its own mouse
    // handler.
    window->duringModal = [&] { p->close(); };
    panel = nullptr;   // the host lets go of it when it calls close
    const LogicalRect cell = padCellRect(3);
    // The press first applies the open entry; the save fails, the message appears and the panel
    // closes. On the way back the handler must touch none of its members, and p is not used after
    // this.
    p->onMouseDown(cell.x + 5, cell.y + 5, false, false, false);
    EXPECT_FALSE(*alive);
    // The name was set before the message came up, and the kit belongs to the host's engine, so it
    // outlives the panel.
    EXPECT_STREQ(kit().name, "Gone");
    EXPECT_TRUE(kit().pads[3].isEmpty());
}

}  // namespace
