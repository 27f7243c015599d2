// Kit text and sound text: the packed, Base64-encoded kit file image behind a prefix, one line of
// ASCII for the clipboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/KitRecords.h"

inline constexpr char kKitTextPrefix[] = "TUMBRELLO:";
inline constexpr char kSoundTextPrefix[] = "TUMBPAD:";
// Unpacked kit file images beyond this are refused while they are unpacked.
inline constexpr std::size_t kMaxUnpackedKitBytes = 4u << 20;
// Texts beyond this are refused unread: a text of a 4 MiB image is about 5.6 MB.
inline constexpr std::size_t kMaxKitTextBytes = 8u << 20;

std::string writeKitText(const DrumKit& kit);

// The prefix may stand anywhere (the first one counts); characters outside the Base64 alphabet
// are skipped, so wrapped or quoted texts still read. `out` is written only on success.
bool readKitText(std::string_view text, DrumKit& out);

std::string writeSoundText(const DrumPad& pad);

// False as well when the sound's pad has no layer switched on.
bool readSoundText(std::string_view text, DrumPad& out);
