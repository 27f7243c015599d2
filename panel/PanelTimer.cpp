// The dirty list and the 33 ms timer that polls the engine for what the panel must repaint.
#include "panel/DrumPanelImpl.h"

#include "engine/DrumEngine.h"
#include "winpanel/SystemInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDirtyMargin = 3.0f;
constexpr float kOutlineReach = 0.5f;
// From 1.0 a flash falls to 0.78, 0.61, 0.47 and so on; the 12th tick leaves about 0.051, below
// kFlashOff, and the 13th sets 0. At 33 ms a tick that is roughly 0.43 s.
constexpr float kFlashDecay = 0.78f;
constexpr float kFlashOff = 0.06f;
constexpr float kMeterStep = 0.003f;
constexpr uint32_t kWaveformRestMs = 140;

// One tick of a pad's flash fading out.
float fadedFlash(float flash) { return flash < kFlashOff ? 0.0f : flash * kFlashDecay; }

// A NaN differs from everything, itself included, so a value stuck at NaN is reported again at
// every poll.
bool differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

}  // namespace

void DrumPanelImpl::addDirtyRect(const LogicalRect& r) {
    if (fullRepaint) return;
    if (dirtyRects.size() >= kMaxDirtyRects) {
        // A window that gets no paints (minimised) must not collect rectangles without end.
        requestFullRepaint();
        return;
    }
    // Grown before it is stored, so the window's invalidation and needsPaint both work with the
    // enlarged area.
    dirtyRects.push_back(r.grown(kDirtyMargin));
}

void DrumPanelImpl::invalidateHovered() {
    if (hoverId < 0) return;
    const LogicalRect r = elementRect(hoverId);
    if (r.width > 0.0f) addDirtyRect(r);
}

void DrumPanelImpl::flushDirtyRects() {
    if (!window || fullRepaint) return;
    // Rectangles already handed over wait for the same paint: hand over only the new ones.
    for (std::size_t i = flushedRects; i < dirtyRects.size(); ++i) {
        const DeviceRect d = toDeviceRect(dirtyRects[i]);
        if (!d.isEmpty() && d.height > 0) window->invalidateRect(d);
    }
    // Entries below this index are with the window already. This relies on the list growing at its
    // end only and on the index going back to 0 whenever the list is cleared.
    flushedRects = dirtyRects.size();
}

// Rounds outward, so a partly covered pixel is included: at scale 1.5, x 3 and width 5 span 4.5 to
// 12 and give left 4, width 8. Clamping to the window can leave a width or height of 0 or less for
// a rectangle outside it.
DeviceRect DrumPanelImpl::toDeviceRect(const LogicalRect& r) const {
    const float s = uiScale;
    const int left = std::max(0, static_cast<int>(std::floor(s * r.x)));
    const int top = std::max(0, static_cast<int>(std::floor(s * r.y)));
    const int right = std::min(static_cast<int>(std::ceil(s * (r.x + r.width))), deviceWidth());
    const int bottom = std::min(static_cast<int>(std::ceil(s * (r.y + r.height))), deviceHeight());
    return {left, top, right - left, bottom - top};
}

// Goes to whole device pixels and back: at scale 1.5, x 3 and width 5 become x 2.67 and width
// 5.33.
LogicalRect DrumPanelImpl::snapToDevice(const LogicalRect& r) const {
    const DeviceRect d = toDeviceRect(r);
    const float s = uiScale;
    return {static_cast<float>(d.x) / s, static_cast<float>(d.y) / s,
            static_cast<float>(d.width) / s, static_cast<float>(d.height) / s};
}

bool DrumPanelImpl::needsPaint(const LogicalRect& r) const {
    if (fullRepaint) return true;
    // The dirty area is painted as whole device pixels, and an element's 1 px outline reaches half
    // a pixel beyond its rectangle: at a fractional scale a neighbour's edge can fall into a pixel
    // the dirty area takes, and the neighbour must then be drawn again there.
    const LogicalRect inked = r.grown(kOutlineReach);
    // Snapping reaches less than a device pixel, so less than a logical one, beyond d: the cheap
    // test first.
    return std::any_of(dirtyRects.begin(), dirtyRects.end(), [&](const LogicalRect& d) {
        return overlaps(inked, d.grown(1.0f)) && overlaps(inked, snapToDevice(d));
    });
}

void DrumPanelImpl::requestFullRepaint() {
    fullRepaint = true;
    dirtyRects.clear();
    flushedRects = 0;
    if (window) window->invalidateAll();
}

void DrumPanelImpl::consumeDirtyList() {
    fullRepaint = false;
    dirtyRects.clear();
    flushedRects = 0;
}

void DrumPanelImpl::onKitChanged() {
    host->markDirty();
    // Measured from time 0 the rest period is long over, so the new kit's waveform does not wait
    // for it.
    markWaveformDue(0);
    requestFullRepaint();
}

