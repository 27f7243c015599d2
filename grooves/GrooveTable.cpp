// Lookups over the groove table and the genre, style, variation and feel names.
#include "grooves/GrooveTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Turns the numbers of the groove id scheme into names and table rows. Two lookups scan the rows
// of grooveTable() for a row index, while the name functions read constant arrays by genre, slot
// or k and return an empty text, not null, when there is no name. isSlot guards both functions
// that take a genre and a slot, as one indexes kStyles with them and the other packs them into a
// base id. Nothing here changes at run time, so calls may come in any order. A name's position is
// its number, so inserting one in the middle renames those after it.
const char* const kGenreNames[kGrooveGenreCount] = {
    "House", "Techno", "Trance", "DnB", "Jungle", "Hip-Hop", "Trap", "Synthwave", "Electro",
    "Breakbeat", "Lo-fi Chill", "Pop Rock", "Latin", "Afro", "Middle Eastern", "Indian",
    "Orchestral", "Foley", "Metal and Bells", "Synthetic", "GM Acoustic", "Jazz", "Metal",
};

// Style names by genre and slot; unused slots are null.
const char* const kStyles[kGrooveGenreCount][kGrooveSlotsPerGenre] = {
    {"House Main", "House Deep", "House Jackin", "House Tribal", "House Fill",
     "House Garage", "House Disco", "House Afro", "House Minimal", "House Piano",
     "House Soulful", "House Build", "House French Touch", "House Jack Track",
     "House Organ Anthem", "House Paradise Loft"},
    {"Techno Main", "Techno Driving", "Techno Hypnotic", "Techno Broken",
     "Techno Fill", "Techno Rolling", "Techno Industrial", "Techno Dub",
     "Techno Acid", "Techno Peak", "Techno Hard Groove", "Techno Stripped",
     "Techno Monday Machine", "Techno Snare Storm", "Techno Motor City",
     "Techno Warehouse Loop"},
    {"Trance Main", "Trance Uplifting", "Trance Progressive", "Trance Breakdown",
     "Trance Snare Roll", "Trance Psy", "Trance Tech", "Trance Anthem",
     "Trance Build", "Trance Offbeat", "Trance Classic", "Trance Half Break",
     "Trance Desert Storm", "Trance Dream Piano", "Trance Ibiza Sunrise",
     "Trance Goa Moon"},
    {"DnB Two Step", "DnB Roller", "DnB Liquid", "DnB Half Time",
     "DnB Fill", "DnB Jump Up", "DnB Neuro", "DnB Minimal", "DnB Steppy",
     "DnB Dancefloor", "DnB Deep", "DnB Halftime Heavy", "DnB Inner Soul",
     "DnB Brown Paper", "DnB Tramen", "DnB Valley Stepper"},
    {"Jungle Amen", "Jungle Chopped", "Jungle Ragga", "Jungle Steppers",
     "Jungle Fill", "Jungle Think", "Jungle Rollers", "Jungle Dub",
     "Jungle Choppage", "Jungle Hardstep", "Jungle Ragga Skank", "Jungle Atmos",
     "Jungle Soul Pride", "Jungle Hot Pants", "Jungle Sound Clash", "Jungle Helicopter"},
    {"Hip-Hop Boom Bap", "Hip-Hop Laid Back", "Hip-Hop Golden", "Hip-Hop Head Nod",
     "Hip-Hop Fill", "Hip-Hop Jazzy", "Hip-Hop West Coast", "Hip-Hop East Coast",
     "Hip-Hop Soul", "Hip-Hop Grimy", "Hip-Hop Trunk Rattle", "Hip-Hop Sparse",
     "Hip-Hop President", "Hip-Hop Drunk Swing", "Hip-Hop Queens Night",
     "Hip-Hop Substitution"},
    {"Trap Main", "Trap Bounce", "Trap Dark", "Trap Drill", "Trap Fill",
     "Trap Triplet Hats", "Trap Melodic", "Trap Hard", "Trap Lazy", "Trap UK Drill",
     "Trap Rage", "Trap Bounce Back", "Trap Atlanta Bando", "Trap Memphis Tape",
     "Trap Chicago Drill", "Trap Cloud Float"},
    {"Synthwave Main", "Synthwave Drive", "Synthwave Outrun", "Synthwave Ballad",
     "Synthwave Tom Fill", "Synthwave Night Drive", "Synthwave Gated",
     "Synthwave Darksynth", "Synthwave Pop", "Synthwave Chase", "Synthwave Slow Jam",
     "Synthwave Big Toms", "Synthwave Air Tonight", "Synthwave Sweet Machine",
     "Synthwave Sketch Pop", "Synthwave Purple Drum"},
    {"Electro Main", "Electro Planet", "Electro Funk", "Electro Breaker",
     "Electro Fill", "Electro Bass", "Electro Robot", "Electro Miami",
     "Electro Freestyle", "Electro Pop", "Electro Breakdance", "Electro Detroit",
     "Electro Number Count", "Electro Clear Signal", "Electro Soul Sonic",
     "Electro Trans Rail"},
    {"Breakbeat Main", "Breakbeat Funky", "Breakbeat Big Beat", "Breakbeat Nu Skool",
     "Breakbeat Fill", "Breakbeat Florida", "Breakbeat Funky Drummer",
     "Breakbeat Apache", "Breakbeat Think", "Breakbeat Trip Hop", "Breakbeat Bouncy",
     "Breakbeat Rolling", "Breakbeat Levee Stomp", "Breakbeat Funky Sixteen",
     "Breakbeat Skull Break", "Breakbeat Chemical Block"},
    {"Lo-fi Main", "Lo-fi Dusty", "Lo-fi Study", "Lo-fi Rainy", "Lo-fi Fill",
     "Lo-fi Jazzhop", "Lo-fi Sunday", "Lo-fi Tape", "Lo-fi Snaps", "Lo-fi Bedroom",
     "Lo-fi Late Night", "Lo-fi Bossa", "Lo-fi Detroit Lean", "Lo-fi Feather Pop",
     "Lo-fi Cafe Loop", "Lo-fi Moon Tape"},
    {"Rock Main", "Rock Driving", "Pop Four Floor", "Rock Half Time", "Rock Shuffle",
     "Rock Fill", "Rock Anthem", "Pop Ballad", "Rock Punk", "Pop Funk",
     "Rock Indie", "Rock Tom Groove", "Pop Moon Step", "Rock Stomp Stomp Clap",
     "Rock Aero Funk", "Pop Wall Of Sound"},
    {"Latin Tumbao", "Latin Son Clave", "Latin Samba", "Latin Mambo Bell",
     "Latin Bolero", "Latin Cha Cha", "Latin Bossa", "Latin Bongo Martillo",
     "Latin Cuica Samba", "Latin Guiro Son"},
    {"Afro Main", "Afro Kuku", "Afrobeat", "Afro Highlife", "Afro Amapiano",
     "Afro Djembe Talk", "Afro Ashiko Pulse", "Afro Atumpan", "Afro Bata",
     "Afro Udu Night", "Afro Soukous", "Afro Talking Drum"},
    {"Maqsum", "Baladi", "Saidi", "Ayoub", "Malfuf", "Wahda", "Chiftetelli",
     "Tombak Zarb", "Kasik Dance", "Daf Sufi", "Bendir Groove", "Darbuka Pulse"},
    {"Keherwa", "Teental", "Bhangra", "Bhajan", "Bollywood Dance", "Carnatic Adi",
     "Tabla Groove", "Dholak Folk", "Pakhawaj Dhrupad", "Kanjira Carnatic",
     "Khol Kirtan", "Damru Pulse"},
    {"Orchestral March", "Orchestral Ostinato", "Orchestral Epic", "Orchestral Battle",
     "Orchestral Waltz", "Orchestral Suspense", "Orchestral Bolero"},
    {"Foley Main", "Foley Kitchen", "Foley Body", "Foley Office", "Foley Street",
     "Foley Bar", "Foley Tick Tock"},
    {"Bells Main", "Bells Gamelan", "Bells Factory", "Bells Chime", "Bells Steel Drum",
     "Bells Clockwork", "Bells Pressure"},
    {"Synthetic Main", "Synthetic Glitch", "Synthetic IDM", "Synthetic Electro",
     "Synthetic Minimal", "Synthetic Broken", "Synthetic Chip"},
    {"GM Pop", "GM Rock", "GM Funk", "GM Disco", "GM Motown", "GM One Drop",
     "GM Shuffle", "GM Bossa Nova", "GM Ballad", "GM Latin Rock", "GM Fill",
     "GM Country Train", "GM Reggae Rockers", "GM Samba", "GM Half Time Shuffle",
     "GM Clavinet Funk"},
    {"Jazz Swing", "Jazz Brushes", "Jazz Ballad Brushes", "Jazz Up Tempo",
     "Jazz Bossa", "Jazz Waltz", "Jazz Blues Shuffle", "Jazz Latin",
     "Jazz Fill", "Jazz Two Feel", "Jazz Brushes Up", "Jazz Funk",
     "Jazz Mambo", "Jazz Cool Ballad", "Jazz Jungle Toms", "Jazz Second Line"},
    {"Metal Double Bass", "Metal Thrash", "Metal Groove", "Metal Blast Beat",
     "Metal Breakdown", "Metal Gallop", "Metal Djent", "Metal D-Beat",
     "Metal Fill", "Metal Power", "Metal Doom", "Metal Skank",
     "Metal Half Time", "Metal Tom Groove", "Metal Teen Riot", "Metal Battery Ram"},
};

