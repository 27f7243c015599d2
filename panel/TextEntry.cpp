// Typed text: pad names, kit and sound names with their categories, new categories and values
// typed into a knob, through the window's single value box.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "library/FileNames.h"
#include "library/SoundFile.h"
#include "panel/menus/MenuBuild.h"
#include "panel/PageGeometry.h"
#include "panel/Utf8Text.h"
#include "winpanel/ShellFolders.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Carries typed text from the window's edit box to the kit, the library or a control.
// beginTextEntry records in textEditMode what is being typed; commitTextEdit closes the box,
// clears that mode and hands the text to the one handler for it. A typed value also needs
// valueEntryControl, which beginValueEntry sets and applyTypedValue uses up. A handler that takes
// engine->lock lets go of it before it writes a file or shows a message.
constexpr float kVelocitySteps = 127.0f;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Tab to carriage return is codes 9 to 13. Plain comparisons also hold for the negative char
// values of UTF-8 bytes, which std::isspace does not accept.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where the number of a typed value starts: after blanks and one sign, a digit or a point
// followed by a digit. Anything else ("nan", "inf", a lone "-", words) is not a number.
const char* numberStart(const std::string& text) {
    const char* p = text.c_str();
    while (isBlank(*p)) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    // p[1] is read only after a point, so the zero that ends the text is the furthest byte
    // touched. The result still includes the sign: for " -.5" it points at the minus.
    if (isDigit(p[0]) || (p[0] == '.' && isDigit(p[1]))) return start;
    return nullptr;
}

// A velocity typed as 0..127: the whole text must be one finite decimal number.
bool readVelocity(const std::string& text, double& out) {
    const char* p = numberStart(text);
    if (p == nullptr) return false;
    // std::from_chars takes a minus but no plus, so "+64" would fail without this step.
    if (*p == '+') ++p;
    const char* end = text.c_str() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return false;
    for (const char* rest = result.ptr; rest < end; ++rest) {
        if (!isBlank(*rest)) return false;
    }
    out = value;
    return true;
}

