// The groove menu (grooves by genre and style, speed, swing, feel) and the Flair grid cells.
#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"
#include "panel/DrumPanelImpl.h"
#include "panel/Utf8Text.h"
#include "panel/menus/MenuBuild.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {

struct Choice {
    const wchar_t* text;
    float value;
};
constexpr std::array<const wchar_t*, 3> kSpeedTexts = {L"Half speed", L"Normal", L"Double speed"};
// The position in the list is also the offset of the menu id, and showGrooveMenu uses it to index
// back into the list. Its range checks use the literal sizes 5 for swing and 4 for feel, so adding
// a choice means changing them too.
constexpr std::array<Choice, 5> kSwingChoices = {{
    {L"As written", 99.0f}, {L"Straight", 0.0f}, {L"Light", 0.12f}, {L"Medium", 0.22f},
    {L"Heavy (triplets)", 1.0f / 3.0f},
}};
constexpr std::array<Choice, 4> kFeelChoices = {{
    {L"As written", 99.0f}, {L"Tight (machine)", 0.0f}, {L"Human", 0.6f}, {L"Loose", 1.3f},
}};

// Flair cell choices per column: how often, how long, where, amount in percent.
constexpr std::array<int, 5> kHowOftenChoices = {0, 1, 2, 4, 8};
// In sixteenths of a four-beat bar, as flairCellText shows them: 4 is one beat, 16 the whole bar.
constexpr std::array<int, 4> kHowLongChoices = {2, 4, 8, 16};
// Start, middle and end of the bar, in that order.
constexpr std::array<int, 3> kWhereChoices = {0, 1, 2};
constexpr std::array<int, 4> kAmountChoices = {25, 50, 75, 100};
constexpr LogicalRect kFlairGridArea{492, 76, 528, 496};

// The tick uses exact float equality. That works for values showGrooveMenu stored, as they come
// from the same tables; any other value leaves all items unticked.
template <std::size_t N>
std::vector<MenuItem> choiceItems(const std::array<Choice, N>& choices, int firstId, float current) {
    std::vector<MenuItem> items;
    for (std::size_t k = 0; k < N; ++k) {
        items.push_back(menuItem(firstId + static_cast<int>(k), choices[k].text, choices[k].value == current));
    }
    return items;
}

// Rounds to whole percent so that a stored 0.75 equals the 75 in kAmountChoices.
int percentOf(float amount) { return static_cast<int>(std::lround(amount * 100.0f)); }

// The next choice d steps away from the current one (the first when the value is not a choice).
template <std::size_t N>
int steppedChoice(const std::array<int, N>& choices, int current, int d) {
    // A value not in the list counts as index 0 and is stepped from there: howOften 3 with d = 1
    // gives 1, the second choice.
    int k = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (choices[i] == current) k = static_cast<int>(i);
    }
    const int n = static_cast<int>(N);
    // In C++ the remainder of a negative number is negative, hence the added n: from index 0 with
    // d = -1 and n = 5, -1 becomes 4, the last choice.
    return choices[static_cast<std::size_t>(((k + d) % n + n) % n)];
}

}  // namespace

std::vector<MenuItem> DrumPanelImpl::addGrooveItems(int currentGrooveId, int genre) {
    std::vector<MenuItem> items;
    const int first = firstGrooveOfGenre(genre);
    if (first < 0) return items;
    // Every style's main row comes before its variations, all within the genre's rows: one pass,
    // each variation going into the submenu of its style's slot.
    std::array<int, kGrooveSlotsPerGenre> styleItem;
    styleItem.fill(-1);
    const std::span<const GrooveInfo> table = grooveTable();
    // Stops at the first row of another genre, so a genre's rows must be contiguous in the table.
    for (std::size_t r = static_cast<std::size_t>(first); r < table.size() && table[r].genre == genre; ++r) {
        const GrooveInfo& row = table[r];
        // The id carries the row's index in the table, not the groove's own id; showGrooveMenu
        // turns it back into a row.
        const int id = GrooveMenuId::FirstGroove + static_cast<int>(r);
        const bool current = row.id == currentGrooveId;
        // A row with a negative baseId belongs to no style and becomes a direct item without a
        // submenu.
        if (row.baseId < 0) {
            items.push_back(menuItem(id, decodeUtf8(row.name), current));
            continue;
        }
        const int slot = grooveSlotOf(row.baseId);
        // Must come before slot is used as an index: the slot of a base in another genre would
        // point at an unrelated style here.
        if (grooveGenreOf(row.baseId) != genre) continue;
        // A row that is its own base opens the style's submenu and then continues below, so it is
        // also the first child of that submenu.
        if (row.baseId == row.id) {
            MenuItem style = menuItem(0, decodeUtf8(row.name));
            style.children.reserve(16);
            // An index is kept rather than a pointer because items may reallocate as it grows.
            styleItem[static_cast<std::size_t>(slot)] = static_cast<int>(items.size());
            items.push_back(std::move(style));
        }
        const int at = styleItem[static_cast<std::size_t>(slot)];
        if (at < 0) continue;   // a variation without its style row has no place
        MenuItem& style = items[static_cast<std::size_t>(at)];
        style.children.push_back(menuItem(id, decodeUtf8(row.variationName), current));
        // The style is ticked as soon as one of its children is the current groove, so the choice
        // shows without opening the submenu.
        style.checked = style.checked || current;
    }
    return items;
}