// Base ids of the stand-alone grooves: one groove each, no variations or feels.
constexpr int kStandAloneIds[] = {
    4, 20, 21, 36, 49, 52, 68, 70, 84, 100, 116, 132, 148, 155, 164, 181, 260, 330, 341, 344, 360,
};

// Indexed by the k of a variation id: 4125 is 4096 + 8 * 3 + 5, so k is 5 and the name "Fill".
// Entry 0 stays empty because k 0 stands for the main groove, and it keeps the others at their own
// k.
const char* const kVariationNames[kVariationKinds] = {
    "", "Variation", "Busy", "Intro", "Break", "Fill", "Crash in", "Half time",
};

// Indexed by the k of a feel id, where 0 is a real entry: 16434 is 16384 + 16 * 3 + 2, so k is 2
// and the name "Ghost notes".
const char* const kFeelNames[kFeelKinds] = {
    "Tight", "Loose", "Ghost notes", "Sparse", "Open hats", "Ride", "Syncopated", "Accents",
};

// Both bounds matter, because a slot of 16 or more would not merely be missing: in the id scheme
// it runs on into the next genre. True says only that the pair is in range; the slot may still be
// unused, as slots 10 to 15 of genre 12 are.
bool isSlot(int genre, int slot) {
    return genre >= 0 && genre < kGrooveGenreCount && slot >= 0 && slot < kGrooveSlotsPerGenre;
}

}  // namespace

