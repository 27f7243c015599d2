// Paint times of the editor under GDI+: full repaints at 100 % and 200 %, a typical timer tick
// (a pad flash and the meter), and a tick where nothing changed. Prints milliseconds.
#include "engine/BuiltinKits.h"
#include "panel/DrumPanelImpl.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "winpanel/Gdiplus.h"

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

template <class Step>
Figures measure(int runs, Step&& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double sum = 0;
    for (double m : ms) sum += m;
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], sum / static_cast<double>(ms.size())};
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
    Gdiplus::Bitmap buffer(panel->deviceWidth(), panel->deviceHeight(), PixelFormat32bppPARGB);
    auto paint = [&](bool full) {
        Gdiplus::Graphics g(&buffer);
        return panel->onPaint(g, full);
    };
    char label[96];
    std::snprintf(label, sizeof label, "%d %%: first paint (background built)", percent);
    print(label, measure(1, [&] { paint(true); }));
    std::snprintf(label, sizeof label, "%d %%: full repaint", percent);
    print(label, measure(40, [&] { paint(true); }));
    std::snprintf(label, sizeof label, "%d %%: background rebuild (skin change)", percent);
    int skin = 0;
    print(label, measure(10, [&] {
        panel->skin = ++skin % 3;
        panel->requestFullRepaint();
        paint(false);
    }));
    panel->skin = 0;
    paint(true);

    // Where a full repaint goes: the elements drawn alone, as a full paint draws them.
    {
        Gdiplus::Graphics g(&buffer);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        g.ScaleTransform(panel->scale(), panel->scale());
        panel->fullRepaint = true;
        std::snprintf(label, sizeof label, "%d %%:   of which 16 pad cells", percent);
        print(label, measure(10, [&] {
            for (int cell = 0; cell < kCellsPerBank; ++cell) panel->paintPadCell(g, cell);
        }));
        std::snprintf(label, sizeof label, "%d %%:   of which %d controls", percent,
                      static_cast<int>(panel->controls.size()));
        print(label, measure(10, [&] {
            for (std::size_t i = 0; i < panel->controls.size(); ++i) panel->paintControl(g, static_cast<int>(i));
        }));
        panel->consumeDirtyList();
    }
    {
        Gdiplus::Graphics g(&buffer);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        const int w = panel->deviceWidth(), h = panel->deviceHeight();
        std::snprintf(label, sizeof label, "%d %%:   of which the background copy", percent);
        print(label, measure(10, [&] {
            g.DrawImage(panel->background.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
        }));
    }

    panel->onTimer();   // the first tick after opening: waveform due, nothing else
    paint(false);
    std::snprintf(label, sizeof label, "%d %%: tick + paint, pad flash and meter", percent);
    float peak = 0.1f;
    print(label, measure(200, [&] {
        host.engine.padHitBits[0].fetch_or(1u << 5);
        peak = peak > 0.8f ? 0.1f : peak + 0.05f;
        host.engine.masterPeaks[0].store(peak);
        panel->onTimer();
        paint(false);
    }));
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
    ensureGdiplusStarted();
    installFakePanelWindows();
    benchAtScale(100);
    benchAtScale(150);
    benchAtScale(200);
    restorePanelWindows();
    return 0;
}
