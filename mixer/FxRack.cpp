// Effect rack: amount smoothing, stage dispatch in the order in use, and the reorder fade.
#include "mixer/FxRack.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/DenormalGuard.h"
#include "engine/Numeric.h"
#include "mixer/rack/RackMath.h"

using rack::inRange;

namespace {

// processPiece hands its whole piece to the dynamics in one call, and a piece can be as long as a
// full cell, so raising kCellFrames past that limit stops the build here.
static_assert(FxRack::kCellFrames <= BandDynamics::kMaxFrames, "a piece of a cell is one dynamics call");
// Keeps the seven nibbles that name slots. With the top nibble left in, a wanted order that sets
// it could not equal currentOrder(), and the rack would fade out and stay there.
constexpr uint32_t kOrderMask = 0x0FFFFFFFu;

float limitHz(float hz) { return inRange(hz, 10.0f, 24000.0f); }
// NaN becomes 0 dB through the fourth argument, because the lower bound of -24 dB would be a cut
// rather than no change.
float limitDb(float db) { return inRange(db, -24.0f, 24.0f, 0.0f); }
float limitUnit(float v) { return inRange(v, 0.0f, 1.0f); }

void scrubInput(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        left[i] = rack::scrub(left[i]);
        right[i] = rack::scrub(right[i]);
    }
}

}  // namespace

// Works on a copy, so the caller's parameters stay as they were. Mode and type fields remain
// floats here; runStage truncates them to whole numbers.
FxRackParams limitedRackParams(const FxRackParams& in) {
    FxRackParams p = in;
    p.shapeType = inRange(p.shapeType, 0.0f, kShapeTypeCount - 1.0f);
    p.shapeDrive = limitUnit(p.shapeDrive);
    p.shapeAmount = limitUnit(p.shapeAmount);
    p.shapeTone = inRange(p.shapeTone, 0.0f, 1.0f, 1.0f);
    p.phaserRate = inRange(p.phaserRate, 0.0f, 50.0f);
    p.phaserDepth = limitUnit(p.phaserDepth);
    p.phaserFeedback = inRange(p.phaserFeedback, -1.0f, 1.0f, 0.0f);
    p.phaserAmount = limitUnit(p.phaserAmount);
    p.phaserBalance = inRange(p.phaserBalance, -1.0f, 1.0f, 0.0f);
    p.chorusRate = inRange(p.chorusRate, 0.0f, 20.0f);
    p.chorusDepth = limitUnit(p.chorusDepth);
    p.chorusAmount = limitUnit(p.chorusAmount);
    p.chorusMode = inRange(p.chorusMode, 0.0f, kChorusModeCount - 1.0f);
    p.echoTime = inRange(p.echoTime, 0.0f, 8.0f);
    p.echoFeedback = limitUnit(p.echoFeedback);
    p.echoTone = limitUnit(p.echoTone);
    p.echoAmount = limitUnit(p.echoAmount);
    p.echoFreeMs = inRange(p.echoFreeMs, 0.0f, 4000.0f);
    p.echoMode = inRange(p.echoMode, 0.0f, 2.0f);
    p.echoFilter = inRange(p.echoFilter, 0.0f, 6.0f);
    // The neutral end of this range is the top, so NaN opens the filter instead of closing it to
    // 20 Hz.
    p.echoCutoff = inRange(p.echoCutoff, 20.0f, 24000.0f, 24000.0f);
    p.echoReso = limitUnit(p.echoReso);
    p.reverbSize = limitUnit(p.reverbSize);
    p.reverbDecay = inRange(p.reverbDecay, 0.1f, 60.0f);
    p.reverbDamping = limitUnit(p.reverbDamping);
    p.reverbAmount = limitUnit(p.reverbAmount);
    p.reverbLowCut = limitUnit(p.reverbLowCut);
    p.dynInput = limitDb(p.dynInput);
    p.dynAmount = limitUnit(p.dynAmount);
    p.dynSplitLow = limitHz(p.dynSplitLow);
    p.dynSplitHigh = limitHz(p.dynSplitHigh);
    p.dynKnee = inRange(p.dynKnee, 0.0f, 48.0f);
    p.dynOutput = limitDb(p.dynOutput);
    for (FxDynBand& b : p.dynBands) {
        b.thresholdDb = inRange(b.thresholdDb, -96.0f, 24.0f, 24.0f);
        b.ratio = inRange(b.ratio, 1.0f, 1000.0f);
        b.attackMs = inRange(b.attackMs, 0.01f, 5000.0f);
        b.releaseMs = inRange(b.releaseMs, 0.01f, 5000.0f);
        b.upward = inRange(b.upward, 0.0f, 4.0f);
        b.gainDb = limitDb(b.gainDb);
    }
    p.eqOn = limitUnit(p.eqOn);
    p.eqLowCut = limitHz(p.eqLowCut);
    p.eqLowShelfFreq = limitHz(p.eqLowShelfFreq);
    p.eqLowShelfGain = limitDb(p.eqLowShelfGain);
    p.eqBell1Freq = limitHz(p.eqBell1Freq);
    p.eqBell1Gain = limitDb(p.eqBell1Gain);
    p.eqBell1Q = inRange(p.eqBell1Q, 0.1f, 40.0f);
    p.eqBell2Freq = limitHz(p.eqBell2Freq);
    p.eqBell2Gain = limitDb(p.eqBell2Gain);
    p.eqBell2Q = inRange(p.eqBell2Q, 0.1f, 40.0f);
    p.eqHighShelfFreq = limitHz(p.eqHighShelfFreq);
    p.eqHighShelfGain = limitDb(p.eqHighShelfGain);
    p.eqHighCut = inRange(p.eqHighCut, 10.0f, 24000.0f, 24000.0f);
    return p;
}

