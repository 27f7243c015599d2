// Pad layouts of the 23 built-in kits: which instrument sits in each of pads 0-31 and its sound
// category word. Grooves play pads by these roles and kit content fills them with sound, so both
// read this one table. An empty name marks a slot the kit leaves empty.
#pragma once

// Gives every pad of every built-in kit a role, as constant data indexed by kit row and then by
// pad number. The macros hold the runs of pads that several drum kits share, and the table puts
// them together with the pads that differ; they are undefined again at the end, so they don't
// reach files that include this one. There is no code to call and no order to keep: a reader takes
// kBuiltinPadLayouts[kit][pad] and checks for an empty name. The kit rows stand in the same order
// as the rows in BuiltinKits.cpp, so one number selects both.
constexpr int kBuiltinLayoutKits = 23;
// Equal to kBuiltinPadLines in BuiltinKits.h, just as the kit count above equals kBuiltinKitCount.
// The two headers don't include each other, so a change to either size has to be made in both.
constexpr int kBuiltinLayoutPads = 32;

// Both members point to string literals, so a slot can be copied freely and owns nothing. An
// unused slot is written as {"", ""} and not left out: an entry left out of a row would hold null
// pointers, and reading its first character, as a test for an empty name does, would then be
// undefined.
struct BuiltinPadSlot {
    // Not a key across kits: "Anvil" is pad 22 in Orchestral and pad 18 in Metal and Bells, so an
    // instrument has to be looked up within its own row. In the House row the names are the same
    // as the first fields of the pad lines in BuiltinKits.cpp.
    const char* name;       // as players name the instrument or stroke
    // On pads 0-15 the word at a given pad is the same in every kit, except that Synthetic leaves
    // pad 12 empty; a pattern that stays on those pads keeps its roles when the kit changes. Above
    // pad 15 the word varies: pad 16 is "hat" in House, "kick" in Trap, "snare" in Jazz and "cym"
    // in Metal. A word can occur several times in a row, as "kick" does on pads 0, 28 and 29 of
    // House.
    const char* category;   // "kick", "snare", "clap", "tom", "hat", "ohat", "ride", "cym", "perc", "fx", "riser"
};

// Drum kits share pads 0-15; pads 16-31 follow the House row unless a kit plays something else there.
#define TUMBRELLO_DRUM_PADS_0_15                                                                   \
    {"Kick", "kick"}, {"Side Stick", "perc"}, {"Snare", "snare"}, {"Clap", "clap"},              \
    {"Snare 2", "snare"}, {"Low Tom 2", "tom"}, {"Closed Hat", "hat"}, {"Low Tom", "tom"},       \
    {"Pedal Hat", "hat"}, {"Mid Tom 2", "tom"}, {"Open Hat", "ohat"}, {"Mid Tom", "tom"},        \
    {"Hi Tom 2", "tom"}, {"Crash", "cym"}, {"Hi Tom", "tom"}, {"Ride", "ride"}

// Holds 14 slots and stops at pad 29 so that Lo-fi Chill can share it and still choose its own
// pads 30 and 31. It has no outer braces and no comma at the end, because it expands inside a row
// between other slots. Adding or removing a slot here would shift every pad after it in all kits
// that use it.
#define TUMBRELLO_DRUM_PADS_16_29                                                                  \
    {"Shaker", "hat"}, {"Tambourine", "hat"}, {"Conga Hi", "perc"}, {"Conga Lo", "perc"},         \
    {"Conga Slap", "perc"}, {"Cowbell", "perc"}, {"Clap Room", "clap"}, {"Snap", "clap"},        \
    {"Bongo", "perc"}, {"Clave", "perc"}, {"Open Hat 2", "ohat"}, {"Ride Bell", "cym"},          \
    {"Sub Boom", "kick"}, {"Kick Soft", "kick"}

// Makes a whole row, so unlike the two lists above it brings its own braces: 16 slots, then 14,
// then 2, which gives the 32 pads. A kit that differs in even one pad can't use it and has to
// spell out its row from the smaller lists.
#define TUMBRELLO_DRUM_KIT_STANDARD                                                                \
    {TUMBRELLO_DRUM_PADS_0_15, TUMBRELLO_DRUM_PADS_16_29, {"Stab Perc", "perc"}, {"Noise Riser", "riser"}}