// Compares ids row by row, so the cost grows with the table and the first row wins if an id occurs
// twice. The result is a position in grooveTable(), not an id, and -1 has to be ruled out before
// indexing with it.
int findGroove(int id) {
    const std::span<const GrooveInfo> rows = grooveTable();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].id == id) return static_cast<int>(r);
    }
    return -1;
}

// Gives the slot-0 main groove only because the table is ordered by genre and then by slot; with
// rows in another order it would return whichever row of the genre came first. The genre needs no
// range check, since it is compared and not used as an index.
int firstGrooveOfGenre(int genre) {
    const std::span<const GrooveInfo> rows = grooveTable();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].genre == genre) return static_cast<int>(r);
    }
    return -1;
}

const char* grooveGenreName(int genre) {
    return genre >= 0 && genre < kGrooveGenreCount ? kGenreNames[genre] : "";
}

const char* grooveStyleName(int genre, int slot) {
    // The range test has to come first, as it keeps the kStyles read inside the array. The null
    // test then covers slots a genre leaves unused: genre 12 names ten styles, so slot 10 gives
    // "".
    if (!isSlot(genre, slot) || kStyles[genre][slot] == nullptr) return "";
    return kStyles[genre][slot];
}

// False covers three cases: a pair out of range, an unused slot, and a style that can have
// variations and feels. A caller that must tell them apart needs grooveStyleName as well.
bool isStandAloneSlot(int genre, int slot) {
    // Without this test a bad pair could alias another genre's groove: genre 0 with slot 20 gives
    // base id 20, which is listed for genre 1, slot 4.
    if (!isSlot(genre, slot)) return false;
    // The list holds base ids, so the pair is packed first: genre 21, slot 5 becomes 16 * 21 + 5 =
    // 341, which is listed. std::find does not need the list sorted, so a new id can go anywhere
    // in it.
    return std::find(std::begin(kStandAloneIds), std::end(kStandAloneIds), grooveBaseId(genre, slot)) !=
           std::end(kStandAloneIds);
}

// Starts at 1, so k 0, which grooveKindIndexOf also returns for a base id, gives "".
const char* grooveVariationName(int k) {
    return k >= 1 && k < kVariationKinds ? kVariationNames[k] : "";
}

// Here k 0 is valid and gives "Tight". As grooveKindIndexOf returns 0 for base ids too, check
// grooveIdKind first or a main groove would be labelled "Tight". The k of an id above kFeelIdStart
// can reach 15, and 8 to 15 give "".
const char* grooveFeelName(int k) { return k >= 0 && k < kFeelKinds ? kFeelNames[k] : ""; }
