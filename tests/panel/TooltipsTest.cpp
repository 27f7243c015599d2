// Hint texts: every element has one, samples equal the panel's own texts on each host kind, and
// lines too wide for the hint box are cut at a character with an ellipsis.
#include "engine/BuiltinKits.h"
#include "panel/HintText.h"
#include "panel/Utf8Text.h"
#include "tests/panel/support/PanelFixture.h"

#include <cstring>

namespace {

// Checks the hint text of the panel's elements and how it is fitted into the hint box. The
// Tooltips tests open a panel on a fake host, build the layout of a tab, set hoverId and compare
// getHoverText() with fixed texts or with the panel's own value formatting. Control ids are
// indices into the current layout, so a tab must be shown before its controls are looked up. The
// HintText tests call the fitting functions directly, with simple measures whose widths can be
// worked out by hand. The last test joins the two and fits the hints of all tabs and host kinds.
constexpr HostKind kHostKinds[] = {HostKind::Standalone, HostKind::Vst3Like, HostKind::FlLike};

class Tooltips : public PanelFixture {
protected:
    // Rebuilding the layout refills the control list, so an index taken on one tab may mean
    // another control, or none, after a switch. Look controls up again after each call.
    void showTab(int t) {
        panel->tab = t;
        panel->buildLayout();
    }
    // Asks the panel for the text at the moment of the call, so a value written to the kit just
    // before is already in it. hoverId stays on this element afterwards.
    std::wstring hintOf(int id) {
        panel->hoverId = id;
        return panel->getHoverText();
    }
    // Uses the parameter's own formatter, so the expected text follows a change of units or
    // decimals in the parameter table. The formatter writes UTF-8 and hints are wide strings,
    // hence the decoding.
    std::wstring formatted(const ParamInfo& info, float value) {
        char buffer[48];
        info.formatValue(value, buffer, sizeof buffer);
        return decodeUtf8(buffer);
    }
    // The layer whose values the hints show on a newly opened panel. Tests write to it directly,
    // which makes no undo step and needs no tick.
    DrumLayer& layer() { return host.engine.kit.pads[0].layers[0]; }
    // The hint of every element on every tab of every kind of host: visit(tab, id, text).
    template <class Visit>
    void forEveryHint(Visit&& visit) {
        for (HostKind kind : kHostKinds) {
            // The host kind and the kit are set before the panel opens, so the panel is built for
            // them from the start.
            configureHost(host, kind);
            host.engine.applyKit(buildBuiltinKit(3));
            openPanel();
            for (int t : {Tab::Sound, Tab::Pad, Tab::Master, Tab::Quick, Tab::Flair}) {
                showTab(t);
                // The list is made anew for each tab because the number of controls differs
                // between tabs.
                std::vector<int> ids = {ElementId::None, ElementId::Waveform, ElementId::GrooveStrip};
                for (std::size_t i = 0; i < panel->controls.size(); ++i) ids.push_back(static_cast<int>(i));
                for (int c = 0; c < kCellsPerBank; ++c) ids.push_back(ElementId::FirstPadCell + c);
                // Takes in buttons that the current tab doesn't show, so a hint has to exist for
                // them as well.
                for (int b = 0; b < kButtonCount; ++b) ids.push_back(ElementId::FirstButton + b);
                for (int id : ids) visit(t, id, hintOf(id));
            }
        }
    }
};

TEST_F(Tooltips, EveryElementHasAHintOnEveryTabAndHost) {
    forEveryHint([&](int t, int id, const std::wstring& text) {
        EXPECT_FALSE(text.empty()) << "tab " << t << " id " << id;
        // A heading, and for controls a description after the line feed.
        if (id >= 0 && id < ElementId::FirstPadCell) {
            const std::size_t feed = text.find(L'\n');
            // ASSERT leaves just the lambda, not the test: a control without a line feed skips its
            // remaining check, and the elements after it are still visited.
            ASSERT_NE(feed, std::wstring::npos) << id;
            EXPECT_NE(text.find(L": "), std::wstring::npos);
        }
    });
}

TEST_F(Tooltips, ControlHintsFollowCaptionValueAndDescription) {
    openPanel();
    showTab(Tab::Sound);
    layer().values[LayerRow::Tune] = 55.0f;
    EXPECT_EQ(hintOf(controlOf(ControlKind::Layer, LayerRow::Tune)),
              L"Tune: " + formatted(layerParams[LayerRow::Tune], 55.0f) +
                  L"\nThe pitch the body settles on. For a cymbal: its size, smaller to the right.");
    // Rows 10 and 11 follow the model; a Model beyond the table counts as Cymbal.
    const int charRow = controlOf(ControlKind::Layer, LayerRow::Char);
    for (float model : {10.0f, 12.0f}) {
        layer().values[LayerRow::Model] = model;
        const std::wstring text = hintOf(charRow);
        // Compares the caption alone, as the value behind it is not what the model decides.
        EXPECT_EQ(text.substr(0, 6), L"Wash: ");
        // Everything behind the first line feed is the description. If there were no line feed,
        // npos + 1 would wrap to 0 and the whole text would be compared, which fails as it should.
        EXPECT_EQ(text.substr(text.find(L'\n') + 1),
                  L"How much the highs swell in after the stick lands: a ride's ping to the left, "
                  L"a crash's wash to the right.");
    }
    layer().values[LayerRow::Model] = 6;   // Bar
    const std::wstring bar = hintOf(controlOf(ControlKind::Layer, LayerRow::Spread));
    EXPECT_EQ(bar.substr(bar.find(L'\n') + 1),
              L"Where the mallet strikes: the end to the left, the middle to the right.");
    EXPECT_EQ(bar.substr(0, 10), L"Position: ");
    // The upper end of the velocity range carries the caption of the whole range, and its
    // description is worded as the end of a sentence, with leading dots.
    const std::wstring low = hintOf(controlOf(ControlKind::Layer, LayerRow::VelHigh));
    EXPECT_EQ(low.substr(0, 11), L"Vel range: ");
    EXPECT_EQ(low.substr(low.find(L'\n') + 1), L"...up to this strength.");

    showTab(Tab::Quick);
    // QUICK gives some parameters a caption of its own: the pad's reverb send reads "Room" here,
    // and the tone of all layers reads "Bright". The value still comes from the same text the knob
    // shows.
    const std::wstring room = hintOf(controlOf(ControlKind::Pad, PadRow::Reverb));
    EXPECT_EQ(room, L"Room: " + panel->controlValueText(controlOf(ControlKind::Pad, PadRow::Reverb)) +
                        L"\nSend to the reverb bus.");
    EXPECT_EQ(hintOf(controlOf(ControlKind::Aggro, 0)),
              L"Aggro: 50\nThe whole kit: 50 as made, down mellow, up driven and clipped.");
    const std::wstring bright = hintOf(controlOf(ControlKind::AllLayers, LayerRow::Tone));
    EXPECT_EQ(bright.substr(0, 8), L"Bright: ");
    EXPECT_EQ(bright.substr(bright.find(L'\n') + 1),
              L"Darker and softer to the left, brighter and harder to the right.");

    showTab(Tab::Master);
    // The master's caption is longer, so it can't be mistaken for the pad's send to the same
    // effect.
    const int size = controlOf(ControlKind::Master, MasterRow::ReverbSize);
    EXPECT_EQ(hintOf(size), L"Reverb size: " + panel->controlValueText(size) + L"\nThe size of the room.");
    showTab(Tab::Pad);
    const int filter = controlOf(ControlKind::Pad, PadRow::Filter);
    EXPECT_EQ(hintOf(filter),
              L"Filter: Off\nThe pad's filter: off, low pass, band pass or high pass.");
}

TEST_F(Tooltips, HostKindsChangeNotesOutputsAndRouting) {
    struct Case { HostKind kind; const wchar_t* banks; const wchar_t* output; const wchar_t* routing; const wchar_t* firstNote; };
    // The same note is named two octaves higher in FL-like hosts, so C3 becomes C5. These hosts
    // also speak of mixer tracks where the others speak of outputs, and the standalone app, with
    // its single output, says so instead of offering a choice.
    const Case cases[] = {
        {HostKind::Standalone, L"C3 to D#4", L"The app has one output: pads play on Main.",
         L"Sends pads to their own outputs.", L"C3"},
        {HostKind::Vst3Like, L"C3 to D#4", L"The output this pad plays on.",
         L"Sends pads to their own outputs.", L"C3"},
        {HostKind::FlLike, L"C5 to D#6",
         L"The mixer track this pad plays on, counted from the channel's own track.",
         L"Sends pads to their own mixer tracks,\ncounted from this channel's track.", L"C5"},
    };
    for (const Case& c : cases) {
        configureHost(host, c.kind);
        openPanel();
        // Asked of the third bank's button, yet the text names bank A's notes: the four buttons
        // share one hint.
        EXPECT_EQ(hintOf(ElementId::FirstButton + Button::BankA + 2),
                  std::wstring(L"Four banks of 16 pads. Bank A plays notes ") + c.banks +
                      L",\nB, C and D the next 16 notes each.");
        EXPECT_EQ(hintOf(ElementId::FirstButton + Button::Routing), c.routing);
        const std::wstring general =
            std::wstring(L"Drag a knob up or down. Shift is finer, a double-click resets.\n"
                         L"Ctrl+click types a value. Bank A plays the notes from ") +
            c.firstNote + L" up.";
        // No hovered element, or one without a hint of its own, falls back to the general hint.
        // The hint box itself is among them, so pointing at it replaces the text being read.
        for (int id : {ElementId::None, ElementId::FirstButton + Button::NextKit,
                       ElementId::FirstButton + Button::TabPad, ElementId::FirstButton + Button::Mute,
                       ElementId::FirstButton + Button::HintBox}) {
            EXPECT_EQ(hintOf(id), general) << id;
        }
        showTab(Tab::Pad);
        const std::wstring output = hintOf(controlOf(ControlKind::Pad, PadRow::Output));
        EXPECT_EQ(output.substr(output.find(L'\n') + 1), c.output);
    }
}

// The bank and general hints name the notes bank A's first and last pads play, as the pad cells
// do, in the host's octave naming.
TEST_F(Tooltips, NoteNamesFollowThePadNotes) {
    // Where the pads' notes come from: the kit as built, all pads numbered upwards from one note,
    // or notes written to single pads.
    enum class Notes { Default, GeneralMidi, OwnNotes };
    struct Case { HostKind kind; Notes notes; const wchar_t* first; const wchar_t* last; };
    // With 60 named C3, note 36 is C1 and pad 16 plays 36 + 15 = 51, which is D#2. FL-like hosts
    // name 60 as C5, so the same two notes read C3 and D#4.
    const Case cases[] = {
        {HostKind::Standalone, Notes::Default, L"C3", L"D#4"},
        {HostKind::Standalone, Notes::GeneralMidi, L"C1", L"D#2"},
        {HostKind::Vst3Like, Notes::GeneralMidi, L"C1", L"D#2"},
        {HostKind::FlLike, Notes::GeneralMidi, L"C3", L"D#4"},
        {HostKind::Standalone, Notes::OwnNotes, L"D1", L"A#-2"},
        {HostKind::FlLike, Notes::OwnNotes, L"D3", L"A#0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(encodeUtf8(std::wstring(c.first) + L" " + c.last));
        configureHost(host, c.kind);
        // Applies the kit again for every case, otherwise the notes set by the case before would
        // still be there.
        host.engine.applyKit(buildBuiltinKit(0));
        openPanel();
        // Goes through the panel and therefore has to come after openPanel().
        if (c.notes == Notes::GeneralMidi) panel->setPadNotes(36);
        if (c.notes == Notes::OwnNotes) {
            // Changes the first and the last pad of bank A only, because the hint names no others.
            // The last note may lie below the first, as the hint doesn't sort them.
            host.engine.kit.pads[0].values[PadRow::Note] = 38.0f;
            // 10.7 becomes 10, an A#. Rounding would give 11, a B, and the hint would disagree
            // with the cell.
            host.engine.kit.pads[15].values[PadRow::Note] = 10.7f;   // shown truncated, as its cell
        }
        EXPECT_EQ(hintOf(ElementId::FirstButton + Button::BankA + 1),
                  std::wstring(L"Four banks of 16 pads. Bank A plays notes ") + c.first + L" to " + c.last +
                      L",\nB, C and D the next 16 notes each.");
        EXPECT_EQ(hintOf(ElementId::None),
                  std::wstring(L"Drag a knob up or down. Shift is finer, a double-click resets.\n"
                               L"Ctrl+click types a value. Bank A plays the notes from ") +
                      c.first + L" up.");
        // The pad's own name must agree with the hint, so both have to follow the same octave
        // naming.
        EXPECT_EQ(panel->padNoteName(0), c.first);
    }
}

TEST_F(Tooltips, FixedElementsSayWhatTheyDo) {
    openPanel();
    struct Case { int id; const wchar_t* text; };
    // Ids with an offset, such as the tenth pad cell or the third layer button, show that the text
    // holds beyond the first element of a group. The groove strip's entry expects that no groove
    // is chosen yet.
    const Case cases[] = {
        {ElementId::FirstPadCell + 9,
         L"Click a pad to hear and select it: higher up is harder.\nDrag it onto another pad to swap them. "
         L"Right-click for more."},
        {ElementId::Waveform, L"The selected pad's hit.\nDrag it out of the window to get it as a WAV file."},
        {ElementId::GrooveStrip, L"Grooves are drum patterns for every kit.\nClick to pick one."},
        {ElementId::FirstButton + Button::Undo, L"Undo: takes back the last change to the kit, fifty steps deep."},
        {ElementId::FirstButton + Button::Redo, L"Redo: brings back what Undo took away."},
        {ElementId::FirstButton + Button::PadName, L"The selected pad. Click to rename it."},
        {ElementId::FirstButton + Button::FlairOnOff,
         L"Switches Flair on and off. Off, the groove plays as it was written."},
        {ElementId::FirstButton + Button::FlairCell0 + 6,
         L"Where in the bar it sits: at the start, in the middle or at the end.\n"
         L"Click for the next choice, right-click for the one before."},
        {ElementId::FirstButton + Button::FxDry + 3,
         L"FX states: Dry has no reverb, echo or bus compression. Room, Mix and Big add more space and glue.\n"
         L"AGGRO works in all four. Knobs you turn on MASTER and PAD are kept in the state you are in."},
        {ElementId::FirstButton + Button::Layer1 + 2,
         L"Up to four layers for each pad, each with its own sound and velocity range.\n"
         L"Right-click to copy, paste or split the velocity evenly."},
        {ElementId::FirstButton + Button::KitName,
         L"Kits: 15 drum kits, 8 percussion kits and your own, in categories.\n"
         L"Drop a kit, category or sound file on the window to add it."},
    };
    for (const Case& c : cases) EXPECT_EQ(hintOf(c.id), c.text) << c.id;
    // Must come after the table: once a groove is set, the strip's hint changes from an invitation
    // to pick one to how it can be dragged out.
    panel->setGroove(panel->findFirstGrooveOfKit());
    EXPECT_EQ(hintOf(ElementId::GrooveStrip),
              L"The groove, one row for each pad it plays.\n"
              L"Drag it out of the window to get it as a MIDI file with this kit's notes.");
}

// A measure for tests: every unit is 10 px, so cuts are easy to predict.
float tenPerUnit(std::wstring_view text) { return 10.0f * static_cast<float>(text.size()); }

// The ellipsis counts towards the width, and a cut must not split what a reader sees as one
// character: a surrogate pair, or a letter with a combining accent.
TEST(HintText, LinesTooWideEndWithAnEllipsisAtACharacter) {
    struct Case { std::wstring line; float width; std::wstring fitted; };
    const std::wstring pair = {wchar_t(0xD83E), wchar_t(0xDD41)};   // a drum: one character
    // At 70 px there is room for seven units, six of the text and the ellipsis. At 50 px the
    // fourth unit would be the blank, which is dropped, so the result is shorter than the room
    // allows. "abe" with its accent takes four units and needs 50 px with the ellipsis; at 40 px
    // the bare "e" would fit, but it goes together with its accent. At 5 px not even the ellipsis
    // fits, and it is returned all the same.
    const Case cases[] = {
        {L"Short", 50, L"Short"},
        {L"Exactly", 70, L"Exactly"},
        {L"Too long here", 70, L"Too lo\u2026"},
        {L"Too long here", 60, L"Too l\u2026"},
        {L"Too long here", 50, L"Too\u2026"},        // no blank before the ellipsis
        {L"ab" + pair + L"cd", 50, L"ab" + pair + L"\u2026"},
        {L"ab" + pair + L"cd", 40, L"ab\u2026"},      // never half of the pair
        {L"abe\u0301xyz", 50, L"abe\u0301\u2026"},
        {L"abe\u0301xyz", 40, L"ab\u2026"},          // the accent stays with its letter
        {L"Wide", 5, L"\u2026"},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        const std::wstring got = fitLineToWidth(c.line, c.width, tenPerUnit);
        EXPECT_EQ(got, c.fitted) << encodeUtf8(c.line) << " at " << c.width;
    }
}

// Half the size per character: the estimate the logic tests measure with.
float halfSizePerUnit(std::wstring_view text, float size) { return estimatedTextWidth(text, size); }

TEST(HintText, LinesTooWideAreDrawnSmallerBeforeTheyAreCut) {
    // 452 px of room; at 13.5 px a unit is 6.75 px wide, at the smallest size (11.5) 5.75 px.
    struct Case { std::size_t units; float size; float fittedSize; std::size_t keptUnits; };
    // Sizes go down in steps of 0.25 until the line fits. 70 units take 455 px at 13 and 446.25 px
    // at 12.75, so 12.75 is chosen. The lowest size is the last step not below 85 % of the start:
    // 11.475 gives 11.5 and 10.625 gives 10.75. A line of 79 units would take 454.25 px at 11.5,
    // so it keeps 77, and with the ellipsis fills 78 units or 448.5 px.
    const Case cases[] = {
        {60, 13.5f, 13.5f, 60},     // fits as it is
        {66, 13.5f, 13.5f, 66},     // 445.5 px
        {67, 13.5f, 13.25f, 67},    // 452.25 px at 13.5, 443.75 at 13.25
        {70, 13.5f, 12.75f, 70},
        {78, 13.5f, 11.5f, 78},     // 448.5 px at the smallest size
        {79, 13.5f, 11.5f, 77},     // cut there: 77 units and the ellipsis
        {200, 13.5f, 11.5f, 77},
        {84, 12.5f, 10.75f, 84},    // the detail line's smallest size: 85 % of 12.5, in steps
        {85, 12.5f, 10.75f, 83},
    };
    for (const Case& c : cases) {
        const std::wstring line(c.units, L'x');
        const FittedLine fitted = fitLineBySize(line, kHintLineWidth, c.size, halfSizePerUnit);
        SCOPED_TRACE(std::to_string(c.units) + " units at " + std::to_string(c.size));
        // An exact comparison is fine here, as quarter steps have no rounding error in a float.
        EXPECT_EQ(fitted.size, c.fittedSize);
        EXPECT_EQ(fitted.cut, c.keptUnits < c.units);
        EXPECT_EQ(fitted.text.substr(0, c.keptUnits), line.substr(0, c.keptUnits));
        // The ellipsis is a single unit, so a cut line is one longer than what it keeps.
        EXPECT_EQ(fitted.text.size(), c.keptUnits + (fitted.cut ? 1 : 0));
        EXPECT_LE(halfSizePerUnit(fitted.text, fitted.size), kHintLineWidth);
        EXPECT_GE(fitted.size, kSmallestTextShare * c.size);
        // The largest size that fits: a step more would not.
        if (!fitted.cut && fitted.size < c.size) {
            EXPECT_GT(halfSizePerUnit(line, fitted.size + kTextSizeStep), kHintLineWidth);
        }
    }
    // An empty line has no width to fit and must come back empty, without an ellipsis.
    EXPECT_EQ(fitLineBySize(L"", kHintLineWidth, 13.5f, halfSizePerUnit).text, L"");
}

TEST_F(Tooltips, EveryHoverTextFitsTheHintBoxOnceFitted) {
    // Counts how many lines were made smaller or cut, so the test can tell at the end whether the
    // real hints reached those cases at all.
    int smaller = 0, cut = 0;
    forEveryHint([&](int, int id, const std::wstring& text) {
        const HintLines lines = fitHintLines(text, kHintLineWidth, halfSizePerUnit);
        const std::size_t feed = text.find(L'\n');
        for (const FittedLine* line : {&lines.heading, &lines.detail}) {
            // A hint without a line feed has no detail line, so there is nothing to measure.
            if (line->text.empty()) continue;
            EXPECT_LE(halfSizePerUnit(line->text, line->size), kHintLineWidth) << id;
            // The heading and the detail line start from different sizes, so each is compared with
            // its own. A line that was cut has been made smaller first and is counted in both.
            smaller += line->size < (line == &lines.heading ? kHintHeadingSize : kHintDetailSize);
            cut += line->cut;
        }
        // Whatever is not cut is the text itself.
        if (!lines.heading.cut) {
            // Without a line feed, feed is npos and substr takes the whole text, which is then the
            // heading.
            EXPECT_EQ(lines.heading.text, text.substr(0, feed)) << id;
        }
        // The check for npos is needed here: npos + 1 wraps to 0, and an empty detail line would
        // be compared with the whole text.
        if (!lines.detail.cut && feed != std::wstring::npos) {
            EXPECT_EQ(lines.detail.text, text.substr(feed + 1)) << id;
        }
    });
    // If all hints fitted at full size, the checks above would pass without having tried shrinking
    // or cutting. When texts are shortened so far that one of these fails, it is the coverage that
    // was lost, not the fitting.
    EXPECT_GT(smaller, 0);
    EXPECT_GT(cut, 0);
}

}  // namespace
