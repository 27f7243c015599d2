// The 32-bit word of the engine's event queue: a pad hit or a note release. 0 marks an empty slot.
#pragma once

#include <cstdint>

namespace PadEvent {

constexpr uint32_t kHitBit = 1u << 31;
constexpr uint32_t kHeldBit = 1u << 30;

inline uint32_t hit(int pad, uint32_t velocity16, bool held) {
    return kHitBit | (held ? kHeldBit : 0u) | ((static_cast<uint32_t>(pad) & 0x3fffu) << 16) |
           (velocity16 & 0xffffu);
}
inline uint32_t release(int note) { return kHeldBit | (static_cast<uint32_t>(note) & 0x7fu); }

inline bool isHit(uint32_t word) { return (word & kHitBit) != 0; }
inline bool isHeld(uint32_t word) { return (word & kHeldBit) != 0; }
inline int padOf(uint32_t word) { return static_cast<int>((word >> 16) & 0x3fffu); }
inline uint32_t velocityOf(uint32_t word) { return word & 0xffffu; }
inline int noteOf(uint32_t word) { return static_cast<int>(word & 0x7fu); }

}  // namespace PadEvent