void FxRack::prepare(double rate) {
    sampleRate = static_cast<float>(rate);
    dynamics.prepare(sampleRate);
    eq.prepare(sampleRate);
    shaper.prepare(sampleRate);
    phaser.prepare(sampleRate);
    modDelay.prepare(sampleRate);
    tempoDelay.prepare(sampleRate);
    reverb.prepare(sampleRate);
    reset();
}

// As freshly prepared: the amounts rise from 0 again and the cells start with the next sample.
void FxRack::reset() {
    std::fill(amounts, amounts + kRackSlots, 0.0f);
    // The order in use is not reset. If a different order is wanted, the next cell adopts it at
    // once when no amount is above 0, and otherwise goes through the fade.
    fade = 1.0f;
    cell = {};
    dynamics.reset();
    eq.reset();
    shaper.reset();
    phaser.reset();
    modDelay.reset();
    tempoDelay.reset();
    reverb.reset();
}

// Packs slot 0 into the lowest nibble, so the initial slots 0, 1, 2, 3, 4, 6, 5 give 0x05643210,
// the default order.
uint32_t FxRack::currentOrder() const {
    uint32_t packed = 0;
    for (int slot = 0; slot < kRackSlots; ++slot) packed |= static_cast<uint32_t>(current[slot]) << (4 * slot);
    return packed;
}

// Cuts the call at cell borders, which need not match call borders. With 40 frames of a cell done,
// a call of 100 frames runs as pieces of 24, 64 and 12, and the next call resumes at position 12.
void FxRack::process(float* left, float* right, int frames, FxRackParams& params, double tempo) {
    if (left == nullptr || right == nullptr || frames <= 0) return;
    DenormalGuard denormals;
    const FxRackParams p = limitedRackParams(params);
    for (int done = 0; done < frames;) {
        if (cell.position == 0) beginCell(p);
        const int n = std::min(kCellFrames - cell.position, frames - done);
        processPiece(left + done, right + done, n, p, tempo);
        done += n;
        // Advanced only after the piece is processed, because applyReorderFade reads position as
        // the piece's first frame.
        cell.position += n;
        if (cell.position == kCellFrames) endCell();
    }
}

void FxRack::smoothAmounts(const FxRackParams& p) {
    // One-pole smoothing with a 10 ms time constant, taken once per cell. At 48 kHz, d is 1 -
    // exp(-64 / 480), about 0.125.
    const float d = 1.0f - std::exp(-static_cast<float>(kCellFrames) / (sampleRate * 0.01f));
    // The entries must stand in the order of the RackStage ids, since the loop below and runStage
    // index by id.
    const float targets[kRackSlots] = {p.shapeAmount, p.phaserAmount, p.chorusAmount, p.echoAmount,
                                       p.reverbAmount, p.dynAmount, RackEq::engaged(p) ? 1.0f : 0.0f};
    for (int id = 0; id < kRackSlots; ++id) {
        float& a = amounts[id];
        a += d * (targets[id] - a);
        // The approach to 0 is exponential, so without this snap a stage switched off would go on
        // running for a long time. From 1 at 48 kHz it takes 70 cells, about 93 ms.
        if (a < 1e-4f && targets[id] == 0.0f) a = 0.0f;
    }
    if (amounts[RackStage::Eq] > 0.9999f) amounts[RackStage::Eq] = 1.0f;
}

// Stores the nibbles unchanged, even ids above 6, so that currentOrder() then equals the wanted
// order. Mapping them to the reverb here would leave the two different and the fade would not come
// back.
void FxRack::adoptWantedOrder() {
    const uint32_t wanted = order & kOrderMask;
    for (int slot = 0; slot < kRackSlots; ++slot) current[slot] = (wanted >> (4 * slot)) & 0xFu;
}