// Builds the menu from the view alone and does not touch the engine. The grooves of the current
// built-in kit are listed directly in the menu, those of the other kits in one submenu each.
std::vector<MenuItem> buildGrooveMenu(const GrooveMenuView& view) {
    std::vector<MenuItem> menu;
    menu.reserve(40);
    menu.push_back(menuItem(GrooveMenuId::NoGroove, L"No groove", view.grooveId < 0));
    menu.push_back(menuSeparator());
    std::vector<MenuItem> speeds;
    for (int k = 0; k < 3; ++k) {
        speeds.push_back(menuItem(GrooveMenuId::FirstSpeed + k, kSpeedTexts[static_cast<std::size_t>(k)], view.speed == k));
    }
    MenuItem speed = menuItem(0, L"Speed");
    speed.children = std::move(speeds);
    menu.push_back(std::move(speed));
    MenuItem swing = menuItem(0, L"Swing");
    swing.children = choiceItems(kSwingChoices, GrooveMenuId::FirstSwing, view.swing);
    menu.push_back(std::move(swing));
    MenuItem feel = menuItem(0, L"Feel");
    feel.children = choiceItems(kFeelChoices, GrooveMenuId::FirstFeel, view.feel);
    menu.push_back(std::move(feel));
    menu.push_back(menuSeparator());
    if (view.builtinRow >= 0) {
        std::vector<MenuItem> own = DrumPanelImpl::addGrooveItems(view.grooveId, view.builtinRow);
        for (MenuItem& item : own) menu.push_back(std::move(item));
        menu.push_back(menuSeparator());
    }
    forEachBuiltinKit([&](int row, bool newKind) {
        // The separator is added before the current kit is skipped, so a group keeps its border
        // even when that kit is its first.
        if (newKind) menu.push_back(menuSeparator());
        if (row == view.builtinRow) return;
        menu.push_back(submenu(decodeUtf8(builtinKits[row].name), DrumPanelImpl::addGrooveItems(view.grooveId, row)));
    });
    return menu;
}

// Falls back twice: without a built-in kit genre 0 is used, and a genre without grooves gives the
// first row of the table. The table must not be empty.
int DrumPanelImpl::findFirstGrooveOfKit() const {
    const int row = currentBuiltinIndex();
    const int first = firstGrooveOfGenre(row < 0 ? 0 : row);
    const std::span<const GrooveInfo> table = grooveTable();
    return table[static_cast<std::size_t>(first < 0 ? 0 : first)].id;
}

