// Sound design of built-in kit rows 1..22: their pad lines and their "Room" and "Big" FX state
// texts. Included only by BuiltinKits.cpp, which checks at compile time that every row fills
// exactly its fixed pad slots; this file can be replaced whole.
//
// PLACEHOLDER: until the kits are designed, the drum kits share one generic drum set and the
// percussion kits one generic percussion set, cut to each row's slots, with shared FX texts.
#pragma once

#include <cstdint>
#include <initializer_list>

// Builds a constant table of 22 kit sounds from two shared sets of 32 pad lines and two shared FX
// texts. Each table row calls placeholder, which copies a set's line pointers, blanks the slots
// that kit leaves empty and can put a special line into one slot. The drum set serves rows 1 to 11
// and 20 to 22, the percussion set rows 12 to 19, so editing one shared line changes every row
// that uses it. The table starts at row 1, so the sound of row r is at index r - 1. Everything is
// evaluated at compile time and the pointers refer to string literals, so nothing has to be freed.
struct BuiltinKitSound {
    const char* padLines[32];   // null: the pad stays empty
    const char* roomText;
    const char* bigText;
};

namespace builtin_kit_data {

// Wrapping the array in a struct lets placeholder take either set by reference as one type. More
// than 32 lines do not compile, but a set with fewer does: the missing entries at its end become
// null, which reads as empty pads.
struct PadLineSet {
    const char* lines[32];
};

// The position in the array is the pad slot: Kick is slot 0, Closed Hat slot 6 and Riser slot 31.
// Inserting or removing a line in the middle shifts all later ones, and the empty-slot lists and
// the numbered entries of the FX texts would then meet other instruments. Bars divide a line into
// a name, a type word, an f section and an s section, the last two holding index=value pairs. A
// line lists only some of the indices; Shaker, for instance, has no 0, 1 or 2 in its s section.
constexpr PadLineSet kDrumPlaceholder = {{
    "Kick|kick|f 0=-5|s 1=50 2=0.5 3=0.7 4=0.4 6=0.15 7=0.2 8=30 9=0.03 10=0.1 12=0.01 13=2",
    "Side Stick|perc|f 0=1|s 0=6 1=1600 2=0.05 3=0.8 4=0.8 8=0 10=0.5 11=0.3",
    "Snare|snare|f 0=-3|s 1=190 2=0.17 3=0.7 4=0.35 5=0.6 6=0.7 8=10 9=0.02 10=0.2 12=0.2 13=2 14=0.1",
    "Clap|clap|f 0=0|s 3=0.55 4=0 5=0 6=1 12=0.3 13=3 14=0.3",
    "Snare 2|snare|f 0=-2|s 1=225 2=0.15 3=0.8 4=0.35 5=0.6 6=0.75 8=10 9=0.02 10=0.2 12=0.15 13=2 14=0.1",
    "Low Tom 2|tom|f 0=-5|s 1=92 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Closed Hat|hat|f 0=-7 18=1|s 0=10 1=5300 2=0.17 3=0.9 4=0.2 6=0.25 8=0 10=0.07 11=0.9 12=0.04 13=2 17=0.6 18=0.4",
    "Low Tom|tom|f 0=-5|s 1=110 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Pedal Hat|hat|f 0=-6 18=1|s 0=10 1=5300 2=0.1 3=0.78 4=0.2 6=0.25 8=0 10=0.06 11=0.9 12=0.03 13=2 17=0.6 18=0.4",
    "Mid Tom 2|tom|f 0=-5|s 1=130 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Open Hat|ohat|f 0=-8 18=1|s 0=10 1=5300 2=1.3 3=0.8 4=0.2 6=0.1 8=0 10=0.2 11=0.9 12=0.18 13=2 17=0.6 18=0.4",
    "Mid Tom|tom|f 0=-5|s 1=155 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Hi Tom 2|tom|f 0=-5|s 1=185 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Crash|cym|f 0=-7|s 0=10 1=2500 2=3 3=1 6=0.2 8=0 10=0.85 11=0.9 12=0.03 13=2 18=0.3",
    "Hi Tom|tom|f 0=-5|s 1=220 2=0.35 3=0.4 4=0.25 6=0.05 8=10 9=0.06 10=0.05 12=0.03 13=0",
    "Ride|ride|f 0=-13|s 0=10 1=4200 2=2.4 3=1 4=0.6 6=0.1 8=0 10=0.25 11=0.45 12=0.02 13=2 18=0.25",
    "Shaker|hat|f 0=-8|s 3=0.7 4=0 5=0 6=1 12=0.08 14=0.1 15=0.01 18=0.6",
    "Tambourine|hat|f 0=-5|s 0=10 1=5200 2=0.7 3=1 4=0.2 6=0.3 8=0 10=0.7 11=0.9 12=0.05 13=2 18=0.5",
    "Conga Hi|perc|f 0=-5|s 0=4 1=330 2=0.6 3=0.7 4=0.6 6=0.1 8=1.5 9=0.03 10=0.7 11=0.3 12=0.03",
    "Conga Lo|perc|f 0=-4|s 0=4 1=240 2=0.6 3=0.7 4=0.6 6=0.1 8=1.5 9=0.03 10=0.7 11=0.3 12=0.03",
    "Conga Slap|perc|f 0=0|s 0=4 1=360 2=0.12 3=0.8 4=0.85 6=0.4 8=2 10=0.45 11=0.45 12=0.05",
    "Cowbell|perc|f 0=-9|s 0=3 1=560 2=0.45 3=0.55 4=0.2 8=0 10=0 11=0.48",
    "Clap 2|clap|f 0=-1 15=0.4|s 4=0 5=0 6=1 12=0.5 13=3 14=0.3",
    "Snap|clap|f 0=2|s 3=0.8 4=0.9 5=0 6=0.9 12=0.035 14=0.4",
    "Bongo|perc|f 0=0|s 0=4 1=460 2=0.28 3=0.7 4=0.65 8=2 9=0.02 10=0.6 11=0.3",
    "Clave|perc|f 0=2|s 0=6 1=2400 2=0.07 3=0.8 4=0.6 8=0 10=0.6 11=0.25",
    "Open Hat 2|ohat|f 0=-11 18=1|s 0=10 1=6100 2=1.6 3=0.8 4=0.2 6=0.3 8=0 10=0.75 11=0.9 12=0.2 13=2 18=0.4",
    "Ride Bell|cym|f 0=-11|s 0=7 1=2475 2=1.1 3=0.9 4=0.6 8=0 10=0.95 11=0.55",
    "Sub Kick|kick|f 0=-8|s 1=45 2=1.6 4=0 7=0.1 9=0.3 10=0",
    "Kick 2|kick|f 0=-4|s 1=55 2=0.45 3=0.75 4=0.3 6=0.15 7=0.1 8=28 9=0.025 10=0.08 12=0.01 13=2",
    "Perc|perc|f 0=-8|s 0=1 1=520 2=0.2 4=0.2 8=0 10=0.6",
    "Riser|riser|f 0=-14|s 3=0.6 4=0 5=0 6=1 12=1.5 14=0.55 15=1.4",
}};

// Eight instruments repeat in the same order four times, so slot p holds instrument p % 8 in round
// p / 8 + 1: slot 19 is Block 3. Within an instrument only value 1 of the s section changes, by 1,
// 1.25, 1.5 and 1.75 times the first round's, as in 1200, 1500, 1800 and 2100 for the blocks.
// Value 0 of the f section runs from -4 down to -8 and starts again every five slots, so slot 19
// gets -8. Keep to the pattern when changing a line by hand.
constexpr PadLineSet kPercussionPlaceholder = {{
    "Hand Drum 1|perc|f 0=-4|s 0=4 1=180 2=0.3 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Wood Bar 1|perc|f 0=-5|s 0=6 1=620 2=0.5 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Bell 1|perc|f 0=-6|s 0=7 1=880 2=0.9 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Block 1|perc|f 0=-7|s 0=3 1=1200 2=0.12 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Tube 1|perc|f 0=-8|s 0=8 1=300 2=0.4 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Pluck 1|perc|f 0=-4|s 0=9 1=220 2=0.7 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Plate 1|perc|f 0=-5|s 0=5 1=420 2=1.2 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Metal 1|perc|f 0=-6|s 0=2 1=1500 2=0.8 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Hand Drum 2|perc|f 0=-7|s 0=4 1=225 2=0.3 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Wood Bar 2|perc|f 0=-8|s 0=6 1=775 2=0.5 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Bell 2|perc|f 0=-4|s 0=7 1=1100 2=0.9 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Block 2|perc|f 0=-5|s 0=3 1=1500 2=0.12 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Tube 2|perc|f 0=-6|s 0=8 1=375 2=0.4 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Pluck 2|perc|f 0=-7|s 0=9 1=275 2=0.7 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Plate 2|perc|f 0=-8|s 0=5 1=525 2=1.2 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Metal 2|perc|f 0=-4|s 0=2 1=1875 2=0.8 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Hand Drum 3|perc|f 0=-5|s 0=4 1=270 2=0.3 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Wood Bar 3|perc|f 0=-6|s 0=6 1=930 2=0.5 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Bell 3|perc|f 0=-7|s 0=7 1=1320 2=0.9 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Block 3|perc|f 0=-8|s 0=3 1=1800 2=0.12 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Tube 3|perc|f 0=-4|s 0=8 1=450 2=0.4 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Pluck 3|perc|f 0=-5|s 0=9 1=330 2=0.7 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Plate 3|perc|f 0=-6|s 0=5 1=630 2=1.2 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Metal 3|perc|f 0=-7|s 0=2 1=2250 2=0.8 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Hand Drum 4|perc|f 0=-8|s 0=4 1=315 2=0.3 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Wood Bar 4|perc|f 0=-4|s 0=6 1=1085 2=0.5 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Bell 4|perc|f 0=-5|s 0=7 1=1540 2=0.9 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Block 4|perc|f 0=-6|s 0=3 1=2100 2=0.12 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Tube 4|perc|f 0=-7|s 0=8 1=525 2=0.4 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Pluck 4|perc|f 0=-8|s 0=9 1=385 2=0.7 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Plate 4|perc|f 0=-4|s 0=5 1=735 2=1.2 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",
    "Metal 4|perc|f 0=-5|s 0=2 1=2625 2=0.8 3=0.6 4=0.5 8=1 9=0.02 10=0.5 11=0.4",}};

// One pad with six layer sections: only the first four become layers.
constexpr const char* kSixSectionLine =
    "Orchestra Hit|perc|f 0=-6|s 0=4 1=90 2=0.8|s 0=6 1=440 2=0.6|s 0=7 1=880 2=1.2|s 0=9 1=220 2=0.9"
    "|s 0=2 1=1320 2=0.5|s 0=5 1=660 2=1.5";

// A general section of index=value pairs comes before the bar, and 32 entries numbered 0 to 31, as
// many as there are pad slots, come after it. The compiler joins the string pieces without adding
// anything, so the space at the end of each piece is needed: without it entries 4 and 5 would run
// together as 4:0.2:05:0.16:0. Here the last number of every entry is 0.
constexpr const char* kRoomPlaceholder =
    "1=0.3 2=0.7 3=0.5 4=1 6=0.35 8=0 9=1 12=0 13=0.3|0:0.04:0 1:0.16:0 2:0.2:0 3:0.22:0 4:0.2:0 "
    "5:0.16:0 6:0.06:0 7:0.16:0 8:0.06:0 9:0.16:0 10:0.1:0 11:0.16:0 12:0.16:0 13:0.12:0 14:0.16:0 "
    "15:0.08:0 16:0.06:0 17:0.06:0 18:0.16:0 19:0.16:0 20:0.16:0 21:0.16:0 22:0.26:0 23:0.2:0 "
    "24:0.16:0 25:0.16:0 26:0.1:0 27:0.12:0 28:0.04:0 29:0.04:0 30:0.16:0 31:0.18:0";

// Sets the same general indices as the room text, with larger values for 1, 2, 3, 8 and 13. The
// last number is 0 only in entries 0, 28 and 29, which are the three kick slots of the drum set.
// Percussion kits get the same text, so there these low values fall on Hand Drum 1, Tube 4 and
// Pluck 4.
constexpr const char* kBigPlaceholder =
    "1=0.7 2=2.2 3=0.55 4=1 6=0.35 8=0.8 9=1 12=0 13=0.5|0:0.05:0 1:0.3:0.12 2:0.34:0.14 "
    "3:0.38:0.14 4:0.34:0.14 5:0.3:0.06 6:0.08:0.06 7:0.3:0.06 8:0.08:0.06 9:0.3:0.06 10:0.16:0.08 "
    "11:0.3:0.06 12:0.3:0.06 13:0.24:0.04 14:0.3:0.06 15:0.12:0.04 16:0.08:0.06 17:0.08:0.06 "
    "18:0.3:0.12 19:0.3:0.12 20:0.3:0.12 21:0.3:0.12 22:0.45:0.14 23:0.38:0.14 24:0.3:0.12 "
    "25:0.3:0.12 26:0.16:0.08 27:0.24:0.04 28:0.05:0 29:0.05:0 30:0.3:0.12 31:0.3:0.18";

// Slot numbers must lie within 0 to 31. The table is constexpr, so an index outside the array
// stops the build instead of writing past its end. Leaving out both optional arguments gives the
// full set of 32 pads.
constexpr BuiltinKitSound placeholder(const PadLineSet& set, std::initializer_list<int> emptySlots = {},
                                      int sixSectionSlot = -1) {
    // The initialisers follow the member order: pad lines, room text, big text. The empty braces
    // start every pad line as null.
    BuiltinKitSound sound{{}, kRoomPlaceholder, kBigPlaceholder};
    // Copies pointers only, so the rows share the text itself.
    for (int p = 0; p < 32; ++p) sound.padLines[p] = set.lines[p];
    // Entries kept for a blanked slot in the FX texts stay as they are. Row 19 lists eight slots,
    // 12 and 24 to 30, which leaves 24 pads with slot 31 still filled.
    for (int p : emptySlots) sound.padLines[p] = nullptr;
    // Comes last, so it would also fill a slot that the empty list has just blanked. Row 16 passes
    // 24, which replaces Hand Drum 4, and with slots 30 and 31 empty it ends up with 30 pads; the
    // default of -1 replaces nothing.
    if (sixSectionSlot >= 0) sound.padLines[sixSectionSlot] = kSixSectionLine;
    return sound;
}

}  // namespace builtin_kit_data

// Rows 1..22 in table order.
constexpr BuiltinKitSound builtinKitSounds[22] = {
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 1 Techno
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 2 Trance
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 3 DnB
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 4 Jungle
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 5 Hip-Hop
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 6 Trap
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 7 Synthwave
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 8 Electro
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 9 Breakbeat
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 10 Lo-fi Chill
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 11 Pop Rock
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder, {31}),   // 12 Latin
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder),   // 13 Afro
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder, {30, 31}),   // 14 Middle Eastern
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder, {30, 31}),   // 15 Indian
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder, {30, 31}, 24),   // 16 Orchestral
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder, {27, 28, 29, 30, 31}),   // 17 Foley
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder,
                                  {24, 25, 26, 27, 28, 29, 30, 31}),   // 18 Metal and Bells
    builtin_kit_data::placeholder(builtin_kit_data::kPercussionPlaceholder,
                                  {12, 24, 25, 26, 27, 28, 29, 30}),   // 19 Synthetic
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder),   // 20 GM Acoustic
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder, {30, 31}),   // 21 Jazz
    builtin_kit_data::placeholder(builtin_kit_data::kDrumPlaceholder, {31}),   // 22 Metal
};
