// Writing and reading the kit binary. The reader trusts nothing: counts are bounded, values are
// clamped to their rows, non-finite floats keep the default, and the result is assigned last.
#include "engine/KitBinary.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "engine/ParamInfo.h"

namespace {

constexpr char kMagic[5] = "TMRL";

void writeFloatArray(ByteWriter& out, const float* values, int count) {
    out.u32(static_cast<uint32_t>(count));
    out.floats(values, count);
}

// Exponent bits all ones: NaN or infinity.
bool isFiniteBits(uint32_t bits) { return (bits & 0x7f800000u) != 0x7f800000u; }

void clampRows(float* values, const ParamInfo* rows, int count) {
    for (int i = 0; i < count; ++i) values[i] = rows[i].clampPlain(values[i]);
}

void clampKit(DrumKit& kit) {
    clampRows(kit.master, masterParams, MasterRow::Count);
    for (DrumPad& pad : kit.pads) {
        clampRows(pad.values, padParams, PadRow::Count);
        for (DrumLayer& layer : pad.layers) clampRows(layer.values, layerParams, LayerRow::Count);
    }
}

// A pad as a stored record starts: default values, layers off, and the note it has in every kit,
// so a record that stores fewer pad values than this version keeps its pad on its own note.
DrumPad storedPadStart(uint32_t index) {
    DrumPad pad;
    for (DrumLayer& layer : pad.layers) layer.values[LayerRow::On] = 0.0f;
    if (index < static_cast<uint32_t>(kPadCount)) pad.values[PadRow::Note] = static_cast<float>(60 + index);
    return pad;
}

bool readPad(ByteReader& in, uint32_t index, DrumPad& pad) {
    pad = storedPadStart(index);
    if (!in.raw(pad.name, sizeof(pad.name))) return false;
    if (!readFloatArray(in, pad.values, PadRow::Count)) return false;
    uint32_t layerCount = 0;
    if (!in.u32(layerCount) || layerCount > kMaxKitBinaryLayers) return false;
    pad.name[sizeof(pad.name) - 1] = '\0';
    for (uint32_t j = 0; j < layerCount; ++j) {
        DrumLayer layer;   // switched on: a stored layer without an "On" value sounds
        if (!readFloatArray(in, layer.values, LayerRow::Count)) return false;
        if (j < static_cast<uint32_t>(kLayersPerPad)) pad.layers[j] = layer;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> writeKitBinary(const DrumKit& kit) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kKitBinarySize);
    ByteWriter out(bytes);
    out.tag(kMagic);
    out.u32(kKitBinaryVersion);
    out.u32(kPadCount);
    out.u32(static_cast<uint32_t>(kit.category));
    out.raw(kit.name, sizeof(kit.name));
    writeFloatArray(out, kit.master, MasterRow::Count);
    for (const DrumPad& pad : kit.pads) {
        out.raw(pad.name, sizeof(pad.name));
        writeFloatArray(out, pad.values, PadRow::Count);
        out.u32(kLayersPerPad);
        for (const DrumLayer& layer : pad.layers) writeFloatArray(out, layer.values, LayerRow::Count);
    }
    return bytes;
}

bool readFloatArray(ByteReader& in, float* dest, int capacity) {
    ByteReader probe = in;
    uint32_t count = 0;
    if (!probe.u32(count) || count > kMaxFloatArray) return false;
    const uint8_t* stored = probe.take(static_cast<std::size_t>(count) * 4);
    if (stored == nullptr) return false;
    const uint32_t kept = std::min(count, static_cast<uint32_t>(std::max(capacity, 0)));
    for (uint32_t i = 0; i < kept; ++i) {
        const uint32_t bits = loadU32(stored + 4 * static_cast<std::size_t>(i));
        if (isFiniteBits(bits)) dest[i] = std::bit_cast<float>(bits);
    }
    in = probe;
    return true;
}

bool readKitBinary(const uint8_t* bytes, std::size_t size, DrumKit& out, std::size_t* consumed) {
    ByteReader in(bytes, size);
    uint32_t version = 0, padCount = 0, category = 0;
    if (!in.tag(kMagic) || !in.u32(version) || !in.u32(padCount) || !in.u32(category)) return false;
    if (padCount > kMaxKitBinaryPads) return false;

    auto kit = std::make_unique<DrumKit>();
    kit->category = static_cast<int32_t>(std::min(category, 2u));
    if (!in.raw(kit->name, sizeof(kit->name))) return false;
    kit->name[sizeof(kit->name) - 1] = '\0';
    if (!readFloatArray(in, kit->master, MasterRow::Count)) return false;

    DrumPad pad;
    for (uint32_t p = 0; p < padCount; ++p) {
        if (!readPad(in, p, pad)) return false;
        if (p < static_cast<uint32_t>(kPadCount)) kit->pads[p] = pad;
    }

    clampKit(*kit);
    kit->resetFxStates();
    out = *kit;
    if (consumed != nullptr) *consumed = in.offset();
    return true;
}