void DrumPanelImpl::showGrooveMenu() {
    if (!window) return;
    GrooveMenuView view;
    view.builtinRow = currentBuiltinIndex();
    view.grooveId = engine->groove.id;
    view.speed = engine->speed;
    view.swing = engine->swing;
    view.feel = engine->feel;
    const std::vector<MenuItem> menu = buildGrooveMenu(view);
    const LogicalRect button = buttonRects[Button::GrooveName];
    int chosen = 0;
    // The button's logical position is multiplied by uiScale to open the menu just below it in
    // device pixels. If runModal returns false, nothing is changed.
    if (!runModal([&] {
            chosen = window->showPopupMenu(menu, static_cast<int>(uiScale * button.x),
                                           static_cast<int>(uiScale * (button.y + button.height)));
        }))
        return;

    const int n = chosen;
    const std::span<const GrooveInfo> table = grooveTable();
    if (n == GrooveMenuId::NoGroove) {
        setGroove(-1);
    } else if (n >= GrooveMenuId::FirstGroove &&
               static_cast<std::size_t>(n - GrooveMenuId::FirstGroove) < table.size()) {
        // This range is tested before speed, swing and feel, so their ids must not fall within the
        // table's rows counted from FirstGroove.
        setGroove(table[static_cast<std::size_t>(n - GrooveMenuId::FirstGroove)].id);
    } else if ((n >= GrooveMenuId::FirstSpeed && n < GrooveMenuId::FirstSpeed + 3) ||
               (n >= GrooveMenuId::FirstSwing && n < GrooveMenuId::FirstSwing + 5) ||
               (n >= GrooveMenuId::FirstFeel && n < GrooveMenuId::FirstFeel + 4)) {
        {
            std::lock_guard<std::mutex> hold(engine->lock);
            // The chain of comparisons needs the id blocks in the order speed, swing, feel: each
            // test only checks that the id lies below the next block.
            if (n < GrooveMenuId::FirstSwing) engine->speed = std::clamp(n - GrooveMenuId::FirstSpeed, 0, 2);
            else if (n < GrooveMenuId::FirstFeel) engine->swing = kSwingChoices[static_cast<std::size_t>(n - GrooveMenuId::FirstSwing)].value;
            else engine->feel = kFeelChoices[static_cast<std::size_t>(n - GrooveMenuId::FirstFeel)].value;
            // The same groove is loaded again within the same lock, so no other holder of the lock
            // sees the new setting with the groove loaded under the old one. As std::mutex is not
            // recursive, loadGroove must not take this lock itself.
            engine->loadGroove(engine->groove.id);
        }
        host->markDirty();
        addButtonRect(Button::GrooveName);
        addDirtyRect(grooveStripRect);
        flushDirtyRects();
    }
}

std::wstring DrumPanelImpl::flairCellText(int cell) const {
    // Cells are numbered row by row with four columns: cell 6 is row 1, column 2. The mask keeps
    // the row within 0 to 3.
    const FlairRow& row = engine->flair.rows[(cell / 4) & 3];
    switch (cell % 4) {
    case 0:
        if (row.howOften == 0) return L"Off";
        if (row.howOften == 1) return L"Every bar";
        return L"Every " + std::to_wstring(row.howOften) + L" bars";
    case 1:
        if (row.howLong >= 16) return L"Whole bar";
        if (row.howLong == 8) return L"Half a bar";
        if (row.howLong == 4) return L"One beat";
        return L"Half a beat";
    case 2:
        if (row.where == 0) return L"Start of bar";
        if (row.where == 1) return L"Middle";
        return L"End of bar";
    default:
        return std::to_wstring(percentOf(row.amount)) + L" %";
    }
}

// Steps one of the 16 cells through its column's choices, wrapping at both ends, and reloads the
// groove with the new setting.
void DrumPanelImpl::cycleFlairCell(int cell, int direction) {
    if (cell < 0 || cell >= 16) return;
    const int column = cell % 4;
    // With no groove loaded, the kit's first one is set before the lock is taken; the reload below
    // then uses its id.
    if (engine->groove.count == 0) setGroove(findFirstGrooveOfKit());
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        FlairRow& row = engine->flair.rows[cell / 4];
        switch (column) {
        case 0: row.howOften = static_cast<uint32_t>(steppedChoice(kHowOftenChoices, static_cast<int>(row.howOften), direction)); break;
        case 1: row.howLong = static_cast<uint32_t>(steppedChoice(kHowLongChoices, static_cast<int>(row.howLong), direction)); break;
        case 2: row.where = static_cast<uint32_t>(steppedChoice(kWhereChoices, static_cast<int>(row.where), direction)); break;
        // The choices are in percent but the row stores a fraction: 0.5 becomes 50, one step up
        // gives 75, stored as 0.75.
        default: row.amount = static_cast<float>(steppedChoice(kAmountChoices, percentOf(row.amount), direction)) / 100.0f; break;
        }
        // Changing length, place or amount of a row that is off turns it on at every 4 bars.
        // Column 0 is exempt, otherwise the row could not be stepped to "Off".
        if (column > 0 && row.howOften == 0) row.howOften = 4;
        engine->flair.on = 1;
        engine->loadGroove(engine->groove.id);
    }
    host->markDirty();
    addDirtyRect(kFlairGridArea);
    addButtonRect(Button::GrooveName);
    addDirtyRect(grooveStripRect);
    flushDirtyRects();
}