void FxRack::beginCell(const FxRackParams& p) {
    smoothAmounts(p);
    cell.active = std::any_of(amounts, amounts + kRackSlots, [](float a) { return a > 0.0f; });
    const uint32_t wanted = order & kOrderMask;
    // With every amount at 0 no stage is mixed in, so the order changes at once and a fade under
    // way is dropped.
    if (wanted != currentOrder() && !cell.active) {
        fade = 1.0f;
        adoptWantedOrder();
    }
    cell.orderDiffers = wanted != currentOrder();
    // The fade out before a reorder, or back in after it, over 5 ms; snapped at the ends so that
    // the steps land exactly on 0 and 1 and the switch comes after 5 ms, not a cell later.
    cell.fading = cell.orderDiffers || fade < 1.0f;
    // Both ends are set before the early return, because endCell copies fadeTo into fade even when
    // nothing fades.
    cell.fadeFrom = cell.fadeTo = fade;
    if (!cell.fading) return;
    const float step = static_cast<float>(kCellFrames) / (sampleRate * 0.005f);
    // At 48 kHz the step is 64 / 240, so fade goes 1, 0.733, 0.467, 0.2, 0 over four cells. If the
    // wanted order returns to the current one midway, the fade turns and rises from where it is.
    float next = std::clamp(fade + (cell.orderDiffers ? -step : step), 0.0f, 1.0f);
    if (next < 1e-6f) next = 0.0f;
    if (next > 1.0f - 1e-6f) next = 1.0f;
    cell.fadeTo = next;
}

// Runs the stages in series, each on the previous one's output, and applies the reorder fade last,
// so it covers the dry signal as well.
void FxRack::processPiece(float* left, float* right, int n, const FxRackParams& p, double tempo) {
    if (cell.active || dynamics.busy()) scrubInput(left, right, n);
    for (int slot = 0; slot < kRackSlots; ++slot)
        runStage(current[slot] > 6 ? static_cast<int>(RackStage::Reverb) : current[slot], left, right, n, p, tempo);
    if (cell.fading) applyReorderFade(left, right, n);
}

void FxRack::endCell() {
    fade = cell.fadeTo;
    // The order switches only once the gain has reached 0. The next beginCell then finds equal
    // orders with fade below 1 and starts the rise.
    if (cell.orderDiffers && fade <= 0.0f) adoptWantedOrder();
    cell.position = 0;
}

void FxRack::runStage(int id, float* left, float* right, int n, const FxRackParams& p,
                      double tempo) {
    const float a = amounts[id];
    if (id == RackStage::Dynamics) {
        // Called even at amount 0, unlike the other stages. The flag joins the requested amount
        // with the smoothed one, so it stays true while the amount is still falling.
        dynamics.process(left, right, n, p, p.dynAmount > 0.0f || a > 0.0f, a);
        return;
    }
    // A stage at 0 gets no call, so its state stays as its last call left it.
    if (a <= 0.0f) return;
    switch (id) {
    case RackStage::Shaper:
        shaper.process(left, right, n, truncClamp(p.shapeType, 0, kShapeTypeCount - 1), p.shapeDrive,
                       p.shapeTone, a);
        break;
    case RackStage::Phaser:
        phaser.process(left, right, n, {p.phaserRate, p.phaserDepth, p.phaserFeedback, p.phaserBalance, a});
        break;
    case RackStage::ModDelay:
        modDelay.process(left, right, n, truncClamp(p.chorusMode, 0, kChorusModeCount - 1),
                         p.chorusRate, p.chorusDepth, a);
        break;
    case RackStage::TempoDelay: {
        TempoDelaySettings s;
        s.timeIndex = truncClamp(p.echoTime, 0, 8);
        s.freeMs = p.echoFreeMs;
        s.feedback = p.echoFeedback;
        s.tone = p.echoTone;
        s.mode = truncClamp(p.echoMode, 0, 2);
        s.filter = truncClamp(p.echoFilter, 0, 6);
        s.cutoffHz = p.echoCutoff;
        s.resonance = p.echoReso;
        // The smoothed amount goes in, not p.echoAmount, which would step.
        s.amount = a;
        s.tempo = tempo;
        tempoDelay.process(left, right, n, s);
        break;
    }
    case RackStage::Reverb:
        reverb.process(left, right, n, {p.reverbSize, p.reverbDecay, p.reverbDamping, p.reverbLowCut, a});
        break;
    // Only the EQ id arrives here: processPiece has mapped ids above 6 to the reverb, and the
    // dynamics returned earlier.
    default:
        eq.process(left, right, n, p, a);
        break;
    }
}

// The fade of the cell at the piece's frames, the gain after frame i of the cell reached at
// i + 1 of its kCellFrames steps.
void FxRack::applyReorderFade(float* left, float* right, int n) {
    // The slope belongs to the whole cell, not the piece: after a piece of 24 frames, the next one
    // begins at step 25, as it would unsplit.
    const float slope = (cell.fadeTo - cell.fadeFrom) / static_cast<float>(kCellFrames);
    for (int i = 0; i < n; ++i) {
        const float g = cell.fadeFrom + slope * static_cast<float>(cell.position + i + 1);
        left[i] *= g;
        right[i] *= g;
    }
}

void deleteFxRack(FxRack* rack) noexcept { delete rack; }

FxRackPtr makeFxRack(double rate) noexcept {
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero, negative and infinite rates.
    if (!(rate > 0.0 && std::isfinite(rate))) return nullptr;
    FxRackPtr rack(new (std::nothrow) FxRack());
    if (!rack) return nullptr;
    // The function is noexcept, so an exception other than std::bad_alloc leaving prepare would
    // end the program.
    try {
        rack->prepare(rate);
    } catch (const std::bad_alloc&) {
        return nullptr;   // the half-built rack is released here
    }
    return rack;
}