void DrumPanelImpl::takePadHits() {
    for (int w = 0; w < 2; ++w) {
        // Read and cleared in one atomic step; with a separate load and store, a hit arriving
        // between the two would be lost.
        uint32_t bits = engine->padHitBits[w].exchange(0);
        while (bits != 0) {
            const int i = __builtin_ctz(bits);
            // Clears the lowest set bit, the one just read: bits 1010 give pad 1, then pad 3. The
            // second word holds pads 32 and up.
            bits &= bits - 1;
            padFlash[32 * w + i] = 1.0f;
        }
    }
}

void DrumPanelImpl::fadeFlashes() {
    for (int p = 0; p < kPadCount; ++p) {
        if (padFlash[p] <= 0.0f) continue;
        const int padBank = p / kCellsPerBank;
        if (padBank == bank) {
            addDirtyRect(padCellRect(p % kCellsPerBank));
        } else {
            addButtonRect(Button::BankA + padBank);   // a hidden pad lights its bank button
        }
        // Faded after its rectangle is marked, so the tick that reaches 0 still repaints the cell
        // and removes the last glow.
        padFlash[p] = fadedFlash(padFlash[p]);
    }
}

void DrumPanelImpl::pollMeter() {
    const float peak = std::max(engine->masterPeaks[0].load(), engine->masterPeaks[1].load());
    const float gain = engine->limiterMeter.load();
    // The cached peak moves only when a repaint is asked for, so a slow drift adds up until it
    // passes the step.
    if (std::fabs(peak - meterPeak) > kMeterStep || differs(gain, meterGain)) {
        meterPeak = peak;
        meterGain = gain;
        addButtonRect(Button::Meter);
    }
}

void DrumPanelImpl::pollChangeCounter() {
    const int32_t counter = engine->changeCounter.load();
    if (counter == cachedChangeCounter) return;
    cachedChangeCounter = counter;
    markWaveformDue(0);
    requestFullRepaint();
}

void DrumPanelImpl::pollWaveform() {
    if (waveformDue && getTickCountMs() - waveformDueSince > kWaveformRestMs) renderWaveform();
}

// A new control list starts from what it shows: its first look is no change of the kit.
void DrumPanelImpl::fillValueCache() {
    valueCache.resize(controls.size());
    for (std::size_t l = 0; l < controls.size(); ++l) {
        valueCache[l] = controlValueOf(liveKit(), controls[l], selectedPad, selectedLayer).load();
    }
}

void DrumPanelImpl::pollValues() {
    if (valueCache.size() != controls.size()) fillValueCache();
    for (std::size_t l = 0; l < controls.size(); ++l) {
        const float v = controlValueOf(liveKit(), controls[l], selectedPad, selectedLayer).load();
        if (!differs(v, valueCache[l])) continue;
        valueCache[l] = v;
        if (static_cast<int>(l) == dragControl) continue;   // repainted by its own edits
        addDirtyRect(controls[l].cell);
        const ControlKind kind = controls[l].kind;
        // Like an edit: under continuous automation the render waits until the value rests.
        if (kind == ControlKind::Layer || kind == ControlKind::Pad || kind == ControlKind::AllLayers) {
            markWaveformDue(getTickCountMs());
        }
    }
}

void DrumPanelImpl::pollFxState() {
    const int n = liveKit().fxStateIndex();
    if (n == cachedFxState) return;
    cachedFxState = n;
    for (int b = Button::FxDry; b < Button::FxDry + kFxStateCount; ++b) addButtonRect(b);
    addDirtyRect(kFxStateNote);
}

void DrumPanelImpl::pollPlayPosition() {
    const float position = engine->playPosition.load();
    // Counts half units of position: 3.7 gives 7. Negative and non-finite positions mean stopped,
    // and the cap at 1e9 keeps the cast within int32_t.
    const int32_t a = position < 0.0f || !std::isfinite(position)
                          ? -1
                          : static_cast<int32_t>(std::min(position * 2.0f, 1.0e9f));
    if (a == cachedPlayStep) return;
    if ((a < 0) != (cachedPlayStep < 0)) addButtonRect(Button::Play);   // started or stopped
    cachedPlayStep = a;
    addDirtyRect(grooveStripRect);
}

// A built-in kit asked for by another thread (a MIDI program change, a host's program list).
void DrumPanelImpl::applyKitRequest() {
    if (!engine->applyRequestedKit()) return;
    selectedLayer = 0;
    host->refreshAllParameters();
    host->markDirty();
}

void DrumPanelImpl::handleTimer() {
    if (closePending) return;
    applyKitRequest();
    takePadHits();
    fadeFlashes();
    pollMeter();
    pollChangeCounter();
    pollWaveform();
    if (closePending) return;
    checkUndo();
    pollValues();
    pollFxState();
    pollPlayPosition();
    flushDirtyRects();
}
