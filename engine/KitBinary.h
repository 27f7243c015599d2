// The kit binary: the one serialised form of a kit's sound (name, category, master values, every
// pad with its layers), the first part of the state chunk, kit files, clipboard texts and undo
// images. It carries neither AGGRO nor the FX states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ByteStream.h"
#include "engine/KitRecords.h"

constexpr std::size_t kKitBinarySize = 33652;   // as written: 116 bytes of header and master, 64 pads
constexpr std::size_t kKitBinaryPadSize = 524;
constexpr uint32_t kKitBinaryVersion = 1;
constexpr uint32_t kMaxKitBinaryPads = 1024;
constexpr uint32_t kMaxKitBinaryLayers = 64;
constexpr uint32_t kMaxFloatArray = 4096;

std::vector<uint8_t> writeKitBinary(const DrumKit& kit);

// On success out is replaced and *consumed (when given) holds the offset just past the last pad;
// on failure out is untouched. Bytes after the kit binary are the caller's.
bool readKitBinary(const uint8_t* bytes, std::size_t size, DrumKit& out, std::size_t* consumed = nullptr);

// One counted float array into dest[0 .. capacity - 1]: non-finite values and slots beyond the
// stored count keep what dest held, stored values beyond the capacity are dropped.
bool readFloatArray(ByteReader& in, float* dest, int capacity);
