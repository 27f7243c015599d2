// Saving and loading the engine's whole persistent state. Loading parses everything into locals,
// lets each damaged or missing block fall back to its default, and applies the lot in one hold
// of the engine lock, so the audio thread sees the old state or the new one, never a mixture.
#include "engine/StateChunk.h"

#include <cmath>
#include <memory>

#include "engine/DrumEngine.h"
#include "engine/KitCopy.h"

namespace {

// Packs the kit together with its groove, Flair and FX settings into one byte string and unpacks
// it again. saveState copies everything under the engine lock and serialises after releasing it,
// so the lock is not held while bytes are written. loadState needs a readable kit first, then
// hands the remaining bytes to one small reader per block. Each reader looks at its own fixed
// offset, so a damaged block does not shift the ones after it. The writer only appends, so its
// order and sizes must match those offsets.
struct GrooveControls {
    int32_t speed = 1;
    float swing = 99.0f;
    float feel = 99.0f;
};

// These initial values double as the result for a missing or damaged block: id -1, with following
// the host switched on.
struct GrooveChoice {
    int32_t id = -1;
    int32_t follow = 1;
};

// Eight bytes of header plus 16 per row; the 72 bytes of settings therefore hold four rows. Field
// order must match readFlairBlock.
void writeFlair(ByteWriter& out, const FlairSettings& flair) {
    out.i32(flair.on);
    out.u32(flair.seed);
    for (const FlairRow& row : flair.rows) {
        out.u32(row.howOften);
        out.u32(row.howLong);
        out.u32(row.where);
        out.f32(row.amount);
    }
}

// The counts are unsigned, so a negative number in the file appears as a huge one and fails the
// upper limit. A NaN amount fails both comparisons.
bool flairRowValid(const FlairRow& row) {
    return row.howOften <= 8 && row.howLong >= 1 && row.howLong <= 16 && row.where <= 2 &&
           row.amount >= 0.0f && row.amount <= 1.0f;
}

// A block starts at `at` within the bytes after the kit binary; it is there when all of it is.
ByteReader blockAt(const uint8_t* rest, std::size_t restSize, std::size_t at, std::size_t size) {
    // Flair, for example, needs 36 + 76 = 112 bytes after the kit; with fewer, the callers get an
    // empty reader.
    if (restSize < at + size) return ByteReader(nullptr, 0);
    return ByteReader(rest + at, size);
}

GrooveChoice readGrooveBlock(const uint8_t* rest, std::size_t size) {
    ByteReader in = blockAt(rest, size, kGrooveBlockOffset, 12);
    GrooveChoice read;
    if (in.tag("GRV1") && in.i32(read.id) && in.i32(read.follow)) return read;
    // Returns fresh defaults rather than the partly filled struct, so a half-read block leaves no
    // trace.
    return {};
}

// The fallback is the value that came with the kit. The range test also rejects NaN.
float readAggroBlock(const uint8_t* rest, std::size_t size, float fallback) {
    ByteReader in = blockAt(rest, size, kAggroBlockOffset, 8);
    float aggro = 0.0f;
    if (in.tag("AGR1") && in.f32(aggro) && aggro >= 0.0f && aggro <= 1.0f) return aggro;
    return fallback;
}

// Speed is read unsigned, so negative values fail the limit of 2. One bad field drops all three,
// keeping the controls consistent with each other.
GrooveControls readGrooveControlsBlock(const uint8_t* rest, std::size_t size) {
    ByteReader in = blockAt(rest, size, kGrooveControlsOffset, 16);
    GrooveControls read;
    uint32_t speed = 0;
    if (in.tag("GRC1") && in.u32(speed) && in.f32(read.swing) && in.f32(read.feel) && speed <= 2 &&
        read.swing >= 0.0f && read.feel >= 0.0f) {
        read.speed = static_cast<int32_t>(speed);
        return read;
    }
    return {};
}

FlairSettings readFlairBlock(const uint8_t* rest, std::size_t size) {
    ByteReader in = blockAt(rest, size, kFlairBlockOffset, 76);
    FlairSettings read;
    if (!in.tag("FLR1") || !in.i32(read.on) || !in.u32(read.seed)) return {};
    for (FlairRow& row : read.rows) {
        if (!in.u32(row.howOften) || !in.u32(row.howLong) || !in.u32(row.where) || !in.f32(row.amount)) {
            return {};
        }
        // One bad row rejects the whole block, rows already read included.
        if (!flairRowValid(row)) return {};
    }
    return read;
}

}  // namespace

std::vector<uint8_t> DrumEngine::saveState() {
    auto copy = std::make_unique<DrumKit>();
    int32_t grooveId = -1;
    bool follow = true;
    GrooveControls controls;
    FlairSettings flairCopy;
    {
        // Everything in one hold, so a save never mixes two states.
        std::lock_guard<std::mutex> hold(lock);
        copyKitRelaxed(*copy, kit);
        grooveId = groove.id;
        follow = followHost.load(std::memory_order_relaxed);
        controls = {speed, swing, feel};
        flairCopy = flair;
    }

    std::vector<uint8_t> bytes = writeKitBinary(*copy);
    bytes.reserve(kStateChunkSize);
    // Appends behind the kit bytes. The blocks take 12, 8, 16 and 76 bytes, which puts the FX
    // block at 112, as kFxBlockOffset expects.
    ByteWriter out(bytes);
    out.tag("GRV1");
    out.i32(grooveId);
    out.i32(follow ? 1 : 0);
    out.tag("AGR1");
    out.f32(copy->aggro);
    out.tag("GRC1");
    out.i32(controls.speed);
    out.f32(controls.swing);
    out.f32(controls.feel);
    out.tag("FLR1");
    writeFlair(out, flairCopy);
    writeFxStatesBlock(out, *copy);
    return bytes;
}

bool DrumEngine::loadState(const uint8_t* bytes, std::size_t size) {
    auto read = std::make_unique<DrumKit>();
    std::size_t consumed = 0;
    if (!readKitBinary(bytes, size, *read, &consumed)) return false;
    const uint8_t* rest = bytes + consumed;
    const std::size_t restSize = size - consumed;

    const GrooveChoice grooveChoice = readGrooveBlock(rest, restSize);
    read->aggro = readAggroBlock(rest, restSize, read->aggro);
    const GrooveControls controls = readGrooveControlsBlock(rest, restSize);
    const FlairSettings flairRead = readFlairBlock(rest, restSize);
    if (restSize >= kFxBlockOffset) readFxStatesBlock(rest + kFxBlockOffset, restSize - kFxBlockOffset, *read);

    {
        std::lock_guard<std::mutex> hold(lock);
        copyKitRelaxed(kit, *read);
        snapRamps = true;   // the loaded kit starts at its own levels
        pendingFxState.store(-1, std::memory_order_relaxed);   // meant for the kit just replaced
        flair = flairRead;
        speed = controls.speed;
        swing = controls.swing;
        feel = controls.feel;
        loadGroove(grooveChoice.id);
        followHost.store(grooveChoice.follow != 0, std::memory_order_relaxed);
        playing.store(false, std::memory_order_relaxed);
        restartVariation();
    }
    changeCounter.fetch_add(1, std::memory_order_acq_rel);
    return true;
}