// A typed value in the row's unit, with the row's suffixes ("1.5k", "250ms", "50%").
bool readTypedValue(const ParamInfo& info, const std::string& text, float& out) {
    if (numberStart(text) == nullptr) return false;
    float value = 0.0f;
    if (!info.parseValue(text.c_str(), &value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// A text of nothing but spaces becomes empty, which saveKitAs, makeCategory and saveSoundAs
// ignore. Leading spaces and tabs stay.
std::string trimmedTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Never without a known Documents folder: the kits folder would then start at the root.
bool DrumPanelImpl::saveIntoLibrary(const DrumKit& kitToSave, const std::string& category) {
    return !getDocumentsFolder().empty() && !saveKitToLibrary(kitToSave, category).empty();
}

// On false the callers return at once without touching the panel again, and commitTextEdit does
// nothing after its handler either.
bool DrumPanelImpl::tell(const wchar_t* sentence) {
    return runModal([&] { window->showMessage(sentence); });
}

void DrumPanelImpl::beginTextEntry(int mode, const std::wstring& text, const LogicalRect& r) {
    textEditMode = mode;
    if (!window) return;
    const float s = uiScale;
    // The box sits 4 logical units inside r on each side, hence 8 off the width. At scale 1.5, x
    // 100 and width 80 become 156 and 108 pixels.
    window->beginTextEdit(text, static_cast<int>(s * (r.x + 4)), static_cast<int>(s * (r.y + 4)),
                          static_cast<int>(s * (r.width - 8)), static_cast<int>(s * (r.height - 8)));
}

void DrumPanelImpl::beginValueEntry(int control) {
    const PanelControl& c = controls[control];
    if (c.style == ControlStyle::Toggle || getControlParamInfo(control).steps >= 1) return;
    valueEntryControl = control;
    const LogicalRect box = c.style == ControlStyle::VelocityBox ? c.rect : valueEntryStrip(c.rect);
    beginTextEntry(TextEntryMode::TypedValue, controlValueText(control), box);
}

void DrumPanelImpl::commitTextEdit(bool commit) {
    if (textEditMode == TextEntryMode::None) return;
    const int mode = textEditMode;
    // Cleared before the box closes: if endTextEdit or a handler's message leads back here, the
    // None test ends that second call.
    textEditMode = TextEntryMode::None;
    const std::wstring typed = window ? window->endTextEdit() : std::wstring();
    if (!commit) {
        requestFullRepaint();
        return;
    }
    const std::string text = trimmedTrailingSpaces(encodeUtf8(typed));
    switch (mode) {
    case TextEntryMode::RenamePad: renamePad(text); break;
    case TextEntryMode::SaveKitAs: saveKitAs(text); break;
    case TextEntryMode::TypedValue: applyTypedValue(text); break;
    case TextEntryMode::NewCategory: makeCategory(text); break;
    case TextEntryMode::SaveSoundAs: saveSoundAs(text); break;
    default: requestFullRepaint(); break;
    }
}

void DrumPanelImpl::renamePad(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        const LiveKit kit = liveKit();
        // Naming an empty pad also gives it a default first layer; an empty name leaves an empty
        // pad empty.
        if (kit.padIsEmpty(selectedPad) && !text.empty()) kit.setLayer(selectedPad, 0, DrumLayer());
        kit.setPadName(selectedPad, text);
    }
    onKitChanged();
}

void DrumPanelImpl::saveKitAs(const std::string& text) {
    if (text.empty()) return;
    std::string category, name;
    splitCategoryAndName(text, category, name);
    if (name.empty()) {
        requestFullRepaint();
        return;
    }
    DrumKit copy;
    {
        // Name, category and copy share one hold of the lock, so the saved kit matches the renamed
        // live one. The slow file write comes after the release.
        std::lock_guard<std::mutex> hold(engine->lock);
        const LiveKit kit = liveKit();
        kit.setName(name);
        kit.setCategory(2);
        kit.copyTo(copy);
    }
    libraryCategory = storedCategory(category);
    if (!saveIntoLibrary(copy, category)) {
        if (!tell(L"The kit could not be saved in Documents/Tumbrello/Kits.")) return;
    }
    onKitChanged();
}

void DrumPanelImpl::applyTypedValue(const std::string& text) {
    const int c = valueEntryControl;
    valueEntryControl = -1;
    if (c < 0 || c >= static_cast<int>(controls.size())) return;
    const PanelControl& control = controls[c];
    const bool velocity = control.kind == ControlKind::Layer &&
                          (control.row == LayerRow::VelLow || control.row == LayerRow::VelHigh);
    float plain = 0.0f;
    if (velocity) {
        double typed = 0.0;
        if (!readVelocity(text, typed)) {
            requestFullRepaint();
            return;
        }
        // Typed 127 becomes 1.0 and 64 about 0.504.
        plain = static_cast<float>(typed / kVelocitySteps);
    } else if (!readTypedValue(getControlParamInfo(c), text, plain)) {
        requestFullRepaint();
        return;
    }
    const int p = getControlHostParam(c);
    // A negative index means there is no host parameter to report; otherwise beginEdit and endEdit
    // must stay paired around the change.
    if (p >= 0) host->beginEdit(p);
    setControlValue(c, plain);
    if (p >= 0) host->endEdit(p);
    requestFullRepaint();
}

void DrumPanelImpl::makeCategory(const std::string& text) {
    if (text.empty()) return;
    std::string category, unusedName;
    // The split expects a name after the category, so "Mine" goes in as "Mine/x" and the dummy
    // name is dropped. The category comes into being by saving a copy of the current kit in it.
    splitCategoryAndName(text + "/x", category, unusedName);
    bool saved = false;
    if (!category.empty()) {
        DrumKit copy = copyEngineKit();
        copy.category = 2;
        saved = saveIntoLibrary(copy, category);
    }
    if (!saved) {
        if (!tell(L"The category could not be made in Documents/Tumbrello/Kits.")) return;
    } else {
        {
            // Reached only after a successful save, so a failed one leaves the live kit's category
            // and libraryCategory as they were.
            std::lock_guard<std::mutex> hold(engine->lock);
            liveKit().setCategory(2);
        }
        libraryCategory = storedCategory(category);
    }
    onKitChanged();
}

void DrumPanelImpl::saveSoundAs(const std::string& text) {
    if (text.empty()) return;
    std::string category, name;
    splitCategoryAndName(text, category, name);
    if (!name.empty()) {
        DrumPad sound;
        {
            std::lock_guard<std::mutex> hold(engine->lock);
            sound = liveKit().pad(selectedPad);
        }
        // Only the copy gets the new name; the pad in the live kit keeps its own.
        storeName(sound.name, name);
        std::string path = soundsFolder();
        // Without a known folder nothing is written: the path would start at the root.
        const bool known = !path.empty() && !getDocumentsFolder().empty();
        if (!category.empty()) path.append("/").append(sanitizeFileName(category.c_str()));
        path.append("/").append(sanitizeFileName(sound.name)).append(".tumbpad");
        if (!known || !writeSoundFile(path, sound)) {
            if (!tell(L"The sound could not be saved in Documents/Tumbrello/Sounds.")) return;
        }
    }
    requestFullRepaint();
}
