// The skin table and the colour arithmetic on its words.
#include "panel/Skins.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds the skins' colour words and does per-channel arithmetic on packed ARGB values. Rows follow
// the Skin enum, as getSkinColors indexes them directly after clamping. The helpers unpack a
// channel, compute, and shift it back into place.
constexpr SkinColors kSkins[3] = {
    {"Classic", 0xFF3E4245, 0xFF26292B, 0xFF006838, 0xFFFFFFFF, 0xFF1C1F20, 0xFF545A5C, 0xFFF4F6F4,
     0xFFA8B0AC, 0xFFFFD000, 0xFF101211, 0xFF484E50, 0xFF2E3234, 0xFFFAFAF6, 0x00000000, 0x681C1F20,
     0x00000000},
    {"Light", 0xFFF4F3EC, 0xFFE2E1D7, 0xFFFFFFFF, 0xFF006838, 0xFFFFFFFC, 0xFFC4C6BC, 0xFF161C18,
     0xFF606A64, 0xFF007A40, 0xFFFFFFFF, 0xFFD0D2C8, 0xFFF8F8F4, 0xFFFFFFFF, 0x00000000, 0x78C8CBC0,
     0x00000000},
    {"Dark", 0xFF121314, 0xFF080909, 0xFF181B1A, 0xFFFFD000, 0xFF181A1A, 0xFF3A403E, 0xFFE6EAE6,
     0xFF848E89, 0xFFFFD000, 0xFF101211, 0xFF363C3A, 0xFF242827, 0xFFD6D8D2, 0x0000002E, 0x6E181A1A,
     0x00000000},
};

uint32_t channel(uint32_t argb, int shift) { return argb >> shift & 0xFFu; }

}  // namespace

const SkinColors& getSkinColors(int skinIndex) { return kSkins[std::clamp(skinIndex, 0, 2)]; }

uint32_t mixColors(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float from = static_cast<float>(channel(a, shift));
        const float to = static_cast<float>(channel(b, shift));
        // A t outside 0..1 is allowed: from 200 towards 100 at t -1 gives 300, held at 255.
        const float mixed = std::clamp(from + (to - from) * t, 0.0f, 255.0f);
        out |= static_cast<uint32_t>(mixed) << shift;
    }
    return out;
}

uint32_t shadeColor(uint32_t argb, uint32_t amount) {
    const uint32_t keep = 255u - std::min(amount, 255u);
    uint32_t out = argb & 0xFF000000u;
    // Multiplied before dividing to keep precision, and both before the shift: 200 with amount 46
    // gives 200 * 209 / 255 = 163.
    for (int shift = 0; shift <= 16; shift += 8) out |= channel(argb, shift) * keep / 255u << shift;
    return out;
}

uint32_t alphaByte(float value) {
    // Written as a negation so that a NaN gives 0 too.
    if (!(value > 0.0f)) return 0;
    // Values above 255 wrap: 300 gives 44. The cap keeps the integer cast defined.
    return static_cast<uint32_t>(static_cast<int64_t>(std::min(value, 1.0e9f))) & 0xFFu;
}
