// Kit families and the roles of recorded drum samples: which built-in rows are electronic,
// acoustic or percussion kits, and which pads and which recorded pieces play the same instrument.
// Shared by the kit sound tests and the kit audit tool.
#pragma once

#include <cctype>
#include <cstring>
#include <string>

namespace kitsound {

enum class KitFamily { Electronic, Acoustic, Percussion };

// Synthetic (row 19) is filed with the percussion kits but made of synthesised sounds, so it is
// held to the electronic kits' bounds.
inline KitFamily familyOfRow(int row) {
    if (row == 11 || row >= 20) return KitFamily::Acoustic;
    if (row >= 12 && row <= 18) return KitFamily::Percussion;
    return KitFamily::Electronic;
}

inline const char* familyName(KitFamily family) {
    switch (family) {
        case KitFamily::Acoustic: return "acoustic";
        case KitFamily::Percussion: return "percussion";
        default: return "electronic";
    }
}

constexpr int kMaxNames = 10;

// A role: the pads of acoustic and percussion kits that play one instrument, and the stems of
// the recorded samples of that instrument (file names without digits and without the velocity
// suffix after '-': "Djembe3 Slap.wav" is "Djembe Slap", "Tom2-Hard.wav" is "Tom"; the sound
// font renders of tools/kitaudit/gm-references.sh are named "Bongo Hi-v100.wav" and the like).
struct RecordedRole {
    const char* name;
    const char* padNames[kMaxNames];
    const char* sampleStems[kMaxNames];
};

inline constexpr RecordedRole kRecordedRoles[] = {
    {"kick", {"Kick", "Kick 2", "Kick Soft", "Kick Feather"}, {"Kick"}},
    {"snare", {"Snare", "Snare 2", "Snare Drum", "Side Drum", "Field Drum"}, {"Snare", "SnareRimshot"}},
    {"side stick", {"Side Stick", "Snare Rim"}, {"SideStick"}},
    {"tom", {"Low Tom", "Low Tom 2", "Mid Tom", "Mid Tom 2", "Hi Tom", "Hi Tom 2", "Tom Tom Low", "Tom Tom High",
             "Tenor Drum"},
     {"Tom", "TomFloor"}},
    {"hat", {"Closed Hat"}, {"HatClosed", "HatPedal"}},
    {"pedal hat", {"Pedal Hat"}, {"HatPedal", "Pedal Hat"}},
    {"open hat", {"Open Hat", "Open Hat 2", "Hat Splash"}, {"HatOpen", "HatSemiOpen"}},
    {"ride", {"Ride", "Ride 2"}, {"Ride"}},
    {"ride bell", {"Ride Bell"}, {"Bell"}},
    {"crash", {"Crash", "Splash", "China", "Crash Cymbals", "Timbale Crash", "Suspended Cymbal"},
     {"Crash", "Splash"}},
    {"iron bell", {"Cowbell", "Campana", "Mambo Bell", "Cha Cha Bell", "Gankogui Bell"},
     {"Cowbell", "Dununba Bell", "Kenkeni Bell Hit", "Sangban Bell Hit"}},
    {"agogo", {"Agogo Hi", "Agogo Lo"}, {"Agogo Hi", "Agogo Lo"}},
    {"djembe bass", {"Djembe Bass"}, {"Djembe Bass"}},
    {"djembe tone", {"Djembe Tone", "Ashiko Tone"}, {"Djembe Tone"}},
    {"djembe slap", {"Djembe Slap", "Ashiko Slap"}, {"Djembe Slap"}},
    {"dunun", {"Dunun", "Sangban", "Kenkeni"}, {"Dununba Head Hit", "Sangban Head Hit", "Kenkeni Head Hit"}},
    {"hand clap", {"Clap", "Hand Clap"}, {"HandClap"}},
    {"tambourine", {"Tambourine"}, {"Tambourine"}},
    {"bongo", {"Bongo", "Bongo Hembra", "Bongo Macho"}, {"Bongo Hi", "Bongo Lo"}},
    {"conga", {"Conga Hi", "Conga Lo", "Conga Open", "Conga Mute", "Conga Heel", "Conga Tip", "Tumba Open",
               "Quinto Open"},
     {"Conga Mute", "Conga Open", "Conga Lo"}},
    {"timbale", {"Timbale Hi", "Timbale Lo"}, {"Timbale Hi", "Timbale Lo"}},
    {"cabasa", {"Cabasa"}, {"Cabasa"}},
    {"shaker", {"Shaker", "Maracas", "Caxixi"}, {"Maracas", "Shaker"}},
    {"guiro", {"Guiro Short", "Guiro Long"}, {"Guiro Short", "Guiro Long"}},
    {"claves", {"Clave", "Claves"}, {"Claves"}},
    {"wood block", {"Woodblock"}, {"Wood Block Hi", "Wood Block Lo"}},
    {"triangle", {"Triangle", "Triangle Open"}, {"Triangle Mute", "Triangle Open"}},
};

constexpr int kRecordedRoleCount = static_cast<int>(sizeof(kRecordedRoles) / sizeof(kRecordedRoles[0]));

inline bool listed(const char* const (&names)[kMaxNames], const std::string& name) {
    for (const char* n : names) {
        if (n != nullptr && name == n) return true;
    }
    return false;
}

// Index into kRecordedRoles of a pad of an acoustic or percussion kit; -1 when no recording
// plays its instrument (and for every pad of the electronic kits).
inline int roleOfPad(KitFamily family, const std::string& padName) {
    if (family == KitFamily::Electronic) return -1;
    for (int r = 0; r < kRecordedRoleCount; ++r) {
        if (listed(kRecordedRoles[r].padNames, padName)) return r;
    }
    return -1;
}

// "Djembe3 Slap.wav" -> "Djembe Slap", "24Ride-2.wav" -> "Ride".
inline std::string sampleStem(const std::string& fileName) {
    std::string stem;
    for (char c : fileName.substr(0, fileName.find_last_of('.'))) {
        if (c == '-') break;
        if (!std::isdigit(static_cast<unsigned char>(c))) stem += c;
    }
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    return stem;
}

inline const RecordedRole* recordedRoleNamed(const char* name) {
    for (const RecordedRole& role : kRecordedRoles) {
        if (std::strcmp(role.name, name) == 0) return &role;
    }
    return nullptr;
}

// Whether a recorded sample plays a role. A stem may serve more than one role: a pedal hat
// recording is one of the closed hat's sounds and the pedal hat's own.
inline bool samplePlaysRole(const std::string& fileName, const RecordedRole& role) {
    return listed(role.sampleStems, sampleStem(fileName));
}

// The first role a recorded sample plays; -1 when none.
inline int roleOfSample(const std::string& fileName) {
    for (int r = 0; r < kRecordedRoleCount; ++r) {
        if (samplePlaysRole(fileName, kRecordedRoles[r])) return r;
    }
    return -1;
}

}  // namespace kitsound
