// Paint times of the editor under GDI+: full repaints at 100 % and 200 %, a typical timer tick
// (a pad flash and the meter), and a tick where nothing changed. Prints milliseconds.
#include "engine/BuiltinKits.h"
#include "panel/DrumPanelImpl.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/support/SavedSetting.h"
#include "panel/paint/PaintCanvas.h"
#include "winpanel/Gdiplus.h"
#include "winpanel/PixelBitmap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Figures {
    double medianMs;
    double meanMs;
};

// Times step alone, with setup run before each.
template <class Setup, class Step>
Figures measure(int runs, Setup&& setup, Step&& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double sum = 0;
    for (double m : ms) sum += m;
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], sum / static_cast<double>(ms.size())};
}

template <class Step>
Figures measure(int runs, Step&& step) {
    return measure(runs, [] {}, step);
}

void print(const char* what, const Figures& f) {
    std::printf("%-44s median %8.3f ms   mean %8.3f ms\n", what, f.medianMs, f.meanMs);
}

void benchAtScale(int percent) {
    FakeDrumHost host;
    host.engine.applyKit(buildBuiltinKit(0));
    auto* panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
    panel->setScalePercent(percent);
    panel->onTimer();
    const std::unique_ptr<PixelBitmap> buffer = PixelBitmap::create(panel->deviceWidth(), panel->deviceHeight());
    auto paint = [&](bool full) {
        Gdiplus::Graphics g(buffer->gdiplusBitmap());
        return panel->onPaint({g, buffer->view()}, full);
    };
    char label[96];
    std::snprintf(label, sizeof label, "%d %%: first paint (background built)", percent);
    print(label, measure(1, [&] { paint(true); }));
    std::snprintf(label, sizeof label, "%d %%: full repaint", percent);
    print(label, measure(40, [&] { paint(true); }));
    // As after a kit change or a new tab: every element drawn, none copied.
    std::snprintf(label, sizeof label, "%d %%: full repaint, nothing kept", percent);
    print(label, measure(20, [&] {
        panel->elementImages.clear();
        paint(true);
    }));
    // The repaint after a kit change, to a kit the panel has not shown yet; the tick before it
    // (which also renders the new waveform) is not timed.
    std::snprintf(label, sizeof label, "%d %%: repaint after a kit change", percent);
    int kit = 0;
    print(label, measure(kBuiltinKitCount - 1,
                         [&] {
                             host.engine.applyKit(buildBuiltinKit(++kit));
                             panel->onTimer();
                         },
                         [&] { paint(false); }));
    host.engine.applyKit(buildBuiltinKit(0));
    panel->onTimer();
    paint(false);
    std::snprintf(label, sizeof label, "%d %%: background rebuild (skin change)", percent);
    int skin = 0;
    print(label, measure(10, [&] {
        panel->skin = ++skin % 3;
        panel->requestFullRepaint();
        paint(false);
    }));
    panel->skin = 0;
    paint(true);

    // Where a full repaint goes when it draws everything: the elements drawn alone.
    {
        Gdiplus::Graphics g(buffer->gdiplusBitmap());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        g.ScaleTransform(panel->scale(), panel->scale());
        PaintCanvas canvas{g, panel->scale()};
        panel->fullRepaint = true;
        std::snprintf(label, sizeof label, "%d %%:   of which 16 pad cells drawn", percent);
        print(label, measure(10, [&] {
            for (int cell = 0; cell < kCellsPerBank; ++cell) {
                panel->paintPadFace(canvas, cell);
                panel->paintPadIcon(canvas, cell);
                panel->paintPadLabels(canvas, cell);
            }
        }));
        std::snprintf(label, sizeof label, "%d %%:   of which %d controls drawn", percent,
                      static_cast<int>(panel->controls.size()));
        print(label, measure(10, [&] {
            for (std::size_t i = 0; i < panel->controls.size(); ++i) panel->paintControl(canvas, static_cast<int>(i));
        }));
        panel->consumeDirtyList();
    }
    panel->onTimer();   // the first tick after opening: waveform due, nothing else
    paint(false);
    float peak = 0.1f;
    int tick = 0;
    const auto flashAndMeter = [&] {
        if (tick++ % 8 == 0) host.engine.padHitBits[0].fetch_or(1u << 5);   // a hit, then its fade
        peak = peak > 0.8f ? 0.1f : peak + 0.05f;
        host.engine.masterPeaks[0].store(peak);
        panel->onTimer();
        paint(false);
    };
    std::snprintf(label, sizeof label, "%d %%: tick + paint, pad flash and meter", percent);
    print(label, measure(200, flashAndMeter));
    // The same when each look of the cell and the meter is new.
    std::snprintf(label, sizeof label, "%d %%:   the same, nothing kept", percent);
    print(label, measure(40, [&] { panel->elementImages.clear(); }, flashAndMeter));
    for (int i = 0; i < 20; ++i) {   // let the flash fade out
        panel->onTimer();
        paint(false);
    }
    std::snprintf(label, sizeof label, "%d %%: tick + paint, nothing changed", percent);
    DeviceRect painted{};
    print(label, measure(200, [&] {
        panel->onTimer();
        const DeviceRect r = paint(false);
        if (!r.isEmpty()) painted = r;
    }));
    if (!painted.isEmpty()) std::printf("  (a no-change tick painted %d x %d)\n", painted.width, painted.height);
    panel->close();
}

}  // namespace

int main() {
    const SavedSetting scale(L"Scale");   // the window sizes benched are not left to the next run
    ensureGdiplusStarted();
    installFakePanelWindows();
    benchAtScale(100);
    benchAtScale(150);
    benchAtScale(200);
    restorePanelWindows();
    return 0;
}
