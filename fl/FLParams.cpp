// FL's view of the 402 host parameters as integers 0..65536: values, names, value texts, key
// and preset names, hints, FL's parameter menu and the groove sent to the piano roll.
#include "fl/FLDrums.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/Numeric.h"
#include "winpanel/PanelWindow.h"

namespace {

constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kKeyNameBytes = 24;

// FL's buffer holds at least 256 bytes; our texts stop well short of it.
void copyText(char* dest, const char* text, std::size_t limit) {
    // snprintf cuts at limit - 1 characters and always writes the terminator; the fixed "%s" keeps
    // a percent sign in a name from being read as a format.
    std::snprintf(dest, limit, "%s", text);
}

// Returns the default in plain units, so a caller has to normalise it before setParameter. Pad ids
// come in equal blocks: the remainder is the place within a block and padRowOfHost turns it into a
// row, which gives every pad the same defaults.
float defaultPlainValue(int32_t id) {
    if (id < kFirstPadHostParam) return masterDefaults[id];
    if (id < kAggroHostParam) return padDefaults[padRowOfHost[(id - kFirstPadHostParam) % kHostParamsPerPad]];
    if (id == kAggroHostParam) return 0.5f;
    return 0.0f;   // FX state "Dry"
}

int32_t clampToInt(double value) {
    // NaN goes first: it fails the comparison below too and would come out as INT32_MIN. The two
    // bounds keep the cast defined, since converting an out-of-range double to int is undefined
    // behaviour.
    if (std::isnan(value)) return 0;
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t FLDrums::getParamValue(int32_t id) {
    if (!isValidHostParam(id)) return 0;
    return hostValueOf(engine.getHostParameterNormalized(id));
}

intptr_t FLDrums::paramInfoFlags(intptr_t id) {
    // Checked at full pointer width before the cast, because narrowing first could wrap a large id
    // onto a valid one.
    if (id < 0 || id >= kHostParamCount) return 0;
    const ParamInfo* row = hostParamInfo(static_cast<HostParamId>(id));
    // Steps win over centring: a stepped parameter with a negative minimum reports
    // PI_CantInterpolate alone.
    if (row->steps > 0) return Fruity::PI_CantInterpolate;
    if (row->min < 0.0f && !row->exponential) return Fruity::PI_Centered;
    return 0;
}

int32_t FLDrums::ProcessParam(int32_t index, int32_t value, int32_t recFlags) noexcept {
    if (!isValidHostParam(index)) return 0;
    return callCatching(int32_t{0}, [&] {
        // A controller's value arrives in 0..kFromMidiMax, which is our own range: FL also
        // probes ranges this way, so the mapped value is the answer even without REC_GetValue.
        const bool fromMidi = (recFlags & Fruity::REC_FromMIDI) != 0;
        if (fromMidi) value = std::clamp(value, 0, Fruity::kFromMidiMax);
        int32_t result = value;
        if (recFlags & Fruity::REC_UpdateValue) {
            engine.setHostParameter(index, static_cast<float>(value) / 65536.0f);
        } else if ((recFlags & Fruity::REC_GetValue) && !fromMidi) {
            result = getParamValue(index);
        }
        if (recFlags & Fruity::REC_ShowHint) {
            // FL's hint bar is GUI-only; from the mixer thread the hint waits for the idle call.
            if (onUiThread()) {
                sendParamHint(index);
            } else {
                pendingHint.store(index, std::memory_order_release);
            }
        }
        return result;
    });
}

// GUI thread. The hint shows what the engine holds, which a switch that waits for a block has not
// reached yet: a refresh sends it again once it differs (onlyWhenChanged).
void FLDrums::sendParamHint(int32_t id, bool onlyWhenChanged) {
    if (host == nullptr || !isValidHostParam(id)) return;
    char valueText[48];
    formatHostParameter(id, loadRelaxed(*engine.getHostParamPtr(id)), valueText, sizeof(valueText));
    char hint[128];
    std::snprintf(hint, sizeof(hint), "%s: %s", getHostParamName(id).c_str(), valueText);
    if (onlyWhenChanged && id == hintedParam && hintedText == hint) return;
    hintedParam = id;
    hintedText = hint;
    host->OnHint(HostTag, hint);
}

void FLDrums::GetName(int32_t section, int32_t index, int32_t value, char* name) noexcept {
    if (name == nullptr) return;
    name[0] = '\0';
    if (!runCatching([&] { writeName(section, index, value, name); })) name[0] = '\0';
}

void FLDrums::writeName(int32_t section, int32_t index, int32_t value, char* name) {
    switch (section) {
    case Fruity::FPN_Param:
        if (isValidHostParam(index)) copyText(name, getHostParamName(index).c_str(), kNameBytes);
        return;
    case Fruity::FPN_ParamValue:
        if (isValidHostParam(index)) {
            // The text is for the value FL asks about, which need not be the current one;
            // formatHostParameter wants plain units, hence the conversion.
            const float plain = hostParamInfo(index)->toPlain(static_cast<float>(value) / 65536.0f);
            formatHostParameter(index, plain, name, kNameBytes);
        }
        return;
    case Fruity::FPN_Semitone:
        if (index < 0 || index > 127) return;
        for (const DrumPad& pad : engine.kit.pads) {
            // The clamp bounds lie one outside the key range, so a pad note of 200 becomes 128 and
            // matches no key. When several pads share a key, the first non-empty one names it.
            if (truncClamp(loadRelaxed(pad.values[PadRow::Note]), -1, 128) != index || pad.isEmpty()) continue;
            // The extra zero byte terminates a name that fills the whole field.
            char padName[sizeof(pad.name) + 1] = {};
            std::memcpy(padName, pad.name, sizeof(pad.name));
            copyText(name, padName, kKeyNameBytes);
            return;
        }
        return;
    case Fruity::FPN_Preset:
        if (index >= 0 && index < kBuiltinKitCount) {
            copyText(name, builtinKits[builtinKitByNumber(index)].name, kNameBytes);
        }
        return;
    default:
        return;
    }
}

void FLDrums::setParameter(int paramId, float normalized) {
    if (!isValidHostParam(paramId)) return;
    engine.setHostParameter(paramId, normalized);
    // Sent after the engine has the value, and read back from it, so FL is told what was stored
    // rather than what was asked for.
    if (host != nullptr) host->OnParamChanged(HostTag, paramId, getParamValue(paramId));
    sendParamHint(paramId);
    // A state switch changes master values and sends of every pad.
    if (paramId == kFxStateHostParam) refreshAllParameters();
}

// Returns false, with no menu shown, when the id is invalid or FL offers no entries; true means a
// menu was shown, even if nothing was chosen.
bool FLDrums::showParameterMenu(int paramId, PanelWindow& window, int x, int y) {
    if (!isValidHostParam(paramId)) return false;
    std::vector<MenuItem> items;
    for (int entry = 0; entry < kMaxParamMenuEntries; ++entry) {
        const auto* offered = reinterpret_cast<const TParamMenuEntry*>(
            hostDispatch(Fruity::FHD_GetParamMenuEntry, paramId, entry));
        if (offered == nullptr || offered->Name == nullptr) break;
        MenuItem item;
        // Ids start at 1 so that 0 can mean no choice; entry 3 gets id 4 and goes back to FL as 3.
        // Separators use up an index too, which keeps the numbering in line with FL's.
        item.id = entry + 1;
        if (std::strcmp(offered->Name, "-") == 0) {
            item.separator = true;
        } else {
            for (const char* c = offered->Name; *c != '\0'; ++c) {
                // Without the step through unsigned char, a signed char such as 0xE9 would be
                // sign-extended to 0xFFE9 instead of 0x00E9.
                item.text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
            }
            item.checked = (offered->Flags & Fruity::FHP_Checked) != 0;
            item.disabled = (offered->Flags & Fruity::FHP_Disabled) != 0;
        }
        items.push_back(std::move(item));
    }
    if (items.empty()) return false;
    MenuItem separator;
    separator.separator = true;
    items.push_back(separator);
    MenuItem reset;
    reset.id = kResetMenuId;
    reset.text = L"Reset to default";
    items.push_back(reset);

    const int chosen = window.showPopupMenu(items, x, y);
    // kResetMenuId must stay outside 1..kMaxParamMenuEntries, or one of FL's own entries would
    // trigger the reset.
    if (chosen == kResetMenuId) {
        setParameter(paramId, hostParamInfo(paramId)->toNormalized(defaultPlainValue(paramId)));
    } else if (chosen > 0) {
        hostDispatch(Fruity::FHD_ParamMenu, paramId, chosen - 1);
    }
    return true;
}

bool FLDrums::sendGrooveToPianoRoll() {
    GrooveState groove;
    int notes[kPadCount];
    {
        // Only the copying happens under the engine's lock; the allocation and the call into FL
        // come after it is released.
        std::lock_guard<std::mutex> hold(engine.lock);
        groove = engine.groove;
        for (int p = 0; p < kPadCount; ++p) {
            notes[p] = truncClamp(engine.kit.pads[p].values[PadRow::Note], INT16_MIN, INT16_MAX);
        }
    }
    const int count = std::clamp(groove.count, 0, kMaxGrooveEvents);
    if (count == 0) return false;

    // A step is a quarter of a beat: a PPQ of 96 gives 24 ticks. The division is an integer one,
    // and the minimum of 1 covers a PPQ below 4.
    const double ticksPerStep = std::max(1, ppq.load(std::memory_order_relaxed) / 4);
    // Header and notes share one block, with room for one note more than needed. The zero fill
    // also sets the fields not written below: Pan, Color, Pitch, FCut and FRes.
    std::vector<uint8_t> list(sizeof(TNotesParams) + sizeof(TNoteParams) * (count + 1), 0);
    auto* header = reinterpret_cast<TNotesParams*>(list.data());
    auto* note = reinterpret_cast<TNoteParams*>(list.data() + sizeof(TNotesParams));
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const GrooveEvent& event = groove.events[i];
        if (event.pad >= kPadCount) continue;   // no pad: nothing to play on the piano roll
        // Counted apart from i, so skipped events leave no gaps and Count matches the notes filled
        // in.
        TNoteParams& out = note[written++];
        out.Position = clampToInt(std::round(event.time * ticksPerStep));
        // At least one tick, so a very short hit does not round down to a note of length 0.
        out.Length = std::max(1, clampToInt(std::round(event.length * ticksPerStep)));
        // FL's velocity is a 0..1 float; the grid of 128 steps is that of FL's own notes.
        out.Vel = static_cast<float>(roundClamp(event.velocity * 128.0f, 1, 128)) / 128.0f;
        out.Note = static_cast<int16_t>(notes[event.pad]);
    }
    if (written == 0) return false;
    header->Target = 1;
    // Neither "empty first" nor "use selection" is requested.
    header->Flags = 0;
    header->PatNum = -1;
    header->ChanNum = -1;
    header->Count = written;
    // The list is freed on return, so its address is good only for the duration of this call.
    hostDispatch(Fruity::FHD_AddNotesToPR, 0, reinterpret_cast<intptr_t>(list.data()));
    return true;
}