// Being inline, the table is one object for the whole program, however many files include the
// header. Empty slots agree with the bits cleared by slotsWithout in BuiltinKits.cpp: Foley ends
// at pad 26, and Synthetic leaves out 12 and 24..30 but keeps its riser on 31. Filling or emptying
// a slot therefore means changing the layout, the slot mask and the pad line together. A row with
// more than 32 slots doesn't compile, but a shorter one does, so count the slots after an edit.
inline constexpr BuiltinPadSlot kBuiltinPadLayouts[kBuiltinLayoutKits][kBuiltinLayoutPads] = {
    TUMBRELLO_DRUM_KIT_STANDARD,  // 0 House
    TUMBRELLO_DRUM_KIT_STANDARD,  // 1 Techno
    TUMBRELLO_DRUM_KIT_STANDARD,  // 2 Trance
    TUMBRELLO_DRUM_KIT_STANDARD,  // 3 DnB
    TUMBRELLO_DRUM_KIT_STANDARD,  // 4 Jungle
    TUMBRELLO_DRUM_KIT_STANDARD,  // 5 Hip-Hop
    {   // 6 Trap: the 808 takes the shaker's place, the bass line of every trap and drill groove
        TUMBRELLO_DRUM_PADS_0_15,
        {"808", "kick"}, {"Tambourine", "hat"}, {"Perc Hi", "perc"}, {"Perc Lo", "perc"},
        {"Rim Roll", "perc"}, {"Cowbell", "perc"}, {"Clap Room", "clap"}, {"Snap", "clap"},
        {"Vox Chop", "perc"}, {"Clave", "perc"}, {"Open Hat 2", "ohat"}, {"Ride Bell", "cym"},
        {"Sub Boom", "kick"}, {"Kick Soft", "kick"}, {"Stab Perc", "perc"}, {"Noise Riser", "riser"},
    },
    TUMBRELLO_DRUM_KIT_STANDARD,  // 7 Synthwave
    TUMBRELLO_DRUM_KIT_STANDARD,  // 8 Electro
    TUMBRELLO_DRUM_KIT_STANDARD,  // 9 Breakbeat
    {   // 10 Lo-fi Chill: dusty extras instead of the stab and the riser
        TUMBRELLO_DRUM_PADS_0_15, TUMBRELLO_DRUM_PADS_16_29,
        {"Vinyl Crackle", "fx"}, {"Tape Stop", "fx"},
    },
    TUMBRELLO_DRUM_KIT_STANDARD,  // 11 Pop Rock
    {   // 12 Latin
        {"Surdo", "kick"}, {"Timbale Rim", "perc"}, {"Timbale Hi", "snare"}, {"Conga Slap", "clap"},
        {"Timbale Lo", "snare"}, {"Tumba Open", "tom"}, {"Shaker", "hat"}, {"Conga Open", "tom"},
        {"Guiro Short", "hat"}, {"Conga Mute", "tom"}, {"Guiro Long", "ohat"}, {"Quinto Open", "tom"},
        {"Bongo Hembra", "tom"}, {"Timbale Crash", "cym"}, {"Bongo Macho", "tom"}, {"Mambo Bell", "ride"},
        {"Maracas", "hat"}, {"Cabasa", "hat"}, {"Conga Heel", "perc"}, {"Conga Tip", "perc"},
        {"Quinto Slap", "perc"}, {"Campana", "perc"}, {"Cha Cha Bell", "perc"}, {"Claves", "perc"},
        {"Bongo Slap", "perc"}, {"Cuica Hi", "perc"}, {"Cuica Lo", "perc"}, {"Pandeiro", "perc"},
        {"Agogo Hi", "perc"}, {"Agogo Lo", "perc"}, {"Vibraslap", "fx"}, {"", ""},
    },
    {   // 13 Afro
        {"Djembe Bass", "kick"}, {"Djembe Tone", "perc"}, {"Djembe Slap", "snare"}, {"Hand Clap", "clap"},
        {"Ashiko Slap", "snare"}, {"Talking Drum Low", "tom"}, {"Shekere", "hat"}, {"Dunun", "tom"},
        {"Shekere Short", "hat"}, {"Sangban", "tom"}, {"Shekere Long", "ohat"}, {"Kenkeni", "tom"},
        {"Ashiko Tone", "tom"}, {"Rattle Burst", "cym"}, {"Talking Drum High", "tom"}, {"Gankogui Bell", "ride"},
        {"Caxixi", "hat"}, {"Axatse", "hat"}, {"Atumpan High", "perc"}, {"Atumpan Low", "perc"},
        {"Talking Drum Bend", "perc"}, {"Agogo Hi", "perc"}, {"Agogo Lo", "perc"}, {"Woodblock", "perc"},
        {"Bata Okonkolo", "perc"}, {"Bata Itotele", "perc"}, {"Bata Iya", "perc"}, {"Udu", "perc"},
        {"Log Drum Low", "perc"}, {"Log Drum High", "perc"}, {"Balafon", "perc"}, {"Kalimba", "perc"},
    },
    {   // 14 Middle Eastern
        {"Darbuka Doum", "kick"}, {"Darbuka Ka", "perc"}, {"Darbuka Tek", "snare"}, {"Darbuka Pa", "clap"},
        {"Doholla Tek", "snare"}, {"Doholla Doum", "tom"}, {"Riq Jingle", "hat"}, {"Tombak Tom", "tom"},
        {"Riq Tik", "hat"}, {"Tombak Bak", "tom"}, {"Riq Shake", "ohat"}, {"Daf Doum", "tom"},
        {"Bendir Tek", "tom"}, {"Daf Ring", "cym"}, {"Bendir Doum", "tom"}, {"Sagat", "ride"},
        {"Daf Tek", "perc"}, {"Mazhar", "hat"}, {"Tabl Doum", "perc"}, {"Tabl Tak", "perc"},
        {"Darbuka Snap", "perc"}, {"Zill", "perc"}, {"Hand Clap", "clap"}, {"Kasik", "perc"},
        {"Kasik Click", "perc"}, {"Bendir Snare", "perc"}, {"Daf Snap", "perc"}, {"Tar Tek", "perc"},
        {"Tar Doum", "perc"}, {"Naqqara", "perc"}, {"", ""}, {"", ""},
    },
    {   // 15 Indian
        {"Baya Ge", "kick"}, {"Tabla Ti", "perc"}, {"Tabla Na", "snare"}, {"Hand Clap", "clap"},
        {"Tabla Tin", "snare"}, {"Dholak Ta", "tom"}, {"Tabla Te", "hat"}, {"Dholak Ge", "tom"},
        {"Manjira", "hat"}, {"Baya Ka", "tom"}, {"Manjira Open", "ohat"}, {"Tabla Tun", "tom"},
        {"Mridangam Tha", "tom"}, {"Jhanj", "cym"}, {"Mridangam Thom", "tom"}, {"Ghungroo", "ride"},
        {"Dhol Dagga", "perc"}, {"Dhol Tilli", "perc"}, {"Kanjira Bass", "perc"}, {"Kanjira Slap", "perc"},
        {"Kanjira Tip", "perc"}, {"Pakhawaj Dha", "perc"}, {"Pakhawaj Ta", "perc"}, {"Khol Low", "perc"},
        {"Khol High", "perc"}, {"Damru", "perc"}, {"Ghatam", "perc"}, {"Chimta", "perc"},
        {"Tabla Dha", "perc"}, {"Kartal", "perc"}, {"", ""}, {"", ""},
    },
    {   // 16 Orchestral
        {"Concert Bass Drum", "kick"}, {"Snare Rim", "perc"}, {"Snare Drum", "snare"}, {"Rute", "clap"},
        {"Side Drum", "snare"}, {"Timpani Low", "tom"}, {"Triangle", "hat"}, {"Timpani Mid", "tom"},
        {"Tambourine", "hat"}, {"Tenor Drum", "tom"}, {"Triangle Open", "ohat"}, {"Timpani High", "tom"},
        {"Tom Tom Low", "tom"}, {"Crash Cymbals", "cym"}, {"Tom Tom High", "tom"}, {"Suspended Cymbal", "ride"},
        {"Castanets", "perc"}, {"Sleigh Bells", "hat"}, {"Glockenspiel", "perc"}, {"Xylophone", "perc"},
        {"Field Drum", "perc"}, {"Tubular Bell", "perc"}, {"Anvil", "perc"}, {"Whip", "fx"},
        {"Marimba", "perc"}, {"Vibraphone", "perc"}, {"Tam-tam", "cym"}, {"Temple Blocks", "perc"},
        {"Ratchet", "fx"}, {"Thunder Sheet", "fx"}, {"", ""}, {"", ""},
    },
    {   // 17 Foley
        {"Box Stomp", "kick"}, {"Knuckle Knock", "perc"}, {"Book Slap", "snare"}, {"Hand Clap", "clap"},
        {"Door Slam", "snare"}, {"Chest Thump", "tom"}, {"Keys Jingle", "hat"}, {"Pot Low", "tom"},
        {"Pen Click", "hat"}, {"Pan Hit", "tom"}, {"Paper Rustle", "ohat"}, {"Bucket", "tom"},
        {"Thigh Slap", "tom"}, {"Trash Lid", "cym"}, {"Table Knock", "tom"}, {"Glass Ting", "ride"},
        {"Rice Shaker", "hat"}, {"Finger Snap", "clap"}, {"Cup Clink", "perc"}, {"Spoon Tap", "perc"},
        {"Tongue Click", "perc"}, {"Stapler", "perc"}, {"Typewriter Key", "perc"}, {"Footstep", "perc"},
        {"Zipper", "perc"}, {"Clock Tick", "perc"}, {"Clock Tock", "perc"}, {"", ""},
        {"", ""}, {"", ""}, {"", ""}, {"", ""},
    },
    {   // 18 Metal and Bells
        {"Oil Drum Low", "kick"}, {"Pipe Knock", "perc"}, {"Sheet Metal", "snare"}, {"Chain Slap", "clap"},
        {"Steel Plate", "snare"}, {"Steel Drum Low", "tom"}, {"Chime Tick", "hat"}, {"Kempul", "tom"},
        {"Chain Shake", "hat"}, {"Bonang Low", "tom"}, {"Sizzle Sheet", "ohat"}, {"Bonang High", "tom"},
        {"Steel Drum Mid", "tom"}, {"Gong", "cym"}, {"Steel Drum High", "tom"}, {"Bell Plate", "ride"},
        {"Cowbell", "perc"}, {"Triangle", "hat"}, {"Anvil", "perc"}, {"Tubular Bell", "perc"},
        {"Saron", "perc"}, {"Glockenspiel", "perc"}, {"Hand Bell", "perc"}, {"Wind Chime", "fx"},
        {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
    },
    {   // 19 Synthetic
        {"Synth Kick", "kick"}, {"Zap Rim", "perc"}, {"Noise Snare", "snare"}, {"Digital Clap", "clap"},
        {"Bit Snare", "snare"}, {"Sine Tom Low", "tom"}, {"Tick Hat", "hat"}, {"Sine Tom Mid", "tom"},
        {"Glitch Hat", "hat"}, {"FM Tom", "tom"}, {"Noise Open Hat", "ohat"}, {"Sine Tom High", "tom"},
        {"", ""}, {"Noise Crash", "cym"}, {"Blip Tom", "tom"}, {"Metal Ride", "ride"},
        {"Bit Crush Hit", "perc"}, {"Chip Pulse", "perc"}, {"Chip Noise", "hat"}, {"Laser", "fx"},
        {"Click", "perc"}, {"Sub Drop", "kick"}, {"Glitch Stutter", "perc"}, {"Granular Pop", "perc"},
        {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"Noise Riser", "riser"},
    },
    TUMBRELLO_DRUM_KIT_STANDARD,  // 20 GM Acoustic
    {   // 21 Jazz: brushes instead of the electronic extras; pads 30 and 31 stay empty
        TUMBRELLO_DRUM_PADS_0_15,
        {"Brush Sweep", "snare"}, {"Brush Tap", "snare"}, {"Conga Hi", "perc"}, {"Conga Lo", "perc"},
        {"Conga Slap", "perc"}, {"Cowbell", "perc"}, {"Clap Room", "clap"}, {"Snap", "clap"},
        {"Bongo", "perc"}, {"Clave", "perc"}, {"Hat Splash", "ohat"}, {"Ride Bell", "cym"},
        {"Ride 2", "ride"}, {"Kick Feather", "kick"}, {"", ""}, {"", ""},
    },
    {   // 22 Metal: a second bass drum beater and extra cymbals; pad 31 stays empty
        TUMBRELLO_DRUM_PADS_0_15,
        {"China", "cym"}, {"Splash", "cym"}, {"Conga Hi", "perc"}, {"Conga Lo", "perc"},
        {"Conga Slap", "perc"}, {"Cowbell", "perc"}, {"Clap Room", "clap"}, {"Snap", "clap"},
        {"Bongo", "perc"}, {"Clave", "perc"}, {"Open Hat 2", "ohat"}, {"Ride Bell", "cym"},
        {"Kick 2", "kick"}, {"Kick Soft", "kick"}, {"Stack", "cym"}, {"", ""},
    },
};

#undef TUMBRELLO_DRUM_KIT_STANDARD
#undef TUMBRELLO_DRUM_PADS_16_29
#undef TUMBRELLO_DRUM_PADS_0_15
