// Writing and checking the "FXS1" block of the state chunk and of kit files.
#include "engine/FxStatesBlock.h"

#include <cmath>

#include "engine/ParamInfo.h"

namespace {

constexpr char kTag[5] = "FXS1";

void writeFxState(ByteWriter& out, const FxState& state) {
    out.floats(state.master, kFxMasterCount);
    for (const FxSend& send : state.sends) {
        out.f32(send.reverb);
        out.f32(send.delay);
    }
    out.f32(state.gain);
}

bool readFloats(ByteReader& in, float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!in.f32(values[i])) return false;
    }
    return true;
}

// Values within 0..1 are kept bit for bit, -0 included, as the kit binary's row clamp keeps them:
// fmax may turn -0 into +0, and a derived state holding the live -0 would then change on its
// second save.
float sanitizedSend(float v) {
    if (!std::isfinite(v) || !(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A record with any non-finite master value is refused; sends and gain are mended.
bool readFxState(ByteReader& in, FxState& state) {
    if (!readFloats(in, state.master, kFxMasterCount)) return false;
    for (FxSend& send : state.sends) {
        if (!in.f32(send.reverb) || !in.f32(send.delay)) return false;
        send = {sanitizedSend(send.reverb), sanitizedSend(send.delay)};
    }
    if (!in.f32(state.gain)) return false;
    for (int i = 0; i < kFxMasterCount; ++i) {
        if (!std::isfinite(state.master[i])) return false;
        state.master[i] = masterParams[i + 1].clampPlain(state.master[i]);
    }
    state.gain = std::isfinite(state.gain) ? std::fmin(std::fmax(state.gain, -12.0f), 12.0f) : 0.0f;
    return true;
}

}  // namespace

void writeFxStatesBlock(ByteWriter& out, const DrumKit& kit) {
    const int selected = kit.fxStateIndex();
    FxState live = kit.fxStates[selected];
    kit.captureFxState(live);
    out.tag(kTag);
    out.i32(selected);
    for (int n = 0; n < kFxStateCount; ++n) writeFxState(out, n == selected ? live : kit.fxStates[n]);
}

bool readFxStatesBlock(const uint8_t* bytes, std::size_t size, DrumKit& kit) {
    if (size < kFxStatesBlockSize) return false;
    ByteReader in(bytes, size);
    uint32_t index = 0;
    if (!in.tag(kTag) || !in.u32(index) || index >= static_cast<uint32_t>(kFxStateCount)) return false;
    FxState states[kFxStateCount];
    for (FxState& state : states) {
        if (!readFxState(in, state)) return false;
    }
    for (int n = 0; n < kFxStateCount; ++n) kit.fxStates[n] = states[n];
    kit.fxState = static_cast<float>(index);
    return true;
}
